// cuepad-mixer-page: the room mixer's web page in a window of its own, for
// the client's Mixer tab. The web content runs in this process (and the web
// engine's own), never inside the kiosk client.
//
//   cuepad-mixer-page ADDRESS
//
// ADDRESS must begin with "http://" or "https://" (any case); anything else is
// refused (exit 2). The page is loaded once at start, into a borderless window
// that stays hidden until asked; its X11 class is "cuepad-mixer-page".
//
// The page stays on its site: it navigates (links, scripts, redirects, its
// frames) only within the origin of ADDRESS (scheme, host and port); it opens
// no new windows, downloads nothing and chooses no files. Each refusal is told
// on standard output. Script dialogs (alert, confirm, prompt) are drawn with a
// font a guest can read on the touch screen.
//
// Commands, one a line on standard input (from the client):
//   show              shows the window above the others
//   hide              hides it (the page keeps its state)
//   place X Y W H     moves it to X, Y on the screen and sizes it W x H
//   quit              ends the program; so does the end of the input
// Standard output tells the client what happened, one line each:
//   loaded ADDRESS | load failed ADDRESS: WHY | unknown command: TEXT
//   refused navigation ADDRESS | refused new window ADDRESS
//   refused download ADDRESS | refused file chooser
//
// Exit status: 0 after quit or the end of the input, 1 when no window can be
// made (no display, or built without WebKitGTK), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char kProgramClass[] = "cuepad-mixer-page";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool WebAddress(std::string_view address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// "scheme://host[:port]" of a web address, lower case, with the scheme's own
// port written out; empty for anything that is not an http(s) address.
std::string OriginOf(std::string_view address) {
  if (!WebAddress(address)) return {};
  const std::size_t scheme_end = address.find("://");
  std::string scheme(address.substr(0, scheme_end));
  std::string_view rest = address.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // user:password@ goes; the host is what follows it.
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string authority(rest);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (char& c : authority) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (authority.empty()) return {};
  // A port is the digits after the last colon that follows any "]" of an IPv6 host.
  const std::size_t colon = authority.rfind(':');
  const std::size_t bracket = authority.rfind(']');
  const bool has_port = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  if (!has_port) authority += scheme == "https" ? ":443" : ":80";
  return scheme + "://" + authority;
}

}  // namespace

#ifdef CUEPAD_HAVE_WEBKIT

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "base/program_options.h"

namespace {

struct MixerPage {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string origin;   // the only origin the page may navigate to
  std::string pending;  // input not yet ended by a line end
};

void Say(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void RunCommand(MixerPage* page, const std::string& line) {
  if (line == "show") {
    gtk_widget_show(page->window);
    gtk_window_present(GTK_WINDOW(page->window));
  } else if (line == "hide") {
    gtk_widget_hide(page->window);
  } else if (line.rfind("place ", 0) == 0) {
    int x = 0, y = 0, w = 0, h = 0;
    char rest = 0;
    if (std::sscanf(line.c_str() + 6, "%d %d %d %d %c", &x, &y, &w, &h, &rest) == 4 && w > 0 && h > 0) {
      gtk_window_move(GTK_WINDOW(page->window), x, y);
      gtk_window_resize(GTK_WINDOW(page->window), w, h);
    } else {
      Say("unknown command: " + line);
    }
  } else if (line == "quit") {
    gtk_main_quit();
  } else if (!line.empty()) {
    Say("unknown command: " + line);
  }
}

gboolean OnInput(GIOChannel*, GIOCondition condition, gpointer data) {
  auto* page = static_cast<MixerPage*>(data);
  char buf[1024];
  ssize_t got = (condition & (G_IO_IN | G_IO_HUP)) ? read(STDIN_FILENO, buf, sizeof buf) : -1;
  if (got <= 0) {
    // The client is gone: so is its mixer page.
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  page->pending.append(buf, static_cast<std::size_t>(got));
  for (std::size_t end; (end = page->pending.find('\n')) != std::string::npos;) {
    std::string line = page->pending.substr(0, end);
    page->pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    RunCommand(page, line);
  }
  if (page->pending.size() > 4096) page->pending.clear();  // no line is that long
  return G_SOURCE_CONTINUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) Say(std::string("loaded ") + webkit_web_view_get_uri(view));
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  Say(std::string("load failed ") + uri + ": " + (error ? error->message : "unknown"));
  return FALSE;  // the web view shows its own error page
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto* page = static_cast<const MixerPage*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri != nullptr ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      Say("refused new window " + address);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // The page's own origin, and the blank page a frame starts with.
    if (address != "about:blank" && OriginOf(address) != page->origin) {
      Say("refused navigation " + address);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show would become a download.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      Say(std::string("refused download ") + (uri != nullptr ? uri : ""));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// A script's window.open asks for a view of its own: none is made.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Say(std::string("refused new window ") + (uri != nullptr ? uri : ""));
  return nullptr;
}

// A download started any other way (a link's download attribute) is
// cancelled before it writes anything.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  Say(std::string("refused download ") + (uri != nullptr ? uri : ""));
  webkit_download_cancel(download);
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  Say("refused file chooser");
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

// Script dialogs are drawn by the view with the toolkit's own widgets: the
// window's style gives them a size that reads on a touch screen from a step
// away. The page's content keeps its own fonts.
void UseReadableDialogs() {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "* { font-size: 22pt; } button { min-height: 56px; min-width: 140px; }", -1,
                                  nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

gboolean RefuseClose(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

int RunPage(const char* address) {
  g_set_prgname(kProgramClass);
  gdk_set_program_class(kProgramClass);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cuepad-mixer-page: no display\n");
    return 1;
  }
  MixerPage page;
  page.origin = OriginOf(address);
  UseReadableDialogs();
  page.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(page.window);
  gtk_window_set_title(window, "Mixer Dialog");
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_default_size(window, 640, 480);
  // Only the client shows and hides it: a close request from the window
  // manager is refused, so the client's shown flag stays true.
  g_signal_connect(page.window, "delete-event", G_CALLBACK(RefuseClose), nullptr);

  page.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  g_signal_connect(page.view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  g_signal_connect(page.view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect(page.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &page);
  g_signal_connect(page.view, "run-file-chooser", G_CALLBACK(OnFileChooser), nullptr);
  g_signal_connect(page.view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(webkit_web_view_get_context(page.view), "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
  gtk_container_add(GTK_CONTAINER(page.window), GTK_WIDGET(page.view));
  gtk_widget_show(GTK_WIDGET(page.view));
  gtk_widget_realize(page.window);
  webkit_web_view_load_uri(page.view, address);

  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &page);
  gtk_main();
  g_io_channel_unref(input);
  gtk_widget_destroy(page.window);
  return 0;
}

}  // namespace

#endif

constexpr char kMixerPageUsage[] =
    "usage: cuepad-mixer-page ADDRESS\n  shows the page at ADDRESS (http:// or https://) when told on stdin\n"
    "  --version, --help\n";

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-mixer-page", kMixerPageUsage); code >= 0) return code;
  if (argc != 2) {
    std::fputs(kMixerPageUsage, stderr);
    return 2;
  }
  if (!WebAddress(argv[1])) {
    std::fprintf(stderr, "cuepad-mixer-page: only http:// and https:// addresses are loaded\n");
    return 2;
  }
#ifdef CUEPAD_HAVE_WEBKIT
  return RunPage(argv[1]);
#else
  std::fprintf(stderr, "cuepad-mixer-page: built without WebKitGTK; no page can be shown\n");
  return 1;
#endif
}

/*
 * Maps request paths onto files under one root folder and builds the HTML page of links that lists
 * them. Resolve and List both go through Inside, which checks the text of the path first and the
 * resolved real path second, so a symbolic link is judged by where it ends. The root is resolved
 * once, at construction. Refusals come back as an empty string or false, with no reason given.
 */
#include "tools/cuepad-playersim/served_folder.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

namespace playersim {
namespace {

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// ListingPage writes names unescaped into a quoted href, so a character that would end the quote
// or start markup rules the name out.
bool LinkableName(std::string_view name) {
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == '\'' || ch == '"' || ch == '<' || ch == '>' || ch == '&') return false;
  }
  return !name.empty();
}

}  // namespace

std::string ListingPage(const std::vector<std::string>& names, bool with_html_tag) {
  std::string page = with_html_tag ? "<html>" : "";
  page += "<head><title>cuepad-playersim</title></head><body>";
  for (const std::string& name : names) page += "<a href='" + name + "'>" + name + "</a><br>";
  page += "</body>";
  if (with_html_tag) page += "</html>";
  page += "\n";
  return page;
}

ServedFolder::ServedFolder(std::string root) {
  if (!root.empty()) root_ = RealPath(root);
}

bool ServedFolder::SafeRelative(std::string_view relative) {
  if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos) return false;
  if (relative.empty()) return true;
  if (relative.front() == '/') return false;
  std::size_t at = 0;
  // The loop also runs with at == size, so a trailing slash yields one last empty segment, which
  // is allowed: "a/" passes, "a//b" does not.
  while (at <= relative.size()) {
    std::size_t slash = std::min(relative.find('/', at), relative.size());
    std::string_view segment = relative.substr(at, slash - at);
    bool last = slash == relative.size();
    if (segment.empty() && !last) return false;
    if (segment == "." || segment == "..") return false;
    at = slash + 1;
  }
  return true;
}

std::string ServedFolder::Inside(std::string_view relative) const {
  if (root_.empty() || !SafeRelative(relative)) return {};
  std::string real = RealPath(root_ + "/" + std::string(relative));
  if (real.empty()) return {};
  // The slash in the compare keeps sibling folders out: with root /srv/songs, /srv/songs2/x
  // matches for 10 characters but differs at the 11th.
  if (real != root_ && real.compare(0, root_.size() + 1, root_ + "/") != 0) return {};
  return real;
}

std::string ServedFolder::Resolve(std::string_view relative) const {
  if (relative.empty() || relative.back() == '/') return {};
  std::string real = Inside(relative);
  struct stat st {};
  if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return real;
}

// relative_folder must be empty or end in '/', since each entry name is appended to it directly
// for the Inside check.
bool ServedFolder::List(std::string_view relative_folder, std::vector<std::string>* names) const {
  names->clear();
  std::string real = Inside(relative_folder);
  if (real.empty()) return false;
  DIR* dir = opendir(real.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !LinkableName(name)) continue;
    // A link that leads out of the folder is neither served nor listed.
    if (Inside(std::string(relative_folder) + name).empty()) continue;
    struct stat st {};
    if (stat((real + "/" + name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      names->push_back(name + "/");
    else if (S_ISREG(st.st_mode))
      names->push_back(name);
  }
  closedir(dir);
  std::sort(names->begin(), names->end());
  return true;
}

}  // namespace playersim

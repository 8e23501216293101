// The client's settings: every key with its type and default, the store they
// live in, and the read-only update values.
//
// Where they live on this platform:
//   settings  <config>/Orvane Multimedia Inc./Cuepad.ini, sections [Settings]
//             (the client's values) and [Workspace] (the frame's look, which
//             the Windows client kept as a workspace value)
//   update    <config>/Orvane Multimedia Inc./Quillon.ini, section [Quillon];
//             only read, never written
// where <config> is $CUEPAD_CONFIG_DIR, else $XDG_CONFIG_HOME, else ~/.config.
// The folder "Orvane Multimedia Inc." is created when the settings are first
// opened, so that the first write can land.
//
// Reading a key that is missing gives its default. Adding a key is one line
// below: its section, its stored name and its default.
//
// Thread-safe. The store and the update values come through
// platform::CurrentEnv(); when a test installs another Env they are read again
// from there (a store given to SetAppProfile stays).
#pragma once

#include <memory>
#include <string>

#include "platform/code_page.h"
#include "platform/profile_store.h"

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kWorkspaceSection[] = "Workspace";
inline constexpr char kQuillonSection[] = "Quillon";

inline constexpr char kConfigDirVar[] = "CUEPAD_CONFIG_DIR";
inline constexpr char kCompanyFolderName[] = "Orvane Multimedia Inc.";
inline constexpr char kSettingsFileName[] = "Cuepad.ini";
inline constexpr char kQuillonFileName[] = "Quillon.ini";

// The update web host when Quillon.ini names none. It is a value of the
// installation: a deployment writes ServerName into Quillon.ini, or builds with
// -DCUEPAD_UPDATE_SERVER_NAME=\"host\". The placeholder never resolves, so an
// unconfigured client simply finds the web update unreachable.
#ifdef CUEPAD_UPDATE_SERVER_NAME
inline constexpr char16_t kDefaultUpdateServerName[] = u"" CUEPAD_UPDATE_SERVER_NAME;
#else
inline constexpr char16_t kDefaultUpdateServerName[] = u"update.orvane.example";
#endif
inline constexpr char16_t kDefaultUpdateServerPort[] = u"https";

struct IntSetting {
  const char* section;
  const char* key;
  int default_value;
};

struct StringSetting {
  const char* section;
  const char* key;
  const char16_t* default_value;
};

// A value the client writes for others to read but never reads itself.
struct WrittenOnlyIntSetting {
  const char* section;
  const char* key;
};

// Every setting. Stored names are kept exactly, misspellings included.
namespace settings {
inline constexpr StringSetting kAddress{kSettingsSection, "Address", u""};
inline constexpr IntSetting kFrameMaximize{kSettingsSection, "FrameMaximize", 0};
inline constexpr IntSetting kWindowedStyle{kSettingsSection, "WindowedStyle", 0};
inline constexpr StringSetting kTimestamp{kSettingsSection, "Timestamp", u""};
inline constexpr StringSetting kStrVersion{kSettingsSection, "strVersion", u""};
inline constexpr IntSetting kCapsLock{kSettingsSection, "bCapsLock", 0};
inline constexpr IntSetting kAlbum{kSettingsSection, "Album", 0};
inline constexpr WrittenOnlyIntSetting kLock{kSettingsSection, "Lock"};
inline constexpr WrittenOnlyIntSetting kOnKeyboard{kSettingsSection, "onKeyborad"};
inline constexpr IntSetting kApplicationLook{kWorkspaceSection, "ApplicationLook", 216};
// The player's link and HTTP ports. The protocol's are 3838 and 8081; a
// technician or a test points the client at another port here.
inline constexpr IntSetting kPlayerPort{kSettingsSection, "PlayerPort", 3838};
inline constexpr IntSetting kPlayerHttpPort{kSettingsSection, "PlayerHttpPort", 8081};
// The system ANSI code page of the text files (platform/code_page.h).
inline constexpr IntSetting kCodePage{kSettingsSection, "CodePage", platform::kDefaultAnsiCodePage};
// The keyboard language the input method types in, as a language id (0x0409
// US English, 0x0404 Chinese Taiwan, 0x0804 Chinese PRC, 0x0412 Korean). The
// window system does not tell the keyboard's language, so whoever makes the
// IME edit boxes hands this to CDXUTIMEEditBox::SetInputLanguage.
inline constexpr IntSetting kInputLanguage{kSettingsSection, "InputLanguage", 0x0409};
// Seconds an outside-program run may take before the program is ended
// (shell/console_runner.h).
inline constexpr IntSetting kRunTimeLimitSeconds{kSettingsSection, "RunTimeLimitSeconds", 60};
// 1: no mouse pointer over the window (a touch kiosk); -maximize hides it too.
inline constexpr IntSetting kHideCursor{kSettingsSection, "HideCursor", 0};
// The cap of cuepad.log in KB (base/log.h); below 4 counts as 4. At the cap
// the log goes on in a new file, the full one kept as cuepad.log.1.
inline constexpr IntSetting kLogMaxKB{kSettingsSection, "LogMaxKB", 10240};
// The phone remote (features/remote): the TCP port its web service listens
// on, 0 (or missing) for off; the address it listens on, empty for every
// address of the machine. A named address is also the one the QR code shows.
inline constexpr IntSetting kRemotePort{kSettingsSection, "RemotePort", 0};
inline constexpr StringSetting kRemoteAddress{kSettingsSection, "RemoteAddress", u""};
}  // namespace settings

// The keys of Quillon.ini, section [Quillon]; read through UpdateServerName(),
// UpdateServerPort() and UpdateCaFile() only. ServerName may carry a port
// ("host:port"); ServerPort is the URL scheme of the update service.
// UpdateCaFile names an extra CA bundle (PEM) that the update service's
// certificate may be verified against, beside the system's store: for tests
// and private services.
inline constexpr char kServerNameKey[] = "ServerName";
inline constexpr char kServerPortKey[] = "ServerPort";
inline constexpr char kUpdateCaFileKey[] = "UpdateCaFile";

// The settings file and the update file, from the current environment.
std::string AppSettingsPath();
std::string QuillonSettingsPath();

// The process-wide settings store, opened from AppSettingsPath() on first use.
platform::ProfileStore& AppProfile();

// Replaces the settings store (tests and tools, before other threads start);
// it stays until replaced again. nullptr goes back to the settings file,
// opened again on next use.
void SetAppProfile(std::unique_ptr<platform::ProfileStore> store);

// Typed access to the keys above.
int ReadSetting(const IntSetting& setting);
std::u16string ReadSetting(const StringSetting& setting);
bool WriteSetting(const IntSetting& setting, int value);
bool WriteSetting(const WrittenOnlyIntSetting& setting, int value);
bool WriteSetting(const StringSetting& setting, const std::u16string& value);

// The application object's profile functions: section "Settings" unless one is
// given. The write functions return false when the value could not be stored.
int GetProfileInt(const std::string& key, int default_value);
int GetProfileInt(const std::string& section, const std::string& key, int default_value);
std::u16string GetProfileString(const std::string& key, const std::u16string& default_value);
std::u16string GetProfileString(const std::string& section, const std::string& key,
                                const std::u16string& default_value);
bool WriteProfileInt(const std::string& key, int value);
bool WriteProfileInt(const std::string& section, const std::string& key, int value);
bool WriteProfileString(const std::string& key, const std::u16string& value);
bool WriteProfileString(const std::string& section, const std::string& key, const std::u16string& value);

// The update values of Quillon.ini, read once on first use and kept for the
// life of the process.
std::u16string UpdateServerName();
std::u16string UpdateServerPort();
std::u16string UpdateCaFile();

// Forgets the settings store (also one given to SetAppProfile) and the update
// values, so the next use reads the files again from the current environment
// (tests).
void ResetAppSettingsForTests();

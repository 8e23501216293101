/*
 * Carries out the web update, from manifest to runnable program. DownloadManifest puts the
 * manifest on disk, EvaluateManifest turns it into '|'-joined entries in a vector the caller owns
 * and decides whether an update is due, and FetchUpdateProgram takes the update entry out of that
 * vector and yields the path to run. The last two also share m_updateSha256, which is set while a
 * manifest is evaluated and read when a file is checked, so a fetch with no evaluation before it
 * yields nothing. A failed step comes back as a result code, false or an empty path.
 */
#include "update/auto_updater.h"

#include <cstdio>

#include "base/folders.h"
#include "base/log.h"
#include "base/program_version.h"
#include "catalogue/unzip_folder.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/internet_state.h"
#include "platform/profile_store.h"
#include "update/update_limits.h"
#include "update/version_text.h"

namespace {

constexpr char16_t kHeaderTag[] = u"[HEADER]";
constexpr char16_t kUpdateTag[] = u"[UPDATE]";
// Both tags above are 8 units long, so one prefix length serves for both; a tag of another length
// would need its own.
constexpr std::size_t kTagUnits = 8;
constexpr std::size_t kSha256HexDigits = 64;

// ASCII letters only: 'A' (65) becomes 'a' (97), while an accented letter stays as it is.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithTag(std::u16string_view entry, std::u16string_view tag) {
  return entry.size() >= kTagUnits && SameNoCase(entry.substr(0, kTagUnits), tag);
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && SameNoCase(text.substr(text.size() - end.size()), end);
}

// An index past the end reads as empty, so an entry with too few fields acts like one whose values
// are missing.
std::u16string Field(const std::vector<std::u16string>& fields, std::size_t i) {
  return i < fields.size() ? fields[i] : std::u16string();
}

// "%Y-%m-%d" (and "%d-%02d-%02d" for today: the same text for every year
// from 1000 on).
std::u16string DateText(const platform::LocalTime& t) {
  char text[32];
  // Month and day are padded to two digits so that text order is date order: "2024-03-07" sorts
  // before "2024-10-01".
  std::snprintf(text, sizeof text, "%u-%02u-%02u", t.year, t.month, t.day);
  return platform::Utf8ToUtf16(text);
}

// Text order without regard to case.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char16_t x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When the shared length shows no difference the shorter text comes first, so an empty date is
  // older than any build date.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Empty stands for a character that is no hex digit, for a length other than 64 and for an absent
// value alike; EvaluateManifest looks at the raw text to tell a bad checksum from a missing one.
std::string LowerHex(std::u16string_view text) {
  std::string hex;
  for (char16_t c : text) {
    const char16_t l = Lower(c);
    if (!((l >= u'0' && l <= u'9') || (l >= u'a' && l <= u'f'))) return {};
    hex.push_back(static_cast<char>(l));
  }
  return hex.size() == kSha256HexDigits ? hex : std::string();
}

class Manifest {
 public:
  explicit Manifest(const std::string& path) : m_store(platform::NewIniProfileStore(nullptr, path, true)) {}
  std::u16string Get(const std::string& section, const std::string& key) const {
    std::u16string value = m_store->GetProfileString(section, key, u"");
    if (value.size() > kManifestValueUnits) value.resize(kManifestValueUnits);
    return value;
  }

 private:
  std::unique_ptr<platform::ProfileStore> m_store;
};

// Skips blanks, takes a sign, then reads digits up to the first other character: " 12x" gives 12.
// Text without digits and negative numbers give 0, so the file loop does not run.
int DecimalOrZero(const std::u16string& text) {
  long value = 0;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (negative || (i < text.size() && text[i] == u'+')) ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // At most 100000 is carried into another digit, so value ends no higher than 1000009 and
    // cannot overflow even a 32-bit long.
    if (value > 100000) break;  // far more file sections than any manifest holds
  }
  return negative ? 0 : static_cast<int>(value);
}

// Empty parts keep their separator so that field positions hold: "[UPDATE]", "a", "" and "b" give
// "[UPDATE]|a||b". An empty first part would lose its separator; callers pass the tag there.
std::u16string Join(std::initializer_list<std::u16string> parts) {
  std::u16string out;
  for (const std::u16string& p : parts) {
    if (!out.empty()) out += u'|';
    out += p;
  }
  return out;
}

}  // namespace

// Slashes, backslashes, colons and percent signs are refused, so the name cannot lead to another
// folder or alter the rest of the URL; the rule on the first character also rules out "..".
bool PlainUpdateFileName(std::u16string_view name) {
  if (name.empty() || name[0] == u'.') return false;
  for (char16_t c : name) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'_' || c == u'-' || c == u'+';
    if (!ok) return false;
  }
  return true;
}

std::u16string FileVersionText(const std::string&) { return {}; }

// Empty fields are kept: "a||b" gives "a", "" and "b". An empty entry gives one empty field, so
// the result has at least one element.
std::vector<std::u16string> EntryFields(std::u16string_view entry) {
  std::vector<std::u16string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = entry.find(u'|', start);
    fields.emplace_back(
        entry.substr(start, bar == std::u16string_view::npos ? std::u16string_view::npos : bar - start));
    if (bar == std::u16string_view::npos) return fields;
    start = bar + 1;
  }
}

CAutoUpdater::CAutoUpdater(UpdateHttpOptions options)
    : m_http(std::move(options)), m_internetConnected([] { return platform::InternetConnected(); }) {}

void CAutoUpdater::SetUpdateServerURL(std::string url) {
  // Emptiness is tested first because back() on an empty string is undefined.
  if (url.empty() || url.back() != '/') url += '/';
  m_serverUrl = std::move(url);
}

int CAutoUpdater::DownloadManifest(const std::string& manifest_name, const std::string& download_folder) {
  // A server URL that was never set is reported like a missing connection, before a folder is made
  // or a request sent.
  if (m_serverUrl.empty() || !m_internetConnected()) return kManifestNoInternet;
  platform::CurrentEnv()->CreateFolder(download_folder);
  const std::string target = JoinPath(download_folder, manifest_name);
  return m_http.DownloadFile(m_serverUrl + manifest_name, target, kManifestMaxBytes, UpdateTextTimeLimitSeconds()) ==
                 kHttpOk
             ? kManifestDownloaded
             : kManifestNotFound;
}

bool CAutoUpdater::EvaluateManifest(const std::string& manifest_path, std::vector<std::u16string>* entries, bool silent,
                                    const UpdateQuestion& ask) {
  platform::Env* env = platform::CurrentEnv();
  // Tested before the clear, so a missing manifest leaves both the caller's entries and the stored
  // checksum alone; a folder or an oversized file leaves the entries empty.
  if (!env->Exists(manifest_path)) return false;
  entries->clear();
  if (env->IsFolder(manifest_path) || env->FileSize(manifest_path) > kManifestMaxBytes) {
    Log("Manifest %s is not a file of at most %lld bytes: no update\n", manifest_path.c_str(),
        static_cast<long long>(kManifestMaxBytes));
    return false;
  }
  const Manifest m(manifest_path);
  const std::u16string title = m.Get("HEADER", "APPTITLE");
  const std::u16string file_number = m.Get("HEADER", "FILENUMBER");
  if (!title.empty()) {
    entries->push_back(Join({kHeaderTag, title, file_number, m.Get("HEADER", "FILENAME"),
                             m.Get("HEADER", "FILEVERSION"), m.Get("HEADER", "APPFOLDER")}));
  }
  const std::u16string update_name = m.Get("UPDATE", "FILENAME");
  if (!update_name.empty()) {
    entries->push_back(Join({kUpdateTag, update_name, m.Get("UPDATE", "VERSION"), m.Get("UPDATE", "BUILDDATE"),
                             m.Get("UPDATE", "LOCALDIR")}));
  }
  const std::u16string sha = m.Get("UPDATE", "SHA256");
  // The checksum is not part of the "[UPDATE]" entry; this member is how it reaches
  // FetchUpdateProgram.
  m_updateSha256 = LowerHex(sha);
  if (!sha.empty() && m_updateSha256.empty()) {
    // A checksum that cannot be a SHA-256 can match nothing.
    Log("UPDATE SHA256 (%s) is not 64 hex digits: nothing will run\n", U8(sha).c_str());
    // Not being empty, "-" does not count as a missing checksum in FetchUpdateProgram; the file is
    // then turned down by PassesSha256, since no hex digest equals it.
    m_updateSha256 = "-";
  }
  const int files = DecimalOrZero(file_number);
  // A section without FILENAME is skipped but still counted: with FILENUMBER 3 and no FILE2, the
  // entries are those of FILE1 and FILE3.
  for (int i = 1; i <= files; ++i) {
    const std::string section = "FILE" + std::to_string(i);
    const std::u16string name = m.Get(section, "FILENAME");
    if (name.empty()) continue;
    entries->push_back(Join({u"[FILE]", name, m.Get(section, "VERSION"), m.Get(section, "BUILDDATE"),
                             m.Get(section, "LOCALDIR"), m.Get(section, "CHECKSUM")}));
  }

  // Without an APPTITLE no header entry was made, so no update is due whatever else the manifest
  // holds.
  const std::u16string* header = nullptr;
  for (const std::u16string& e : *entries) {
    if (StartsWithTag(e, kHeaderTag)) {
      header = &e;
      break;
    }
  }
  if (header == nullptr) return false;
  const std::vector<std::u16string> fields = EntryFields(*header);
  // Field 0 is the tag, 1 the title and 2 the file number, which puts FILENAME at 3 and
  // FILEVERSION at 4.
  const std::u16string file_name = Field(fields, 3), file_version = Field(fields, 4);
  if (file_name.empty()) return false;
  const std::u16string own_version = kProgramVersion;
  Log("UPDATE HEADER : Update(%s,%s) File(%s,%s)\n", U8(file_name).c_str(), U8(file_version).c_str(),
      U8(kOwnProgramName).c_str(), U8(own_version).c_str());
  if (!SameNoCase(file_name, kOwnProgramName) || CompareVersions(file_version, own_version) != 1) return false;
  if (silent) return true;
  const std::u16string caption = u" v" + file_version + u" Update now is available";
  const std::u16string text =
      u"An update of " + std::u16string(kOwnProgramName) + u" is now available. Proceed with the update?";
  // Without a question to ask the answer is no; calling an empty std::function would throw.
  return ask ? ask(caption, text) : false;
}

bool CAutoUpdater::PassesSha256(const std::string& path) const {
  // No checksum is a failure, not a pass. The comparison below is exact, which is why the
  // manifest's digits were put in lower case.
  if (m_updateSha256.empty()) return false;
  const std::string actual = Sha256OfFile(path);
  if (actual == m_updateSha256) return true;
  Log("UPDATE SHA256 of %s is %s, the manifest says %s\n", path.c_str(), actual.c_str(), m_updateSha256.c_str());
  return false;
}

std::string CAutoUpdater::FetchUpdateProgram(std::vector<std::u16string>* entries, const std::string& download_folder) {
  auto it = entries->begin();
  while (it != entries->end() && !StartsWithTag(*it, kUpdateTag)) ++it;
  if (it == entries->end()) return {};
  const std::vector<std::u16string> fields = EntryFields(*it);
  // The fields are copies and outlive the erase. The entry is gone even when a later check fails;
  // the header and file entries stay for the caller.
  entries->erase(it);
  Log("Update:CheckUpdate()\n");
  const std::u16string name = Field(fields, 1), version = Field(fields, 2), build_date = Field(fields, 3);
  if (!PlainUpdateFileName(name)) {
    Log("UPDATE FILE (%s) is not a plain file name: nothing will run\n", U8(name).c_str());
    return {};
  }
  if (m_updateSha256.empty()) {
    Log("UPDATE SHA256 is missing from the manifest: nothing will run\n");
    return {};
  }
  platform::Env* env = platform::CurrentEnv();
  const std::string local_path = JoinPath(download_folder, platform::Utf16ToUtf8(name));

  // A copy found on disk has to pass every test below to be kept; each test can only turn fetch
  // on, and the later ones are skipped once it is.
  bool fetch = true;
  if (env->Exists(local_path)) {
    platform::LocalTime modified;
    const std::u16string file_date = env->FileModifiedTime(local_path, &modified) ? DateText(modified) : u"";
    const std::u16string file_version = FileVersionText(local_path);
    Log("update file : %s, %s\n", U8(file_version).c_str(), U8(file_date).c_str());
    Log("update : %s, %s\n", U8(version).c_str(), U8(build_date).c_str());
    fetch = false;
    if (!version.empty()) {
      fetch = CompareVersions(version, file_version) == 1;
      Log("strVersion %d : (%s, %s)\n", fetch ? 1 : 0, U8(version).c_str(), U8(file_version).c_str());
    } else if (!build_date.empty()) {
      // Build date "2024-05-02" against a file of "2024-05-01" compares as 1, so the program is
      // fetched. An unreadable file date is empty and therefore older.
      fetch = CompareNoCase(build_date, file_date) > 0;
      Log("strBuildDate %d : (%s, %s)\n", fetch ? 1 : 0, U8(build_date).c_str(), U8(file_date).c_str());
    }
    if (!fetch) {
      const std::u16string today = DateText(env->GetLocalTime());
      // A copy from any day but today, by local time, is fetched again even if neither version nor
      // build date called for it.
      fetch = file_date != today;
      Log("GetLocalTime %d : (%s, %s)\n", fetch ? 1 : 0, U8(today).c_str(), U8(file_date).c_str());
    }
    if (!fetch && !PassesSha256(local_path)) fetch = true;
    // An archive is deleted once unpacked: one found here is a leftover, and
    // is never what runs.
    if (!fetch && EndsWithNoCase(name, u".zip")) fetch = true;
  }
  if (!fetch) {
    env->MakeOwnerExecutable(local_path);
    return local_path;
  }

  Log("UPDATE FILE : (%s, %s)\n", U8(name).c_str(), download_folder.c_str());
  if (m_http.DownloadFile(m_serverUrl + platform::Utf16ToUtf8(name), local_path, UpdateMaxBytes(),
                          UpdateProgramTimeLimitSeconds()) != kHttpOk) {
    return {};
  }
  // Checked before anything is unpacked or made executable, so for an archive the digest covers
  // the zip itself, not the program inside it.
  if (!PassesSha256(local_path)) {
    env->DeleteFile(local_path);
    return {};
  }
  if (!EndsWithNoCase(name, u".zip")) {
    if (!env->MakeOwnerExecutable(local_path)) return {};
    return local_path;
  }

  // The archive is unpacked into the download folder by path; the process's
  // current folder stays where it was.
  const UnzipResult unpacked = Unzip2Folder(local_path, download_folder);
  const std::string result = unpacked.last_file.empty() ? local_path : JoinPath(download_folder, unpacked.last_file);
  Log("UPDATE DECOMPRESS : (%s)\n", result.c_str());
  // Deleted before the outcome is looked at, so the archive goes whether or not it was unpacked
  // whole.
  env->DeleteFile(local_path);
  if (!unpacked.ok()) {
    Log("UPDATE DECOMPRESS : the archive was not unpacked whole (%zu refused, %d failed): nothing will run\n",
        unpacked.refused.size(), unpacked.failed);
    return {};
  }
  // With no file unpacked, result still names the archive just deleted, so it must not be
  // returned.
  if (unpacked.last_file.empty() || !env->MakeOwnerExecutable(result)) return {};
  return result;
}

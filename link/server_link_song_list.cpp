// CServerLink: the song-list sequence after a connect. Decides whether the
// saved catalogue is current, fetches it over HTTP, or has the player send it
// over the link, saves it as "serverlist.txt" and starts the index build.
#include <cstdio>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "base/program_version.h"
#include "catalogue/build_description.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/index_files_check.h"
#include "catalogue/language_list.h"
#include "catalogue/playlist.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/runtime_folder.h"

namespace {

// "Timestamp=%x,ListTotal=%d"
std::u16string TimestampSetting(std::uint32_t timestamp, std::uint32_t total) {
  char text[64];
  std::snprintf(text, sizeof(text), "Timestamp=%x,ListTotal=%d", timestamp, static_cast<int>(total));
  return platform::Utf8ToUtf16(text);
}

bool StoredCopyMatches(std::uint32_t timestamp, std::uint32_t total) {
  const std::string stored = platform::Utf16ToUtf8(ReadSetting(settings::kTimestamp));
  unsigned ts = 0;
  int count = 0;
  if (std::sscanf(stored.c_str(), "Timestamp=%x,ListTotal=%d", &ts, &count) != 2) return false;
  return ts == timestamp && count == static_cast<int>(total);
}

}  // namespace

void CServerLink::SongListStep(int connected) {
  if (connected == 0) {
    ArmReconnectTimer();
    return;
  }
  switch (m_state.link_stage) {
    case 0: {
      m_host->ApplyWindowedStyle();
      bool any = false;
      for (const std::u16string& line : m_state.song_list_lines) {
        if (!line.empty()) {
          any = true;
          break;
        }
      }
      m_host->EnablePageTabs(any);
      RequestListInfo();
      m_state.link_stage = 1;
      return;
    }
    case 1:
      SongListStage1();
      return;
    case 2:
      if (m_state.part1_received == m_state.list_total && SaveCatalogue()) {
        m_state.link_stage = 3;
        PostMessage(WM_LINK_STEP, 0, m_state.link_up);
      }
      return;
    case 3:
      if (m_state.part1_received == m_state.list_total) {
        m_host->StartBuild(CatalogueFile());
        m_state.link_stage = 4;
      }
      return;
    default:
      return;
  }
}

void CServerLink::SongListStage1() {
  if (m_state.list_timestamp == 0) return;
  if (m_fetchRunning.load()) {
    // Either this connection's fetch (its outcome will come) or an old one
    // still ending: then this connection's starts when it has.
    m_fetchWanted = true;
    return;
  }
  JoinFetch();
  m_fetchWanted = false;
  m_languageListName.clear();
  const std::uintptr_t number = ++m_fetchNumber;
  const std::uint32_t timestamp = m_state.list_timestamp;
  const std::uint32_t total = m_state.list_total;
  m_fetchRunning.store(true);
  platform::WindowLoop* loop = m_loop;
  CPlayerHttp http = m_http;
  auto run = [this, loop, number, timestamp, total, http]() mutable {
    FetchOutcome outcome = FetchCatalogue(std::move(http), timestamp, total);
    {
      std::lock_guard<std::mutex> lock(m_fetchMutex);
      m_fetchOutcome = std::move(outcome);
      m_fetchOutcomeNumber = number;
    }
    m_fetchRunning.store(false);
    loop->PostMessage(WM_LINK_FETCHED, number, 0);
  };
  try {
    m_fetchThread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    Log("The catalogue fetch could not get a thread: it runs here\n");
    run();
  }
}

void CServerLink::JoinFetch() {
  if (m_fetchThread.joinable()) m_fetchThread.join();
}

void CServerLink::OnFetched(std::uintptr_t fetch_number) {
  FetchOutcome outcome;
  {
    std::lock_guard<std::mutex> lock(m_fetchMutex);
    if (fetch_number != m_fetchOutcomeNumber) return;  // a later fetch has ended or runs
    outcome = std::move(m_fetchOutcome);
    m_fetchOutcomeNumber = 0;
  }
  if (!m_fetchRunning.load()) JoinFetch();
  const bool ours = fetch_number == m_fetchNumber && m_state.link_stage == 1 && m_state.link_up != 0;
  if (!ours) {
    // The connection it was for has gone; a newer one may be waiting.
    if (m_fetchWanted && m_state.link_stage == 1 && m_state.link_up != 0) SongListStage1();
    return;
  }
  if (outcome.converts) m_http.set_converts(true);
  m_languageListName = outcome.language_list_name;
  if (outcome.current) {
    m_catalogueFile.clear();  // serverlist.txt is the announced catalogue
    m_state.part1_received = m_state.list_total;
    m_state.link_stage = 3;
    PostMessage(WM_LINK_STEP, 0, m_state.link_up);
    return;
  }
  m_state.transfer_started = std::chrono::steady_clock::now();
  RequestListPart1();
  m_state.link_stage = 2;
  Log("Link: the song list of %u songs comes over the link\n", static_cast<unsigned>(m_state.list_total));
}

CServerLink::FetchOutcome CServerLink::FetchCatalogue(CPlayerHttp http, std::uint32_t timestamp, std::uint32_t total) {
  FetchOutcome out;
  platform::Env* env = platform::CurrentEnv();
  const std::string serverlist = DataFolder(kServerListFileName);
  const std::string zip = DataFolder("sortable.zip");
  const std::string temp = TempIndexFolder();
  bool current = env->Exists(serverlist) && StoredCopyMatches(timestamp, total);

  // The fast path: prebuilt index files. Anything wrong with it (build.txt,
  // the archive, the unpack) falls back as a missing one does.
  if (http.FileOnPlayer(kBuildFileName)) {
    const std::string build = DataFolder("build.txt");
    BuildDescription desc;
    if (http.Download(kBuildFileName, build, {}, LimitBytesKB(settings::kBuildFileMaxKB))) {
      desc = ReadBuildDescription(build);
    }
    if (desc.found && !desc.usable()) {
      Log("build.txt: its sortable.zip line names no usable list and CRC\n");
    } else if (desc.found) {
      std::uint32_t local_crc = env->Exists(zip) ? ZipCrc32OfFile(zip) : 0;
      if (ReadSetting(settings::kStrVersion) != kProgramVersion) local_crc = 0;
      // The archive counts as unpacked only when its files are all there.
      if (local_crc == desc.crc && !IndexFilesComplete(temp, desc.language_list_name)) {
        Log("The unpacked index files are incomplete: sortable.zip is fetched again\n");
        local_crc = 0;
      }
      bool ready = local_crc == desc.crc;
      if (!ready) {
        ready = http.DownloadAndUnpack(zip) && IndexFilesComplete(temp, desc.language_list_name);
        if (ready) {
          WriteSetting(settings::kStrVersion, std::u16string(kProgramVersion));
        } else {
          // Never count this archive as unpacked later.
          env->DeleteFile(zip);
          Log("sortable.zip could not be used: the catalogue comes another way\n");
        }
      }
      if (ready) {
        out.language_list_name = desc.language_list_name;
        current = true;
      }
    }
  }

  if (!current) {
    env->DeleteFile(zip);
    env->DeleteFolderTree(temp, false);
    const std::string playlist = DataFolder(kPlayerPlaylistFileName);
    if (http.FileOnPlayer(u"zemtplaylist.txt") && http.DownloadCatalogue(playlist) == static_cast<int>(total)) {
      std::string bytes;
      if (env->ReadFile(playlist, &bytes) && env->WriteFileAtomic(serverlist, bytes)) {
        // The downloaded catalogue is complete: stage 3 builds it. The copy
        // on disk is now the announced catalogue, so its timestamp is stored
        // as the link path stores it, and the next connect finds it current.
        WriteSetting(settings::kTimestamp, TimestampSetting(timestamp, total));
        current = true;
      } else {
        Log("serverlist.txt could not be replaced\n");
      }
    }
  }
  out.current = current;
  out.converts = http.converts();
  return out;
}

bool CServerLink::SaveCatalogue() {
  if (m_state.song_list_lines.empty()) return false;
  // The timestamp names the copy on disk: when the copy could not be written
  // the old file stays, and so must the old timestamp, or the next connect
  // would take the old file for the new catalogue. A save that failed is
  // reported as failed, so no build starts on a file that is not the list.
  // Nothing reads the received lines after this (a connect clears them), so
  // they go as the file's bytes are made instead of staying beside them.
  //
  // Where serverlist.txt cannot be written (a folder in its place, a full
  // disk) the same bytes go to the user's runtime or private temporary
  // folder, and the catalogue is built and shown from there for this
  // connection; the timestamp stays that of the old copy, so the next connect
  // fetches the catalogue again.
  const std::string serverlist = DataFolder(kServerListFileName);
  std::vector<std::string> fallbacks;
  for (const std::string& folder : {platform::UserRuntimeFolder(), platform::PrivateTempFolder()}) {
    if (!folder.empty()) fallbacks.push_back(folder + "/" + std::string(kServerListFileName));
  }
  const std::string written = WritePlaylistFileReleasing(serverlist, &m_state.song_list_lines, fallbacks);
  if (written.empty()) {
    Log("SaveCatalogue: serverlist.txt could not be written\n");
    return false;
  }
  if (written != serverlist) {
    Log("SaveCatalogue: serverlist.txt could not be written; the catalogue is shown from %s until the next connect\n",
        written.c_str());
    m_catalogueFile = written;
    return true;
  }
  m_catalogueFile.clear();
  WriteSetting(settings::kTimestamp, TimestampSetting(m_state.list_timestamp, m_state.list_total));
  return true;
}

std::string CServerLink::CatalogueFile() const {
  return m_catalogueFile.empty() ? DataFolder(kServerListFileName) : m_catalogueFile;
}

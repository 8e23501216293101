// CServerLink: the song-list sequence after a connect. Decides whether the
// saved catalogue is current, fetches it over HTTP, or has the player send it
// over the link, saves it as "serverlist.txt" and starts the index build.
#include <cstdio>

#include "catalogue/build_description.h"
#include "catalogue/language_list.h"
#include "catalogue/playlist.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "base/program_version.h"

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
    m_loop->SetTimer(kReconnectTimerId, kReconnectTimerMs);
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
        m_host->StartBuild(DataFolder(kServerListFileName));
        m_state.link_stage = 4;
      }
      return;
    default:
      return;
  }
}

void CServerLink::SongListStage1() {
  if (m_state.list_timestamp == 0) return;
  platform::Env* env = platform::CurrentEnv();
  const std::string serverlist = DataFolder(kServerListFileName);
  const std::string zip = DataFolder("sortable.zip");
  bool current = env->Exists(serverlist) && StoredCopyMatches(m_state.list_timestamp, m_state.list_total);
  m_languageListName.clear();

  if (m_http.FileOnPlayer(kBuildFileName)) {
    const std::string build = DataFolder("build.txt");
    m_http.Download(kBuildFileName, build);
    const BuildDescription desc = ReadBuildDescription(build);
    if (desc.found) {
      std::uint32_t local_crc = env->Exists(zip) ? ZipCrc32OfFile(zip) : 0;
      if (ReadSetting(settings::kStrVersion) != kProgramVersion) local_crc = 0;
      if (local_crc != desc.crc) {
        m_http.DownloadAndUnpack(zip);
        WriteSetting(settings::kStrVersion, std::u16string(kProgramVersion));
      }
      m_languageListName = desc.language_list_name;
      current = true;
    }
  }

  if (current) {
    m_state.part1_received = m_state.list_total;
    m_state.link_stage = 3;
    PostMessage(WM_LINK_STEP, 0, m_state.link_up);
    return;
  }

  env->DeleteFile(zip);
  env->DeleteFolderTree(TempIndexFolder(), false);
  const std::string playlist = DataFolder(kPlayerPlaylistFileName);
  if (m_http.FileOnPlayer(u"zemtplaylist.txt") &&
      m_http.DownloadCatalogue(playlist) == static_cast<int>(m_state.list_total)) {
    std::string bytes;
    if (env->ReadFile(playlist, &bytes) && env->WriteFileAtomic(serverlist, bytes)) {
      // The downloaded catalogue is complete: stage 3 builds it.
      m_state.part1_received = m_state.list_total;
      m_state.link_stage = 3;
      PostMessage(WM_LINK_STEP, 0, m_state.link_up);
      return;
    }
    Log("serverlist.txt could not be replaced\n");
  }

  RequestListPart1();
  m_state.link_stage = 2;
}

bool CServerLink::SaveCatalogue() {
  if (m_state.song_list_lines.empty()) return false;
  // The timestamp names the copy on disk: when the copy could not be written
  // the old file stays, and so must the old timestamp, or the next connect
  // would take the old file for the new catalogue.
  // Nothing reads the received lines after this (a connect clears them), so
  // they go as the file's bytes are made instead of staying beside them.
  if (WritePlaylistFileReleasing(DataFolder(kServerListFileName), &m_state.song_list_lines)) {
    WriteSetting(settings::kTimestamp, TimestampSetting(m_state.list_timestamp, m_state.list_total));
  } else {
    Log("SaveCatalogue: serverlist.txt could not be written\n");
  }
  return true;
}

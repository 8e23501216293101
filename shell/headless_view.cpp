#include "shell/headless_view.h"

#include "base/app_settings.h"
#include "base/log.h"
#include "link/mixer_channels.h"
#include "shell/mainframe.h"

// The builder is given the address of m_catalogue, so m_catalogue must stay declared before
// m_builder: it is then constructed first and destroyed last.
CHeadlessView::CHeadlessView(CMainFrame* frame, bool cjk_keyboard)
    : m_frame(frame), m_cjkKeyboard(cjk_keyboard), m_builder(&m_catalogue, this, frame) {}

// Repeats the stop of Shutdown for a view that goes without one, so Stop has to stand being called
// twice.
CHeadlessView::~CHeadlessView() { m_builder.Stop(); }

bool CHeadlessView::InitialUpdate() {
  m_catalogue.m_indexMode = ReadSetting(settings::kAlbum);
  m_ready = true;
  Log("Headless view ready: no window, nothing is drawn\n");
  return true;
}

void CHeadlessView::Shutdown() {
  m_builder.Stop();
  m_ready = false;
}

void CHeadlessView::ApplyWindowedStyle() { m_frame->SongListEnableClose(ReadSetting(settings::kWindowedStyle)); }

void CHeadlessView::EnablePageTabs(bool on) {
  if (on != m_pageTabsEnabled) Log("View: page tabs %s\n", on ? "on" : "off");
  m_pageTabsEnabled = on;
}

void CHeadlessView::ShowHome() {
  // Set before ActiveListState is asked, so the page mode goes to list state 0 and not to the one
  // active before.
  m_catalogue.m_activeListState = 0;
  m_catalogue.ActiveListState().m_pageMode = kPageHome;
  m_listPanelVisible = false;
  Log("View: home page\n");
}

int CHeadlessView::MixerTableSlot31(int row) {
  const auto table = MixerTable(true);
  // A row outside the table comes back unchanged: with 10 rows, row 12 gives 12 and row -1 gives
  // -1. The sign test has to come before the cast, which would turn -1 into a huge index.
  return row >= 0 && row < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(row)].slot : row;
}

void CHeadlessView::RefreshQueuePage() {
  Log("View: queue page shows %zu reservations\n", m_linkView.queue_list.size());
}

void CHeadlessView::StartBuild(const std::string& playlist_path) {
  Log("View: index build of %s\n", playlist_path.c_str());
  m_builder.StartBuild(playlist_path);
}

void CHeadlessView::RebuildIndexFiles() {
  Log("View: index build of %s, every file anew\n", CurrentPlaylistPath().c_str());
  m_builder.StartBuild(CurrentPlaylistPath(), false);
}

bool CHeadlessView::DoorbellPlaying() { return m_frame->doorbell().Playing(); }

void CHeadlessView::PlayDoorbell(const std::string& wav_path) { m_frame->doorbell().Play(wav_path); }

void CHeadlessView::ResetLanguageChoices() {
  m_picker.clear();
  m_picker.emplace_back(u"ALL", 0);
  m_pickerSelection = 0;
}

void CHeadlessView::AddLanguageChoice(std::u16string_view name, int data) {
  m_picker.emplace_back(std::u16string(name), data);
}

void CHeadlessView::EmptyRowLists() {
  m_searchResults.lines.clear();
  m_linkView.queue_list.clear();
  m_linkView.favourites_list.clear();
  m_linkView.shared_favourites_list.clear();
  m_linkView.mixer_list.lines.clear();
}

const LineList* CHeadlessView::QueueList() {
  // The caller gets a copy taken now. Later changes to queue_list show only after another call,
  // which overwrites the lines behind a pointer returned earlier.
  m_queueRows.lines = m_linkView.queue_list;
  return &m_queueRows;
}

std::string CHeadlessView::LanguageListName() {
  return m_frame->link() ? U8(m_frame->link()->language_list_name()) : std::string();
}

long long CHeadlessView::ListTotal() { return m_frame->link() ? m_frame->link()->state().list_total : 0; }

void CHeadlessView::SetHighestSongNumber(std::int64_t number) { m_frame->m_highestSongNumber = number; }

void CHeadlessView::RequestQueue() {
  const int sent = m_frame->link() ? m_frame->link()->RequestQueue() : 0;
  Log("View: queue requested (%s)\n", sent ? "sent" : "link down");
}

void CHeadlessView::ShowQueue() {
  m_catalogue.m_activeListState = 0;
  m_catalogue.ActiveListState().m_pageMode = kPageQueue;
  m_titleText = u"Queue";
  m_listPanelVisible = true;
  Log("View: queue page, %zu songs in the catalogue\n", m_catalogue.m_lists.main.size());
}

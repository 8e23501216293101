// The view without a screen: what `cuepad --headless` runs in place of the
// screen's view. It owns the catalogue, the index builder and the link's view
// state as the screen's view does and keeps the same page state (page mode,
// tabs, list panel, picker, title), so the frame, the link and the builds run
// exactly as with a screen; it draws nothing. The page changes it is asked
// for are logged, so a run can be followed in the log.
//
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/index_builder.h"
#include "catalogue/line_list.h"
#include "catalogue/song_catalogue.h"
#include "shell/client_view.h"

class CMainFrame;

class CHeadlessView : public IClientView {
 public:
  explicit CHeadlessView(CMainFrame* frame, bool cjk_keyboard = false);
  ~CHeadlessView() override;

  // IClientView
  bool InitialUpdate() override;
  void Shutdown() override;
  bool RenderReady() override { return m_ready; }
  void FrameRender() override {}
  void SetSelectedLanguage(int index) override { m_catalogue.m_selectedLanguage = index; }
  std::string CurrentPlaylistPath() override { return m_builder.CataloguePath(); }
  LinkViewState& LinkView() override { return m_linkView; }
  CSongCatalogue& Catalogue() override { return m_catalogue; }

  // ILinkHost
  bool ScreenReady() override { return m_ready; }
  bool SettingsPopupOpen() override { return false; }
  int PageMode() override { return m_catalogue.ActiveListState().m_pageMode; }
  bool ListPanelVisible() override { return m_listPanelVisible; }
  void ApplyWindowedStyle() override;
  void EnablePageTabs(bool on) override;
  void ShowHome() override;
  void ArrangePage() override {}
  void UpdatePlayerControls() override {}
  int IndexMode() override { return m_catalogue.m_indexMode; }
  void SetIndexMode(int mode) override { m_catalogue.m_indexMode = mode; }
  // No keyboard without a screen.
  void SetKeyboardMode(int) override {}
  void RefreshMixerPage() override {}
  int MixerTableSlot31(int row) override;
  void RefreshQueuePage() override;
  void RefreshFavouritesPage() override {}
  void ShowSharedFavourites() override {}
  bool CjkKeyboard() override { return m_cjkKeyboard; }
  std::u16string SelectedLanguageCode() override { return {}; }
  void StartBuild(const std::string& playlist_path) override;
  // Every song, whatever language is shown (lists made by hand, without a
  // build, have only the main list).
  const LineList* CatalogueByNumber() override {
    const CCatalogueLists& lists = m_catalogue.m_lists;
    return lists.songs.empty() ? &lists.main : &lists.songs;
  }
  bool DoorbellPlaying() override;
  void PlayDoorbell(const std::string& wav_path) override;

  // ICatalogueHost
  void EnableBrowsing(bool on) override { EnablePageTabs(on); }
  void ResetLanguageChoices() override;
  void AddLanguageChoice(std::u16string_view name, int data) override;
  int LanguageChoiceCount() override { return static_cast<int>(m_picker.size()); }
  void SelectLanguageChoice(int k) override { m_pickerSelection = k; }
  void SetIndexCaption(std::u16string_view caption) override { m_indexTabCaption = caption; }
  void SetTitleText(std::u16string_view text) override { m_titleText = text; }
  void SetListRange(int, int) override {}
  void TurnReadingsOff() override {}
  void RefreshPanel() override {}
  void EmptyRowLists() override;
  const LineList* SearchResultList() override { return &m_searchResults; }
  const LineList* QueueList() override;
  void ClearQueueRefreshFlag() override {}
  std::string LanguageListName() override;
  void RebuildIndexFiles() override;
  long long ListTotal() override;
  void SetHighestSongNumber(std::int64_t number) override;
  void RequestQueue() override;
  void HideWaitWindow() override {}
  void SyncFavouritesLanguage(int) override {}
  void ShowQueue() override;

  bool page_tabs_enabled() const { return m_pageTabsEnabled; }
  const std::vector<std::pair<std::u16string, int>>& picker() const { return m_picker; }
  const std::u16string& title_text() const { return m_titleText; }
  int picker_selection() const { return m_pickerSelection; }
  bool building() const { return m_builder.IsBuilding(); }

 protected:
  // Shared with the screen's view, which draws what these hold.
  CMainFrame* m_frame;
  StringLineList m_searchResults;

 private:
  bool m_cjkKeyboard;
  bool m_ready = false;
  CSongCatalogue m_catalogue;
  LinkViewState m_linkView;
  CIndexBuilder m_builder;
  StringLineList m_queueRows;
  bool m_pageTabsEnabled = false;
  bool m_listPanelVisible = false;
  std::vector<std::pair<std::u16string, int>> m_picker;
  int m_pickerSelection = 0;
  std::u16string m_indexTabCaption;
  std::u16string m_titleText;
};

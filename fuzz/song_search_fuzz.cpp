// Arbitrary keywords through SongListFind on a small catalogue: the search
// must never read outside its list or its slice, must keep to the result cap,
// and the readings index must give exactly what the plain scan gives.
//
// Input: byte 0 chooses the input language (bit 0), the player's conversion
// (bit 1), the page (bits 2-4) and a slice (bit 5); the rest is UTF-16LE: the
// keyword, then after a U+0000 unit an extra record added to the catalogue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/phonetic_tables.h"
#include "catalogue/song_search.h"
#include "catalogue/song_search_index.h"
#include "fuzz/support/fuzz_support.h"

namespace {

constexpr const char* kDataFolder = "/data";

const std::u16string_view kRecords[] = {
    u"000001|中国|A|f.mp3|p|Al|c|i|lang=chi|ZHONG1 GUO2",
    u"000002|中人国 love|A|f.mp3|p|Al|c|i|lang=zht|ㄓㄨㄥ",
    u"000003|사랑해|B|f.mp3|p|Al|c|i|lang=kor",
    u"000004|My Love|B|f.mp3|p|Al|c|i|lang=eng",
    u"000005|女|C|f.mp3|p|Al|c|i|lang=zhs",
    u"000006|'|C|f.mp3|p|Al|c|i",
    u"000007|ㅅㄹ ㄓ|C|f.mp3|p|Al|c|i|lang= ko",
};

const CPhoneticTables& Tables() {
  static const bool data_folder_ready = [] {
    platform::FakeEnv* e = fuzz_support::Env();
    // The log line of every search has nowhere to go: nothing piles up.
    e->SetEnvVar("CUEPAD_DATA_DIR", kDataFolder);
    e->CreateFolder(kDataFolder);
    e->SetReadOnly(kDataFolder, true);
    return true;
  }();
  (void)data_folder_ready;
  return fuzz_support::SmallPhoneticTables();
}

class Panel : public ISongSearchPanel {
 public:
  bool HasScrollBar() override { return true; }
  int ScrollPosition() override { return 0; }
  void SetScrollRange(int range_end) override {
    if (range_end < 0 || static_cast<std::size_t>(range_end) > kMaxSearchResults) __builtin_trap();
  }
  void SetScrollPosition(int) override {}
  void EnableGroupButtons(bool) override {}
  void EndSearch(std::u16string_view) override {}
  StringLineList& SearchResults() override { return results; }
  StringLineList results;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const CPhoneticTables& tables = Tables();
  const std::uint8_t flags = data[0];
  const std::u16string units = fuzz_support::Utf16LeUnits(data + 1, size - 1);
  const std::size_t nul = units.find(u'\0');
  const std::u16string keyword = units.substr(0, nul);
  const std::u16string extra = nul == std::u16string::npos ? std::u16string() : units.substr(nul + 1);

  CSongCatalogue catalogue("/temp");
  CCatalogueLists& lists = catalogue.m_lists;
  for (std::u16string_view r : kRecords) lists.title.ids().push_back(lists.store->Add(r));
  lists.title.ids().push_back(lists.store->Add(extra));
  static const int kModes[8] = {0, 1, 2, 3, 4, 5, 6, 9};
  CListState& browse = catalogue.m_listStates[0];
  browse.m_pageMode = kModes[(flags >> 2) & 7];
  browse.m_list = &lists.title;
  if (flags & 0x20) browse.m_groupText = u"(3)|B|" + std::u16string(1, static_cast<char16_t>(u'0' + flags % 10));

  SongSearchSettings settings;
  settings.tables = &tables;
  settings.input_language = (flags & 1) ? kLangIdChineseTaiwan : kLangIdEnglishUs;
  settings.player_converts = (flags & 2) != 0;
  Panel panel;
  SongListFind(catalogue, panel, settings, keyword, "FRAME");
  const std::vector<std::u16string> direct = panel.results.lines;
  CSongSearchIndex index;
  settings.index = &index;
  catalogue.m_activeListState = 0;
  SongListFind(catalogue, panel, settings, keyword, "FRAME");
  if (panel.results.lines != direct) __builtin_trap();
  if (direct.size() > lists.title.size()) __builtin_trap();
  return 0;
}

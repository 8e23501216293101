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
#include "platform/env.h"
#include "platform/env_fake.h"

namespace {

constexpr const char* kDictPath = "/dict-zi.js";
constexpr const char* kCjstPath = "/cjst.js";
constexpr const char* kDataFolder = "/data";

constexpr char kDict[] =
    "dict[0x4e2d] = \"zh\xC5\x8Dng,zh\xC3\xB2ng\";\n"   // 中
    "dict[0x56fd] = \"gu\xC3\xB3\";\n"                  // 国
    "dict[0x4eba] = \"r\xC3\xA9n\";\n"                  // 人
    "dict[0x5973] = \"n\xC7\x9A\";\n";                  // 女
constexpr char kCjst[] =
    "var p = {\n"
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"
    "n\xC3\xBC:'\xE3\x84\x8B\xE3\x84\xA9',\n"
    "ren:'\xE3\x84\x96\xE3\x84\xA3',\n"
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"
    "};\n"
    "var t = {\n"
    "\"\xC3\xB2\":\"o4\",\n\"\xC3\xB3\":\"o2\",\n\"\xC3\xA9\":\"e2\",\n"
    "\"\xC5\x8D\":\"o1\",\n\"\xC7\x9A\":\"\xC3\xBC" "3\",\n"
    "};\n"
    "var __zhuyinTones = '  \xCB\x8A\xCB\x87\xCB\x8B\xCB\x99';\n";

const std::u16string_view kRecords[] = {
    u"000001|中国|A|f.mp3|p|Al|c|i|lang=chi|ZHONG1 GUO2",
    u"000002|中人国 love|A|f.mp3|p|Al|c|i|lang=zht|ㄓㄨㄥ",
    u"000003|사랑해|B|f.mp3|p|Al|c|i|lang=kor",
    u"000004|My Love|B|f.mp3|p|Al|c|i|lang=eng",
    u"000005|女|C|f.mp3|p|Al|c|i|lang=zhs",
    u"000006|'|C|f.mp3|p|Al|c|i",
    u"000007|ㅅㄹ ㄓ|C|f.mp3|p|Al|c|i|lang= ko",
};

platform::FakeEnv* Env() {
  static platform::FakeEnv* env = [] {
    auto* e = new platform::FakeEnv();
    platform::SetCurrentEnv(e);
    // The log line of every search has nowhere to go: nothing piles up.
    e->SetEnvVar("CUEPAD_DATA_DIR", kDataFolder);
    e->CreateFolder(kDataFolder);
    e->SetReadOnly(kDataFolder, true);
    return e;
  }();
  return env;
}

const CPhoneticTables& Tables() {
  static const CPhoneticTables* tables = [] {
    auto* t = new CPhoneticTables();
    Env()->SetFile(kDictPath, kDict);
    Env()->SetFile(kCjstPath, kCjst);
    if (!LoadPhoneticTables(*t, kDictPath, kCjstPath)) __builtin_trap();
    return t;
  }();
  return *tables;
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
  std::u16string units;
  for (std::size_t i = 1; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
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

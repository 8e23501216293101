/*
 * Looks up interface texts in two constant tables and keeps the current interface language in one
 * file-local variable. Translate and HasTranslation go through TranslateFor with that language,
 * and the composed labels at the end are built from Translate. Results are computed at the call,
 * so a text fetched earlier does not follow a later change of language.
 */
#include "ui/translations.h"

#include <array>

namespace {

// English key, Simplified Chinese, Traditional Chinese; empty: not translated.
constexpr std::array<TranslationRow, 70> kTable{{
    {u"Album", u"专辑", u"專輯"},
    {u"Artist", u"艺术家", u"歌手"},
    {u"Back", u"返回", u"返回"},
    {u"Bottom", u"最下方", u"最下方"},
    {u"Call", u"服务铃", u"服務鈴"},
    {u"Cancel", u"取消", u"取消"},
    {u"Confirm", u"确认", u"確認"},
    {u"Control", u"控制台", u"控制台"},
    {u"Country", u"", u""},
    {u"Create", u"建立列表", u"建立列表"},
    {u"Customer", u"宾客", u"賓客"},
    {u"Delete", u"删除", u"删除"},
    {u"Disc", u"光盘", u"CD"},
    {u"Down", u"往下", u"往下"},
    {u"Effect", u"音效", u"音效"},
    {u"Eject", u"弹出", u"彈出"},
    {u"English", u"English", u"English"},
    {u"Exit", u"退出", u"離開"},
    {u"Favorite", u"最爱", u"最愛"},
    {u"Home", u"主页", u"首頁"},
    {u"Index", u"索引", u"索引"},
    {u"Language", u"语言", u"語言"},
    {u"Left", u"左声道", u"左聲道"},
    {u"Load", u"加载", u"加載"},
    {u"Master volume", u"主音量", u"主音量"},
    {u"Mic 1", u"麦克风1", u"麥克風1"},
    {u"Mic 2", u"麦克风2", u"麥克風2"},
    {u"Mic 3", u"麦克风3", u"麥克風3"},
    {u"Mixer", u"混音器", u"混音器"},
    {u"Music", u"", u""},
    {u"Next", u"下一首", u"下一首"},
    {u"O.k.", u"O.k.", u"O.k."},
    {u"Page down", u"下一页", u"下一頁"},
    {u"PgDn", u"下一页", u"下一頁"},
    {u"Page up", u"上一页", u"上一頁"},
    {u"PgUp", u"上一页", u"上一頁"},
    {u"Password", u"密码", u"密碼"},
    {u"Pause", u"暂停", u"暫停"},
    {u"Pitch", u"音高", u"音調"},
    {u"Play", u"播放", u"播放"},
    {u"Prev", u"上一首", u"上一首"},
    {u"Previous", u"上一首", u"上一首"},
    {u"Queue", u"已选歌曲", u"已選歌曲"},
    {u"Record", u"", u""},
    {u"Refresh", u"刷新", u"重新整理"},
    {u"Region", u"地区", u"地區"},
    {u"Reserve", u"预约", u"預約"},
    {u"Reset", u"重设", u"重設"},
    {u"Restart", u"重放", u"重放"},
    {u"Reverb", u"功放", u"音效"},
    {u"Right", u"右声道", u"右聲道"},
    {u"Save", u"保存", u"儲存"},
    {u"Search", u"搜索", u"搜索"},
    {u"Setting", u"设置", u"設定"},
    {u"Simplified Chinese", u"简体中文", u"簡體中文"},
    {u"Singer", u"歌手", u"歌手"},
    {u"Songs", u"歌曲", u"歌曲"},
    {u"Stereo", u"立体声", u"立體聲"},
    {u"Stop", u"切歌", u"切歌"},
    {u"T1", u"声道1", u"聲道1"},
    {u"T2", u"声道2", u"聲道2"},
    {u"Tempo", u"节奏", u"節奏"},
    {u"Title", u"曲目", u"歌名"},
    {u"Top", u"最上方", u"最上方"},
    {u"Traditional Chinese", u"n/a", u"繁體中文"},
    {u"Up", u"往上", u"往上"},
    {u"Vocal", u"原/伴唱", u"原/伴唱"},
    {u"Volume Control", u"音量控制", u"音量控制"},
    {u"LANG", u"语言", u"語言"},
    {u"Prog", u"预约", u"預約"},
}};

// The wait window's texts (while the player is looked for, the catalogue is
// fetched or sorted, the update service asked), and the guest's message line
// (a reservation made, a search that found nothing), looked up after the
// table above.
constexpr std::array<TranslationRow, 8> kWaitTable{{
    {u"Downloading songs", u"正在下载歌曲", u"正在下載歌曲"},
    {u"Receiving songs", u"正在接收歌曲", u"正在接收歌曲"},
    {u"Sorting songs", u"正在整理歌曲", u"正在整理歌曲"},
    {u"Looking for the player at", u"正在寻找播放主机", u"正在尋找播放主機"},
    {u"last try", u"上次尝试", u"上次嘗試"},
    {u"Checking for updates", u"正在检查更新", u"正在檢查更新"},
    {u"Reserved:", u"已预约：", u"已預約："},
    {u"No songs found", u"没有找到歌曲", u"沒有找到歌曲"},
}};

// Indexed by language number, so the order must match the kLanguage constants: 0 English, 1
// Simplified, 2 Traditional.
constexpr std::u16string_view kFaces[kLanguageCount] = {u"Arial", u"Noto Sans CJK SC Regular",
                                                        u"Noto Sans CJK TC Regular"};

// SetInterfaceLanguageIndex is the one place that writes this, and its range check keeps the value
// a valid language index.
int g_language = kLanguageEnglish;

// Folds a to z and leaves other characters alone, so accented, full-width and Chinese characters
// must match exactly.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  // Besides being a quick rejection, this keeps b[i] in range in the loop, which is bounded by a's
  // length.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const TranslationRow> TranslationTable() { return kTable; }
std::span<const TranslationRow> WaitWindowTable() { return kWaitTable; }

// A linear search over both tables. It ends at the first matching row even if that row's text is
// empty, so a later row with the same key would never be reached.
std::u16string TranslateFor(std::u16string_view key, int language) {
  if (key.empty()) return {};
  for (std::span<const TranslationRow> table : {TranslationTable(), WaitWindowTable()}) {
    for (const TranslationRow& row : table) {
      if (!EqualsIgnoringAsciiCase(row.key, key)) continue;
      // English and unknown languages select the empty view, which the next statement turns into
      // the key.
      std::u16string_view text = language == kLanguageSimplifiedChinese    ? row.simplified
                                 : language == kLanguageTraditionalChinese ? row.traditional
                                                                           : std::u16string_view{};
      // The fallback is the caller's key, not the row's, so its spelling survives: "album" in
      // English gives "album", although the row says "Album". "Country" has empty texts and comes
      // back unchanged in all three languages.
      return std::u16string(text.empty() ? key : text);
    }
  }
  return std::u16string(key);
}

std::u16string Translate(std::u16string_view key) { return TranslateFor(key, g_language); }

// An exact, case-sensitive comparison with the key. "O.k." has a row but its texts equal the key,
// so the result is false; "o.k." in Chinese gives "O.k." and therefore true.
bool HasTranslation(std::u16string_view key) { return Translate(key) != key; }

int InterfaceLanguage() { return g_language; }

void SetInterfaceLanguageIndex(int language) {
  // An index such as -1 or 3 leaves the current language as it was.
  if (language >= 0 && language < kLanguageCount) g_language = language;
}

bool IsChineseLanguage(int language) {
  return language == kLanguageSimplifiedChinese || language == kLanguageTraditionalChinese;
}

std::u16string_view LanguageFace(int language) {
  // The range check comes before the array access, so any int may be passed.
  return language >= 0 && language < kLanguageCount ? kFaces[language] : kFaces[kLanguageEnglish];
}

std::u16string_view InterfaceFace() { return LanguageFace(g_language); }

std::u16string SettingsPopupTitle() {
  // Simplified Chinese gives u"控制台" + u"设置" without a space. English takes the second path, as
  // "Control" translates to itself there.
  if (HasTranslation(u"Control")) return Translate(u"Control") + Translate(u"Setting");
  return u"Control" + std::u16string(u" ") + Translate(u"Setting");
}

// In Simplified Chinese, "Pitch" becomes u"音高 (0)".
std::u16string LabelWithZero(std::u16string_view key) { return Translate(key) + u" (0)"; }

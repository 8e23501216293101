/*
 * Cuts pinyin letters into syllables by finding the cheapest cut of each run of small letters.
 * SplitPinyinSyllables copies other characters through and hands each run to SplitRun, which works
 * from the run's end to its start, asks PieceCost what each candidate piece costs, and then walks
 * the cheapest cut forwards. Nothing is kept between calls, so the text is cut afresh each time
 * and an earlier cut can move as letters are added: "fang" is one piece, but "fangu" becomes
 * "fan'gu".
 */
#include "features/keyboard/pinyin_syllables.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// Every syllable of standard pinyin, ü written v (lv, nve); lue and nue as
// the input methods also take them.
constexpr std::u16string_view kSyllables[] = {
    u"a",      u"ai",    u"an",    u"ang",   u"ao",    u"ba",     u"bai",   u"ban",   u"bang",  u"bao",    u"bei",
    u"ben",    u"beng",  u"bi",    u"bian",  u"biao",  u"bie",    u"bin",   u"bing",  u"bo",    u"bu",     u"ca",
    u"cai",    u"can",   u"cang",  u"cao",   u"ce",    u"cen",    u"ceng",  u"cha",   u"chai",  u"chan",   u"chang",
    u"chao",   u"che",   u"chen",  u"cheng", u"chi",   u"chong",  u"chou",  u"chu",   u"chua",  u"chuai",  u"chuan",
    u"chuang", u"chui",  u"chun",  u"chuo",  u"ci",    u"cong",   u"cou",   u"cu",    u"cuan",  u"cui",    u"cun",
    u"cuo",    u"da",    u"dai",   u"dan",   u"dang",  u"dao",    u"de",    u"dei",   u"den",   u"deng",   u"di",
    u"dia",    u"dian",  u"diao",  u"die",   u"ding",  u"diu",    u"dong",  u"dou",   u"du",    u"duan",   u"dui",
    u"dun",    u"duo",   u"e",     u"ei",    u"en",    u"eng",    u"er",    u"fa",    u"fan",   u"fang",   u"fei",
    u"fen",    u"feng",  u"fo",    u"fou",   u"fu",    u"ga",     u"gai",   u"gan",   u"gang",  u"gao",    u"ge",
    u"gei",    u"gen",   u"geng",  u"gong",  u"gou",   u"gu",     u"gua",   u"guai",  u"guan",  u"guang",  u"gui",
    u"gun",    u"guo",   u"ha",    u"hai",   u"han",   u"hang",   u"hao",   u"he",    u"hei",   u"hen",    u"heng",
    u"hong",   u"hou",   u"hu",    u"hua",   u"huai",  u"huan",   u"huang", u"hui",   u"hun",   u"huo",    u"ji",
    u"jia",    u"jian",  u"jiang", u"jiao",  u"jie",   u"jin",    u"jing",  u"jiong", u"jiu",   u"ju",     u"juan",
    u"jue",    u"jun",   u"ka",    u"kai",   u"kan",   u"kang",   u"kao",   u"ke",    u"kei",   u"ken",    u"keng",
    u"kong",   u"kou",   u"ku",    u"kua",   u"kuai",  u"kuan",   u"kuang", u"kui",   u"kun",   u"kuo",    u"la",
    u"lai",    u"lan",   u"lang",  u"lao",   u"le",    u"lei",    u"leng",  u"li",    u"lia",   u"lian",   u"liang",
    u"liao",   u"lie",   u"lin",   u"ling",  u"liu",   u"lo",     u"long",  u"lou",   u"lu",    u"luan",   u"lue",
    u"lun",    u"luo",   u"lv",    u"lve",   u"ma",    u"mai",    u"man",   u"mang",  u"mao",   u"me",     u"mei",
    u"men",    u"meng",  u"mi",    u"mian",  u"miao",  u"mie",    u"min",   u"ming",  u"miu",   u"mo",     u"mou",
    u"mu",     u"na",    u"nai",   u"nan",   u"nang",  u"nao",    u"ne",    u"nei",   u"nen",   u"neng",   u"ni",
    u"nian",   u"niang", u"niao",  u"nie",   u"nin",   u"ning",   u"niu",   u"nong",  u"nou",   u"nu",     u"nuan",
    u"nue",    u"nuo",   u"nv",    u"nve",   u"o",     u"ou",     u"pa",    u"pai",   u"pan",   u"pang",   u"pao",
    u"pei",    u"pen",   u"peng",  u"pi",    u"pian",  u"piao",   u"pie",   u"pin",   u"ping",  u"po",     u"pou",
    u"pu",     u"qi",    u"qia",   u"qian",  u"qiang", u"qiao",   u"qie",   u"qin",   u"qing",  u"qiong",  u"qiu",
    u"qu",     u"quan",  u"que",   u"qun",   u"ran",   u"rang",   u"rao",   u"re",    u"ren",   u"reng",   u"ri",
    u"rong",   u"rou",   u"ru",    u"rua",   u"ruan",  u"rui",    u"run",   u"ruo",   u"sa",    u"sai",    u"san",
    u"sang",   u"sao",   u"se",    u"sen",   u"seng",  u"sha",    u"shai",  u"shan",  u"shang", u"shao",   u"she",
    u"shei",   u"shen",  u"sheng", u"shi",   u"shou",  u"shu",    u"shua",  u"shuai", u"shuan", u"shuang", u"shui",
    u"shun",   u"shuo",  u"si",    u"song",  u"sou",   u"su",     u"suan",  u"sui",   u"sun",   u"suo",    u"ta",
    u"tai",    u"tan",   u"tang",  u"tao",   u"te",    u"tei",    u"teng",  u"ti",    u"tian",  u"tiao",   u"tie",
    u"ting",   u"tong",  u"tou",   u"tu",    u"tuan",  u"tui",    u"tun",   u"tuo",   u"wa",    u"wai",    u"wan",
    u"wang",   u"wei",   u"wen",   u"weng",  u"wo",    u"wu",     u"xi",    u"xia",   u"xian",  u"xiang",  u"xiao",
    u"xie",    u"xin",   u"xing",  u"xiong", u"xiu",   u"xu",     u"xuan",  u"xue",   u"xun",   u"ya",     u"yan",
    u"yang",   u"yao",   u"ye",    u"yi",    u"yin",   u"ying",   u"yo",    u"yong",  u"you",   u"yu",     u"yuan",
    u"yue",    u"yun",   u"za",    u"zai",   u"zan",   u"zang",   u"zao",   u"ze",    u"zei",   u"zen",    u"zeng",
    u"zha",    u"zhai",  u"zhan",  u"zhang", u"zhao",  u"zhe",    u"zhei",  u"zhen",  u"zheng", u"zhi",    u"zhong",
    u"zhou",   u"zhu",   u"zhua",  u"zhuai", u"zhuan", u"zhuang", u"zhui",  u"zhun",  u"zhuo",  u"zi",     u"zong",
    u"zou",    u"zu",    u"zuan",  u"zui",   u"zun",   u"zuo",
};
// Bounds the pieces SplitRun tries, so it must not be less than the longest entry of kSyllables; a
// longer entry would never be matched.
constexpr std::size_t kLongestSyllable = 6;  // chuang, shuang, zhuang

constexpr std::u16string_view kInitials[] = {u"zh", u"ch", u"sh"};
// With a, e and o, which are syllables in themselves, this leaves i, u and v as the letters that
// fit nothing and cost 2 in PieceCost.
constexpr std::u16string_view kInitialLetters = u"bpmfdtnlgkhjqxrzcsyw";

bool IsSyllable(std::u16string_view s) {
  return std::find(std::begin(kSyllables), std::end(kSyllables), s) != std::end(kSyllables);
}

// An s longer than a syllable cannot match it, as substr then gives just the shorter syllable.
bool StartsSyllable(std::u16string_view s) {
  return std::any_of(std::begin(kSyllables), std::end(kSyllables),
                     [s](std::u16string_view syllable) { return syllable.substr(0, s.size()) == s; });
}

bool IsInitial(std::u16string_view s) {
  if (s.size() == 1) return kInitialLetters.find(s[0]) != std::u16string_view::npos;
  return std::find(std::begin(kInitials), std::end(kInitials), s) != std::end(kInitials);
}

// The cost of s as one piece; 0 when it cannot be one. at_end: nothing
// follows it (a syllable still being typed may stand there).
int PieceCost(std::u16string_view s, bool at_end) {
  if (IsSyllable(s) || IsInitial(s)) return 1;
  // The end is that of the run, so a typed apostrophe counts as one too: in "zhon'g" the piece
  // "zhon" stays whole.
  if (at_end && StartsSyllable(s)) return 1;
  // The 2 makes a stranded letter dearer than a real piece, and since a single letter never costs
  // 0, every run has some cut.
  if (s.size() == 1) return 2;  // a letter that fits nothing stands alone
  return 0;
}

// One run of letters without apostrophes, cut with the fewest pieces (the
// longer earlier piece on a tie), the pieces joined by apostrophes.
void SplitRun(std::u16string_view run, std::u16string& out) {
  const std::size_t n = run.size();
  // cost[i] is the cheapest cut of the letters from i to the end, and next[i] is where its first
  // piece ends; INT_MAX means no cut found yet.
  std::vector<int> cost(n + 1, INT_MAX);
  std::vector<std::size_t> next(n + 1, n);
  cost[n] = 0;
  // Running from the end makes cost[i + len] final before it is needed. For "fangu", "u" costs 2
  // and "gu" costs 1, so starting with "fang" comes to 3 and with "fan" to 2.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t len = std::min(kLongestSyllable, n - i); len >= 1; --len) {
      const int c = PieceCost(run.substr(i, len), i + len == n);
      // Passing over INT_MAX also keeps the sum below from overflowing.
      if (c == 0 || cost[i + len] == INT_MAX) continue;
      // Lengths are tried from long to short, so the strict < keeps the longer piece on a tie: for
      // "fangan", "fang" and "fan" both come to 2 and "fang" stays.
      if (c + cost[i + len] < cost[i]) {
        cost[i] = c + cost[i + len];
        next[i] = i + len;
      }
    }
  }
  // next[i] lies beyond i for every position of the run, so the walk moves on each time and ends
  // at n.
  for (std::size_t i = 0; i < n; i = next[i]) {
    if (i > 0) out.push_back(u'\'');
    out.append(run.substr(i, next[i] - i));
  }
}

bool IsLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

}  // namespace

// A typed apostrophe parts two runs that are cut separately: "xian" stays one syllable, while
// "xi'an" keeps its cut.
std::u16string SplitPinyinSyllables(std::u16string_view letters) {
  std::u16string out;
  std::size_t i = 0;
  while (i < letters.size()) {
    if (!IsLetter(letters[i])) {
      out.push_back(letters[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < letters.size() && IsLetter(letters[end])) ++end;
    SplitRun(letters.substr(i, end - i), out);
    i = end;
  }
  return out;
}

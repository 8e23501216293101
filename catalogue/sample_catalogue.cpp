/*
 * Makes a synthetic playlist from fixed word lists and one seeded generator. SampleCatalogueLines
 * weighs the languages, builds a pool of artists with albums for each language in use, then draws
 * the songs, shuffles them and may group them into sections; SampleCatalogueBytes encodes those
 * lines and WriteSampleCatalogue stores them. The helpers that draw share one generator by
 * reference, so the number and order of draws are part of the output. Adding a word, reordering a
 * list or inserting a draw changes the files that a seed gives.
 */
#include "catalogue/sample_catalogue.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "catalogue/playlist.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

using Words = std::span<const std::u16string_view>;

// --- word lists -------------------------------------------------------------

constexpr std::u16string_view kEnglishWords[] = {
    u"Love",   u"Heart",    u"Night", u"Dream",  u"Fire",    u"Rain",    u"Summer",  u"Blue",     u"Baby",
    u"Golden", u"River",    u"Road",  u"Home",   u"Angel",   u"Shadow",  u"Dance",   u"Forever",  u"Moon",
    u"Stars",  u"Tonight",  u"Wild",  u"Sweet",  u"Little",  u"Crazy",   u"Lonely",  u"Broken",   u"Window",
    u"Ocean",  u"Midnight", u"Song",  u"Island", u"Memory",  u"Highway", u"Thunder", u"Paradise", u"Yesterday",
    u"Light",  u"Rose",     u"Wind",  u"City",   u"Dreamer", u"Time",
};
constexpr std::u16string_view kEnglishFirst[] = {
    u"John",  u"Mary", u"Billy", u"Nancy",  u"Frank",  u"Diana", u"Elton",  u"Patsy", u"Kenny",
    u"Dolly", u"Ray",  u"Tina",  u"Stevie", u"Carole", u"Bruce", u"Aretha", u"Neil",  u"Janis",
};
constexpr std::u16string_view kEnglishLast[] = {
    u"Parker", u"Stone",  u"Miller", u"Brooks", u"Hayes", u"Carter", u"Wells",  u"Fisher",
    u"Grant",  u"Hudson", u"Lane",   u"Morgan", u"Reed",  u"Shaw",   u"Turner", u"Young",
};
constexpr std::u16string_view kBandWords[] = {
    u"The Rovers",      u"Blue Harbour", u"Night Owls",     u"Silver Lining", u"The Wanderers",
    u"Electric Dreams", u"Red Canyon",   u"The Lighthouse", u"Velvet Road",   u"Northern Lights",
};

// Common simplified hanzi, and their traditional forms for zht.
constexpr std::u16string_view kHanziSimplified =
    u"爱心梦月夜雨风花雪情你我他的天海星光人生歌唱春秋远方家回忘记想念泪笑红白青山水城路走等待永"
    u"一美丽时间老朋友甜蜜今明年少女孩男故乡东西南北火云飞鸟别离相思恋温柔快乐伤";
constexpr std::u16string_view kHanziTraditional =
    u"愛心夢月夜雨風花雪情你我他的天海星光人生歌唱春秋遠方家回忘記想念淚笑紅白青山水城路走等待永"
    u"一美麗時間老朋友甜蜜今明年少女孩男故鄉東西南北火雲飛鳥別離相思戀溫柔快樂傷";
// PickUnit draws from this one UTF-16 unit at a time, so each family name must be a single unit; a
// two-character name would be split.
constexpr std::u16string_view kChineseFamily = u"王李张刘陈杨黄赵周吴徐孙朱马胡郭林何高罗";
constexpr std::u16string_view kChineseFamilyTraditional = u"王李張劉陳楊黃趙周吳徐孫朱馬胡郭林何高羅";

constexpr std::u16string_view kKoreanWords[] = {
    u"사랑", u"그대",   u"하늘",   u"바다", u"별빛",   u"눈물",   u"이별", u"추억", u"마음", u"꿈",
    u"노래", u"밤",     u"비",     u"바람", u"봄날",   u"여름",   u"가을", u"겨울", u"안녕", u"행복",
    u"미소", u"기다림", u"그리움", u"시간", u"영원히", u"첫사랑", u"우리", u"너",   u"나",   u"당신",
};
constexpr std::u16string_view kKoreanFamily[] = {
    u"김", u"이", u"박", u"최", u"정", u"강", u"조", u"윤", u"장", u"임", u"한", u"오",
};

constexpr std::u16string_view kJapaneseWords[] = {
    u"桜",       u"夢",         u"恋",         u"涙",         u"空",       u"星",     u"君",     u"僕",
    u"心",       u"花火",       u"さくら",     u"ありがとう", u"さよなら", u"こころ", u"ひかり", u"なみだ",
    u"キラキラ", u"メロディー", u"ラブソング", u"トキメキ",   u"東京",     u"夜空",   u"未来",   u"永遠",
    u"約束",     u"青春",       u"風",         u"雨",         u"海",       u"の",     u"に",     u"と",
};
constexpr std::u16string_view kJapaneseFamily[] = {
    u"佐藤", u"鈴木", u"高橋", u"田中", u"渡辺", u"伊藤", u"山本", u"中村", u"小林", u"加藤",
};
constexpr std::u16string_view kJapaneseGiven[] = {
    u"美咲", u"翔太", u"さくら", u"健一", u"ゆい", u"陽菜", u"大輔", u"あゆみ", u"ケン", u"リナ",
};

// The words and names of the Latin-script languages must stay within code page 1252, since ANSI
// files are generated from them.
constexpr std::u16string_view kFrenchWords[] = {
    u"Amour", u"Été",      u"Mélodie", u"Lumière", u"Château", u"Noël",   u"Garçon",   u"Fenêtre",
    u"Rêve",  u"Éternité", u"Cœur",    u"Étoile",  u"Soleil",  u"Paris",  u"Toujours", u"Chérie",
    u"Mon",   u"Ma",       u"Nuit",    u"Déjà",    u"Où",      u"Là-bas",
};
constexpr std::u16string_view kFrenchNames[] = {
    u"Édith Moreau", u"Jacques Lefèvre", u"Céline Dubois", u"François Girard",
    u"Hélène Faure", u"Gérard Bézier",   u"Zoé Mercier",   u"Loïc Durand",
};
constexpr std::u16string_view kSpanishWords[] = {
    u"Corazón", u"Canción", u"Niña",   u"Mañana", u"Sueño", u"Días", u"Pequeño", u"Alegría", u"Amor",
    u"Vida",    u"Noche",   u"Bésame", u"Así",    u"Mi",    u"Tú",   u"Señor",   u"Luna",    u"Pasión",
};
constexpr std::u16string_view kSpanishNames[] = {
    u"José Núñez", u"María Peña", u"Raúl Ibáñez", u"Inés Muñoz", u"Andrés Gómez", u"Lucía Ortíz", u"Íñigo Sáenz",
};
constexpr std::u16string_view kGermanWords[] = {
    u"Über",  u"Straße", u"Schön",  u"Mädchen", u"Grüße", u"Träume",  u"Liebe",
    u"Nacht", u"Herz",   u"Sommer", u"Für",     u"Dich",  u"Märchen", u"Blümchen",
};
constexpr std::u16string_view kGermanNames[] = {
    u"Jürgen Müller", u"Käthe Schäfer", u"Günther Weiß", u"Anneliese Böhm", u"Sören Krüger",
};
constexpr std::u16string_view kItalianWords[] = {
    u"Amore", u"Perché", u"Città",  u"Felicità", u"Sarà", u"Cuore",
    u"Notte", u"Bella",  u"Volare", u"Così",     u"Più",  u"Sole",
};
constexpr std::u16string_view kItalianNames[] = {
    u"Niccolò Rossi",
    u"Lucrezia Bianchi",
    u"Mattia Galli",
    u"Giulia Ricci",
};
constexpr std::u16string_view kPortugueseWords[] = {
    u"Saudade", u"Coração", u"Canção", u"Não", u"Mãe", u"Solidão", u"Você", u"Avó", u"Paixão", u"Lágrimas", u"Mar",
};
constexpr std::u16string_view kPortugueseNames[] = {
    u"João Conceição",
    u"Inês Magalhães",
    u"Sebastião Araújo",
    u"Conceição Brandão",
};

constexpr std::u16string_view kMemos[] = {
    u"(Live)", u"(Remix)", u"(Duet)", u"(MR)", u"(Live) (2009)", u"(Acoustic)", u"V(Original)",
};
// No genre may contain '-' or '|': info is joined as track-genre-year and split at '-' again, and
// '|' separates the fields of a line.
constexpr std::u16string_view kGenres[] = {
    u"Pop", u"Rock", u"Ballad", u"Trot", u"Jazz", u"Folk", u"Dance", u"R&B", u"Country", u"Enka",
};
constexpr std::u16string_view kExtensions[] = {u".mp3", u".mp4", u".mkv", u".wma", u".avi"};
constexpr std::u16string_view kAlbumExtras[] = {
    u"Greatest Hits", u"Best of", u"Live Collection", u"Vol. 2", u"Unplugged",
};

// --- languages ----------------------------------------------------------------

enum class Script { kLatin, kChinese, kChineseTraditional, kKorean, kJapanese };

struct Language {
  std::u16string_view code;
  std::u16string_view alias;  // written instead of code now and then ("zho", "fre")
  // Relative share of the songs. The weights add up to 100, so they read as percentages while all
  // languages are in use; with only the Latin ones the sum is 61 and English gets 40 of 61.
  unsigned weight;
  Script script;
  Words words;
  Words names;  // Latin: full names of solo artists
};

// English must stay at index 0: SampleCatalogueLines lets records of index 0 go without lang= and
// puts them before the first section line.
constexpr Language kLanguages[] = {
    {u"eng", u"", 40, Script::kLatin, kEnglishWords, {}},
    {u"chi", u"zho", 10, Script::kChinese, {}, {}},
    {u"zht", u"", 7, Script::kChineseTraditional, {}, {}},
    {u"kor", u"", 12, Script::kKorean, kKoreanWords, {}},
    {u"jpn", u"", 10, Script::kJapanese, kJapaneseWords, {}},
    {u"fra", u"fre", 6, Script::kLatin, kFrenchWords, kFrenchNames},
    {u"spa", u"", 6, Script::kLatin, kSpanishWords, kSpanishNames},
    {u"deu", u"ger", 4, Script::kLatin, kGermanWords, kGermanNames},
    {u"ita", u"", 3, Script::kLatin, kItalianWords, kItalianNames},
    {u"por", u"", 2, Script::kLatin, kPortugueseWords, kPortugueseNames},
};
constexpr std::size_t kLanguageCount = std::size(kLanguages);

std::u16string Number(std::uint64_t n) { return platform::Utf8ToUtf16(std::to_string(n)); }

// Pads with zeros on the left; a number that already has kSongNumberDigits digits or more is
// returned whole, never cut.
std::u16string Padded(std::uint64_t n) {
  std::u16string digits = Number(n);
  if (digits.size() < kSongNumberDigits) digits.insert(0, kSongNumberDigits - digits.size(), u'0');
  return digits;
}

// Joins pieces with one allocation.
std::u16string Cat(std::initializer_list<std::u16string_view> parts) {
  std::size_t size = 0;
  for (std::u16string_view p : parts) size += p.size();
  std::u16string out;
  out.reserve(size);
  for (std::u16string_view p : parts) out.append(p);
  return out;
}

// The list must not be empty: Below(0) returns 0, and items[0] would then be read past the end.
// Title and ArtistName therefore take other branches for languages whose words or names are empty.
template <typename T>
const T& Pick(SplitMix64& rng, std::span<const T> items) {
  return items[rng.Below(items.size())];
}
template <typename T, std::size_t N>
const T& Pick(SplitMix64& rng, const T (&items)[N]) {
  return items[rng.Below(N)];
}

char16_t PickUnit(SplitMix64& rng, std::u16string_view units) { return units[rng.Below(units.size())]; }

std::u16string Hanzi(SplitMix64& rng, bool traditional, std::size_t count) {
  std::u16string_view pool = traditional ? kHanziTraditional : kHanziSimplified;
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(PickUnit(rng, pool));
  return out;
}

// Any Hangul syllable, so that every initial consonant turns up.
char16_t HangulSyllable(SplitMix64& rng) {
  constexpr unsigned kFirst = 0xAC00, kCount = 11172;
  return static_cast<char16_t>(kFirst + rng.Below(kCount));
}

// Joins min_words to max_words words, both ends included, repeats allowed: for 1 and 4 the count
// is 1 + Below(4), thus 1 to 4. max_words must be at least min_words, since the subtraction is
// unsigned.
std::u16string Phrase(SplitMix64& rng, Words words, std::size_t min_words, std::size_t max_words,
                      std::u16string_view gap) {
  std::size_t n = min_words + rng.Below(max_words - min_words + 1);
  std::u16string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += gap;
    out += Pick(rng, words);
  }
  return out;
}

std::u16string Title(SplitMix64& rng, const Language& lang) {
  switch (lang.script) {
    case Script::kLatin:
      return Phrase(rng, lang.words, 1, 4, u" ");
    case Script::kChinese:
      return Hanzi(rng, false, 2 + rng.Below(5));
    case Script::kChineseTraditional:
      return Hanzi(rng, true, 2 + rng.Below(5));
    case Script::kKorean: {
      // One to three listed words, and in 30 percent of titles a further block of two to four
      // random syllables.
      std::u16string title = Phrase(rng, lang.words, 1, 3, u" ");
      if (rng.Percent(30)) {
        title += u' ';
        for (int i = 0, n = 2 + static_cast<int>(rng.Below(3)); i < n; ++i) title.push_back(HangulSyllable(rng));
      }
      return title;
    }
    case Script::kJapanese:
      return Phrase(rng, lang.words, 1, 4, u"");
  }
  return u"Song";
}

std::u16string ArtistName(SplitMix64& rng, const Language& lang) {
  switch (lang.script) {
    case Script::kLatin:
      // Among the Latin-script languages only English has no list of full names, so its names are
      // put together here: a band in a quarter of the cases, else first and last name.
      if (lang.names.empty()) {
        if (rng.Percent(25)) return std::u16string(Pick(rng, kBandWords));
        return Cat({Pick(rng, kEnglishFirst), u" ", Pick(rng, kEnglishLast)});
      }
      return std::u16string(Pick(rng, lang.names));
    case Script::kChinese:
      // The braces matter: a braced list is evaluated left to right, so the family name is drawn
      // before the given name on every compiler. The temporary strings live until Cat has copied
      // them.
      return Cat({std::u16string(1, PickUnit(rng, kChineseFamily)), Hanzi(rng, false, 1 + rng.Below(2))});
    case Script::kChineseTraditional:
      return Cat({std::u16string(1, PickUnit(rng, kChineseFamilyTraditional)), Hanzi(rng, true, 1 + rng.Below(2))});
    case Script::kKorean: {
      std::u16string name(Pick(rng, kKoreanFamily));
      name.push_back(HangulSyllable(rng));
      name.push_back(HangulSyllable(rng));
      return name;
    }
    case Script::kJapanese:
      return Cat({Pick(rng, kJapaneseFamily), Pick(rng, kJapaneseGiven)});
  }
  return u"Artist";
}

struct Artist {
  std::u16string name;
  std::vector<std::u16string> albums;
};

// Reads artist.name, so the name must be final first; an artist "<3>Billy Reed" can thus get an
// album "Best of <3>Billy Reed".
std::u16string AlbumName(SplitMix64& rng, const Language& lang, const Artist& artist) {
  if (rng.Percent(15)) return Cat({Pick(rng, kAlbumExtras), u" ", artist.name});
  return Title(rng, lang);
}

std::vector<Artist> MakeArtists(SplitMix64& rng, const Language& lang, std::size_t count) {
  std::vector<Artist> artists(count);
  for (Artist& artist : artists) {
    artist.name = ArtistName(rng, lang);
    if (rng.Percent(2)) artist.name = Cat({u"<", Number(1 + rng.Below(9)), u">", artist.name});
    // At least one album, because the song loop indexes albums without checking for an empty list.
    std::size_t albums = 1 + rng.Below(4);
    for (std::size_t i = 0; i < albums; ++i) artist.albums.push_back(AlbumName(rng, lang, artist));
  }
  return artists;
}

// ASCII letters and digits, plus U+00C0 to U+00FF without the multiplication and division signs in
// that range. Other letters are dropped, so "Cœur" becomes "Cur" in a file name.
bool IsLatinLetterOrDigit(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// A file name from the title's Latin letters where it has some, else from the
// song number.
std::u16string FileName(SplitMix64& rng, std::u16string_view title, std::uint64_t number) {
  // Digits of a sort prefix count as well: "<12>Blue Rain" gives "12BlueRain", and a hanzi title
  // with that prefix gives "12" rather than the song number.
  std::u16string base;
  for (char16_t c : title) {
    if (IsLatinLetterOrDigit(c)) base.push_back(c);
    if (base.size() >= 16) break;
  }
  if (base.empty()) base = Cat({u"S", Padded(number)});
  base += Pick(rng, kExtensions);
  if (rng.Percent(30)) base += Cat({u";", Number(1 + rng.Below(9))});
  return base;
}

struct Song {
  std::uint64_t number;
  // Index into kLanguages, kept beside the finished line because the grouping into sections sorts
  // by it.
  std::size_t language;
  std::u16string line;
};

}  // namespace

// The options steer the draws, not just the layout: ANSI drops languages, and the sections flag
// changes how often the own_lang test draws. One seed can therefore give different songs under
// different settings, while its UTF-8 and UTF-16 files hold the same lines.
std::vector<std::u16string> SampleCatalogueLines(const SampleCatalogueOptions& options) {
  SplitMix64 rng(options.seed);
  const bool ansi = options.encoding == SampleEncoding::kAnsi;

  // Languages in use and their weights. Code page 1252 holds the Latin ones.
  std::array<unsigned, kLanguageCount> weights{};
  unsigned total_weight = 0;
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    // Weight 0 takes a language out: no artist pool is built for it, and the selection loop below
    // steps over it because w >= 0 always holds.
    weights[i] = (ansi && kLanguages[i].script != Script::kLatin) ? 0 : kLanguages[i].weight;
    total_weight += weights[i];
  }

  // About eight songs per artist, so grouping by artist and album means something.
  std::array<std::vector<Artist>, kLanguageCount> artists;
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (weights[i] == 0) continue;
    // Rounded down: 1000 songs at weight 40 of 100 give 400 expected songs and 50 artists, weight
    // 2 gives 20 songs and 2 artists. The minimum of 2 below keeps the pool of a language in use
    // from being empty in a small catalogue.
    std::size_t expected = options.songs * weights[i] / total_weight;
    artists[i] = MakeArtists(rng, kLanguages[i], std::max<std::size_t>(2, expected / 8));
  }

  std::vector<Song> songs;
  songs.reserve(options.songs);
  std::uint64_t number = 0;
  for (std::size_t s = 0; s < options.songs; ++s) {
    // Steps of 1 to 3 leave gaps but keep the numbers unique.
    number += 1 + rng.Below(3);
    // Walking the weights turns w into a language. With all in use, w = 53 loses 40 for eng and 10
    // for chi; the remaining 3 is below 7, so zht is chosen. As w starts below the sum of the
    // weights, the walk ends inside the array.
    std::uint64_t w = rng.Below(total_weight);
    std::size_t li = 0;
    while (w >= weights[li]) w -= weights[li++];
    const Language& lang = kLanguages[li];
    // The minimum is the same whichever of the two draws is evaluated first, so the output does
    // not depend on the compiler. In a pool of two, index 0 wins three times in four.
    const std::vector<Artist>& pool = artists[li];
    // The smaller of two picks: some artists have many songs, most a few.
    const Artist& artist = pool[std::min(rng.Below(pool.size()), rng.Below(pool.size()))];

    std::u16string title = Title(rng, lang);
    // Prefixes run from <1> to <30>; mixing one and two digits makes numeric order differ from
    // text order, as with <2> and <10>.
    if (rng.Percent(3)) title = Cat({u"<", Number(1 + rng.Below(30)), u">", title});
    std::u16string ctrl = rng.Percent(25) ? std::u16string(Pick(rng, kMemos)) : std::u16string();
    std::u16string info =
        Cat({Number(1 + rng.Below(20)), u"-", Pick(rng, kGenres), u"-", Number(1960 + rng.Below(65))});

    std::u16string line;
    if (rng.Percent(3)) line += u"  ";                          // leading blanks
    line += rng.Percent(80) ? Padded(number) : Number(number);  // players write both
    // The fields follow the numbering of the sort keys: the song number comes first, then title 1,
    // artist 2, file 3, folder 4, album 5, ctrl 6, info 7 and lang 8.
    line += Cat({u"|", title, u"|", artist.name, u"|", FileName(rng, title, number)});
    line += Cat({u"|D:\\KARAOKE\\", lang.code});
    line += Cat({u"|", artist.albums[rng.Below(artist.albums.size())]});
    // A short line ends after the album. Only a song without a memo can become one, and only then
    // is the 5 percent drawn.
    bool short_line = ctrl.empty() && rng.Percent(5);
    if (!short_line) line += Cat({u"|", ctrl, u"|", info});

    // The language: on the record itself without sections; with sections the
    // section gives it, and now and then the record carries it too.
    bool own_lang = options.sections ? rng.Percent(10) : (li != 0 || rng.Percent(30));
    // The language has its place after info, so a short line, which stops before ctrl, leaves it
    // out.
    if (own_lang && !short_line) {
      std::u16string_view code = (!lang.alias.empty() && rng.Percent(20)) ? lang.alias : lang.code;
      line += Cat({u"|lang=", code});
    }
    songs.push_back({number, li, std::move(line)});
  }

  // File order is not number order.
  for (std::size_t i = songs.size(); i > 1; --i) std::swap(songs[i - 1], songs[rng.Below(i)]);

  std::vector<std::u16string> lines;
  lines.reserve(songs.size() + kLanguageCount + 4);
  lines.emplace_back(kPlaylistHeaderLine);
  lines.emplace_back(kPlaylistHeaderLine2);
  if (!options.sections) {
    for (Song& song : songs) lines.push_back(std::move(song.line));
    return lines;
  }
  // English first, before any section line (a section cannot be left again),
  // then one section per language.
  std::stable_sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) { return a.language < b.language; });
  // Starting at English lets the English songs come out without a section line. A language without
  // songs gets no section, and the stable sort has kept the shuffled order within each language.
  std::size_t current = 0;
  for (Song& song : songs) {
    if (song.language != current) {
      current = song.language;
      lines.push_back(Cat({u"; ", kLanguages[current].code}));
      lines.push_back(Cat({u"#", kLanguages[current].code}));
    }
    lines.push_back(std::move(song.line));
  }
  return lines;
}

std::string SampleCatalogueBytes(const SampleCatalogueOptions& options) {
  std::vector<std::u16string> lines = SampleCatalogueLines(options);
  std::u16string_view line_end = options.line_end == SampleLineEnd::kCrLf ? u"\r\n" : u"\n";
  std::string bytes;
  switch (options.encoding) {
    case SampleEncoding::kUtf16: {
      bytes.append("\xFF\xFE", 2);
      auto put = [&](std::u16string_view text) {
        for (char16_t c : text) {
          // Low byte first whatever the host's byte order: U+AC00 becomes 00 AC.
          bytes.push_back(static_cast<char>(c & 0xFF));
          bytes.push_back(static_cast<char>(c >> 8));
        }
      };
      for (const std::u16string& line : lines) {
        put(line);
        put(line_end);
      }
      break;
    }
    case SampleEncoding::kUtf8:
    case SampleEncoding::kAnsi: {
      const bool utf8 = options.encoding == SampleEncoding::kUtf8;
      // An ANSI file gets no mark, so nothing in its bytes names the code page.
      if (utf8) bytes.append("\xEF\xBB\xBF", 3);
      const int code_page = utf8 ? platform::kCodePageUtf8 : kSampleAnsiCodePage;
      std::string end = platform::EncodeCodePage(code_page, line_end);
      for (const std::u16string& line : lines) {
        bytes += platform::EncodeCodePage(code_page, line);
        bytes += end;
      }
      break;
    }
  }
  return bytes;
}

// The whole file is built in memory before the write, and the result is whatever WriteFileAtomic
// reports.
bool WriteSampleCatalogue(const std::string& path, const SampleCatalogueOptions& options) {
  return platform::CurrentEnv()->WriteFileAtomic(path, SampleCatalogueBytes(options));
}

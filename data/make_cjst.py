#!/usr/bin/env python3
"""Writes cjst.js: pinyin syllables with their Zhuyin (Bopomofo) spelling, the
tone letters of pinyin and the Zhuyin tone marks, in the layout the client's
phonetic table loader reads (catalogue/phonetic_tables.h).

    python3 data/make_cjst.py > data/cjst.js

Layout of the output (UTF-8, no byte-order mark, LF line ends):
  - comment lines without braces;
  - "var __pinyinToZhuyin = {", one line per syllable "key:'value'," with no
    spaces (the loader keeps spaces in values), keys grouped by first letter
    a to z, then "};";
  - "var __toneLetters = {", one line per toned letter '"ā":"a1",' (letter in
    the second column, plain letter and tone digit from the sixth), then "};";
  - one line "var __zhuyinTones = '...';": the tone marks by tone number 0 to 5;
    tone 0 (none) and tone 1 are spaces, which the client reads as no mark.

The Zhuyin of a syllable is worked out by the usual spelling rules of the
Zhuyin alphabet (y/w spellings, u after j q x as ü, iu/ui/un as iou/uei/uen,
zhi chi shi ri zi ci si as the bare initial).
"""

import sys

# Every syllable of standard Mandarin pinyin, with the interjections m, n, ng,
# hm and hng, grouped by initial. ü is written as ü.
SYLLABLES = """
a ai an ang ao
ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu
ca cai can cang cao ce cei cen ceng cha chai chan chang chao che chen cheng
chi chong chou chu chua chuai chuan chuang chui chun chuo ci cong cou cu cuan
cui cun cuo
da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou du
duan dui dun duo
e ei en eng er
fa fan fang fei fen feng fiao fo fou fu
ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo
ha hai han hang hao he hei hen heng hm hng hong hou hu hua huai huan huang hui
hun huo
ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun
ka kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo
la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu lo long
lou lu luan lun luo lü lüe
m ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu
n na nai nan nang nao ne nei nen neng ng ni nian niang niao nie nin ning niu
nong nou nu nuan nun nuo nü nüe
o ou
pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu
qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun
ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo
sa sai san sang sao se sen seng sha shai shan shang shao she shei shen sheng
shi shou shu shua shuai shuan shuang shui shun shuo si song sou su suan sui sun
suo
ta tai tan tang tao te tei teng ti tian tiao tie ting tong tou tu tuan tui tun
tuo
wa wai wan wang wei wen weng wo wu
xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun
ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun
za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen
zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu
zuan zui zun zuo
""".split()

INITIALS = {
    "b": "ㄅ", "p": "ㄆ", "m": "ㄇ", "f": "ㄈ", "d": "ㄉ", "t": "ㄊ", "n": "ㄋ",
    "l": "ㄌ", "g": "ㄍ", "k": "ㄎ", "h": "ㄏ", "j": "ㄐ", "q": "ㄑ", "x": "ㄒ",
    "zh": "ㄓ", "ch": "ㄔ", "sh": "ㄕ", "r": "ㄖ", "z": "ㄗ", "c": "ㄘ", "s": "ㄙ",
}

FINALS = {
    "a": "ㄚ", "o": "ㄛ", "e": "ㄜ", "ê": "ㄝ", "ai": "ㄞ", "ei": "ㄟ", "ao": "ㄠ",
    "ou": "ㄡ", "an": "ㄢ", "en": "ㄣ", "ang": "ㄤ", "eng": "ㄥ", "er": "ㄦ",
    "i": "ㄧ", "ia": "ㄧㄚ", "io": "ㄧㄛ", "ie": "ㄧㄝ", "iao": "ㄧㄠ",
    "iou": "ㄧㄡ", "ian": "ㄧㄢ", "in": "ㄧㄣ", "iang": "ㄧㄤ", "ing": "ㄧㄥ",
    "iong": "ㄩㄥ",
    "u": "ㄨ", "ua": "ㄨㄚ", "uo": "ㄨㄛ", "uai": "ㄨㄞ", "uei": "ㄨㄟ",
    "uan": "ㄨㄢ", "uen": "ㄨㄣ", "uang": "ㄨㄤ", "ueng": "ㄨㄥ", "ong": "ㄨㄥ",
    "ü": "ㄩ", "üe": "ㄩㄝ", "üan": "ㄩㄢ", "ün": "ㄩㄣ",
}

# Syllables whose spelling the rules below do not give.
WHOLE = {
    "zhi": "ㄓ", "chi": "ㄔ", "shi": "ㄕ", "ri": "ㄖ", "zi": "ㄗ", "ci": "ㄘ",
    "si": "ㄙ", "m": "ㄇ", "n": "ㄋ", "ng": "ㄫ", "hm": "ㄏㄇ", "hng": "ㄏㄫ",
}

# Zero-initial spellings with y and w, as the final they stand for.
Y_W = {
    "yi": "i", "ya": "ia", "yo": "io", "ye": "ie", "yao": "iao", "you": "iou",
    "yan": "ian", "yin": "in", "yang": "iang", "ying": "ing", "yong": "iong",
    "yu": "ü", "yue": "üe", "yuan": "üan", "yun": "ün",
    "wu": "u", "wa": "ua", "wo": "uo", "wai": "uai", "wei": "uei", "wan": "uan",
    "wen": "uen", "wang": "uang", "weng": "ueng",
}


def zhuyin(syllable):
    if syllable in WHOLE:
        return WHOLE[syllable]
    if syllable in Y_W:
        return FINALS[Y_W[syllable]]
    initial = ""
    for candidate in ("zh", "ch", "sh"):
        if syllable.startswith(candidate):
            initial = candidate
            break
    if not initial and syllable[0] in INITIALS:
        initial = syllable[0]
    final = syllable[len(initial):]
    if initial in ("j", "q", "x") and final.startswith("u"):
        final = "ü" + final[1:]
    final = {"iu": "iou", "ui": "uei", "un": "uen"}.get(final, final)
    if final not in FINALS:
        raise SystemExit("no Zhuyin for " + syllable)
    return INITIALS.get(initial, "") + FINALS[final]


# Toned pinyin letters between U+00E0 and U+01DC, the range the client's table
# covers: the letter and its tone number.
TONE_LETTERS = [
    ("à", "a4"), ("á", "a2"), ("è", "e4"), ("é", "e2"), ("ì", "i4"), ("í", "i2"),
    ("ò", "o4"), ("ó", "o2"), ("ù", "u4"), ("ú", "u2"),
    ("ā", "a1"), ("ē", "e1"), ("ě", "e3"), ("ī", "i1"), ("ń", "n2"), ("ň", "n3"),
    ("ō", "o1"), ("ū", "u1"), ("ǎ", "a3"), ("ǐ", "i3"), ("ǒ", "o3"), ("ǔ", "u3"),
    ("ǖ", "ü1"), ("ǘ", "ü2"), ("ǚ", "ü3"), ("ǜ", "ü4"),
]

# Tone marks by tone number 0 to 5: none, first tone (unmarked), rising,
# dipping, falling, neutral.
ZHUYIN_TONES = "  \u02ca\u02c7\u02cb\u02d9"


def main():
    syllables = sorted(set(SYLLABLES), key=lambda s: (s[0], s))
    out = []
    out.append("// Pinyin syllables and their Zhuyin spelling, the toned pinyin letters and")
    out.append("// the Zhuyin tone marks, read by the Cuepad client at start-up.")
    out.append("// Written by make_cjst.py; change that script, not this file.")
    out.append("var __pinyinToZhuyin = {")
    for s in syllables:
        out.append("%s:'%s'," % (s, zhuyin(s)))
    out.append("};")
    out.append("var __toneLetters = {")
    for letter, plain in sorted(TONE_LETTERS, key=lambda t: ord(t[0])):
        if not 0xE0 <= ord(letter) <= 0x1DC:
            raise SystemExit("tone letter out of range: " + letter)
        out.append('"%s":"%s",' % (letter, plain))
    out.append("};")
    out.append("var __zhuyinTones = '%s';" % ZHUYIN_TONES)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Generates src/core/PinyinData.cpp: the pinyin syllable list and the GBK
character index that HzToPinyin works on.

Source: the Unihan database's readings (Unihan_Readings.txt, shipped by
Debian's unicode-data package). Each character gets one reading, the one it
is most commonly read with, taken from the first of these that has it:
  1. READINGS below: the program's own readings;
  2. kHanyuPinlu: readings counted in a corpus of modern Chinese; the
     syllable (tones merged) with the highest count wins. The erhua suffix
     "r" is not a syllable of its own and is skipped;
  3. kTGHZ2013, when it gives a single syllable: the one standard reading
     of the 2013 standard dictionary;
  4. kMandarin: the customary reading (its first value, the mainland one).
A dictionary's list of several readings (kXHC1983, kTGHZ2013) is ordered by
page, that is alphabetically, and says nothing about which is common, so it
never decides between readings. A compatibility ideograph without readings of
its own takes those of the character it decomposes to.

Usage:
    python3 tools/gen_pinyin.py [Unihan_Readings.txt(.bz2)] > src/core/PinyinData.cpp

The program never reads the source; rerun this script only to change the data.
"""

import bz2
import re
import sys
import unicodedata

DEFAULT_SOURCE = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# Readings the program fixes, whatever the source says. A short code is what
# a cashier types for a name, so where the commonest reading in running text
# is not the one a salon's names use, the salon's reading is given here.
READINGS = {
    # Fixed by the program from the start.
    "长": "zhang",
    "行": "hang",
    # Salon vocabulary.
    "靓": "liang",  # 靓发, 靓丽 (jing only in literary use)
    "调": "tiao",   # 调理, 调色 (diao in 调动)
    "呵": "he",     # 呵护 (the corpus counts the interjection a)
    # Surnames, read as names are read.
    "翟": "zhai",
    "晟": "sheng",
    "曾": "zeng",
}

# The program's readings of common characters: checked after generation.
EXPECTED = {
    "啊": "a", "张": "zhang", "王": "wang", "李": "li", "会": "hui", "员": "yuan",
    "卡": "ka", "长": "zhang", "行": "hang", "乐": "le", "重": "zhong",
    "靓": "liang", "发": "fa", "头": "tou", "调": "tiao", "翟": "zhai", "晟": "sheng",
    "豉": "chi", "儿": "er", "沈": "shen", "俞": "yu", "殷": "yin", "贾": "jia",
}

# Syllables kept at the end of the list, after an empty entry, in this order.
TAIL = ["ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"]

LEADS = range(0x81, 0xFF)   # 126 lead bytes
TRAILS = range(0x40, 0xFF)  # 191 trail bytes
MAX_SYLLABLE = 6


def read_sources(path):
    """The reading fields of the source, by character: {key: value}."""
    opener = bz2.open if path.endswith(".bz2") else open
    fields = {}
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, key, value = line.rstrip("\n").split("\t", 2)
            if key in ("kHanyuPinlu", "kTGHZ2013", "kMandarin"):
                fields.setdefault(chr(int(code[2:], 16)), {})[key] = value
    return fields


def most_common(fields):
    """The character's reading by the order given at the top, or None."""
    if "kHanyuPinlu" in fields:
        counts = {}
        for item in fields["kHanyuPinlu"].split():  # "diào(390) tiáo(213)"
            reading, count = re.fullmatch(r"(.+)\((\d+)\)", item).groups()
            syllable = toneless(reading)
            if syllable != "r":
                counts[syllable] = counts.get(syllable, 0) + int(count)
        if counts:
            return max(counts, key=counts.get)  # the first listed on a tie
    if "kTGHZ2013" in fields:  # "075.110:diào 366.070:tiáo"
        syllables = {toneless(item.split(":")[1]) for item in fields["kTGHZ2013"].split()}
        if len(syllables) == 1:
            return syllables.pop()
    if "kMandarin" in fields:
        return toneless(fields["kMandarin"].split()[0])
    return None


def toneless(reading):
    """'lǜ' -> 'lv', 'zhǎng' -> 'zhang': tone marks dropped, ü written v."""
    out = []
    for c in unicodedata.normalize("NFD", reading.lower()):
        if c == "\u0308" and out and out[-1] == "u":
            out[-1] = "v"
        elif not unicodedata.combining(c):
            out.append(c)
    syllable = "".join(out)
    if not syllable.isascii() or not syllable.isalpha() or len(syllable) > MAX_SYLLABLE:
        raise SystemExit(f"unexpected reading {reading!r}")
    return syllable


def reading_of(ch, sources):
    if ch in READINGS:
        return READINGS[ch]
    if ch in sources:
        return most_common(sources[ch])
    base = unicodedata.normalize("NFC", ch)
    if base != ch and len(base) == 1 and base in sources:
        return most_common(sources[base])
    return None


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    sources = read_sources(source)

    codes = {}  # index entry -> syllable
    for lead in LEADS:
        for trail in TRAILS:
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(ch) != 1:
                continue
            syllable = reading_of(ch, sources)
            if syllable:
                codes[(lead - 0x81) * len(TRAILS) + (trail - 0x40)] = syllable

    used = set(codes.values())
    syllables = [""] + sorted(used - set(TAIL)) + [""] + TAIL  # numbered from 1
    number = {s: i for i, s in enumerate(syllables) if s}

    index = [0] * (len(LEADS) * len(TRAILS))
    for entry, syllable in codes.items():
        index[entry] = number[syllable]

    for ch, want in EXPECTED.items():
        b = ch.encode("gbk")
        got = syllables[index[(b[0] - 0x81) * len(TRAILS) + (b[1] - 0x40)]]
        if got != want:
            raise SystemExit(f"{ch} reads {got!r}, expected {want!r}")

    emit(syllables, index, len(codes))


def emit(syllables, index, filled):
    w = sys.stdout.write
    w("// Generated by tools/gen_pinyin.py from Unihan's readings. Do not edit.\n")
    w('#include "core/PinyinData.h"\n\n')
    w("namespace PinyinData {\n\n")
    w(f"// {len(syllables) - 1} syllables numbered from 1 (entry 0 is unused), ü written v.\n")
    w("const char *const Syllables[] = {\n")
    for i in range(0, len(syllables), 10):
        w("    " + " ".join(f'"{s}",' for s in syllables[i:i + 10]) + "\n")
    w("};\n")
    w(f"const int SyllableCount = {len(syllables) - 1};\n\n")
    w(f"// Syllable number per double-byte code, 0 for none; {filled} entries are filled.\n")
    w("// Entry (lead - 0x81) * 191 + (trail - 0x40).\n")
    w("const quint16 CharIndex[CharIndexSize] = {\n")
    per_line = 16
    for lead in LEADS:
        row = index[(lead - 0x81) * len(TRAILS):(lead - 0x80) * len(TRAILS)]
        w(f"    // lead 0x{lead:02X}\n")
        for i in range(0, len(row), per_line):
            w("    " + " ".join(f"{v}," for v in row[i:i + per_line]) + "\n")
    w("};\n\n")
    w("} // namespace PinyinData\n")


if __name__ == "__main__":
    main()

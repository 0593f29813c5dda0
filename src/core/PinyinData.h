#pragma once
#include <QtGlobal>

// The tables of the pinyin converter, generated into PinyinData.cpp by
// tools/gen_pinyin.py.
namespace PinyinData {
inline constexpr int LeadCount = 126;  // lead bytes 0x81..0xFE
inline constexpr int TrailCount = 191; // trail bytes 0x40..0xFE
inline constexpr int CharIndexSize = LeadCount * TrailCount;

// Syllables in lower case, numbered from 1; Syllables[0] and the one empty
// entry before the trailing group are unused.
extern const char *const Syllables[];
extern const int SyllableCount;
// The syllable number of the character with the double-byte code, 0 for a
// character without reading: entry (lead - 0x81) * TrailCount + (trail - 0x40).
extern const quint16 CharIndex[CharIndexSize];
} // namespace PinyinData

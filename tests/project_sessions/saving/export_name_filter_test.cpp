// export_name_filter: what it keeps, what it drops, and where it stops.

#include "project_sessions/saving/export_name_filter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using project_sessions::export_name_filter;

// Concatenates piece times times; a count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Each case pairs an input with the exact output, so it also shows that kept characters keep their
// order and that nothing is trimmed or collapsed. For example, "Version 1.0" becomes "Version 10"
// because only the dot goes.
TEST(ExportNameFilter, KeepsUnicodeAlphanumericsAndSixAsciiSigns) {
  struct Case {
    std::string what;
    std::string name;
    std::string kept;
  };
  const Case cases[] = {
      {"dots go, spaces stay, nothing trimmed", "  My Font [Bold], Version 1.0  ", "  My Font [Bold], Version 10  "},
      {"separators, quotes, colons", "a/b\\c:d\"e'f*g?h<i>j|k", "abcdefghijk"},
      {"white space other than the ASCII space", "a\tb\nc\u00a0d\u3000e", "abcde"},
      {"the six signs", " -_[],", " -_[],"},
      {"other ASCII signs", "!#$%&()+;=@^`{}~", ""},
      {"Cyrillic", "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430",
       "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"},
      {"Chinese", "\u4e2d\u6587\u5b57\u4f53", "\u4e2d\u6587\u5b57\u4f53"},
      // U+093F is a spacing mark (Mc) with Other_Alphabetic: a letter test
      // by category alone would drop it and break the syllable.
      {"Devanagari with its vowel signs", "\u0915\u093f\u0924\u093e\u092c", "\u0915\u093f\u0924\u093e\u092c"},
      {"Nd, Nl and No numbers", "\u0663\u2163\u00b2\u00bd", "\u0663\u2163\u00b2\u00bd"},
      {"marks without Alphabetic, symbols, emoji", "e\u0301\u2122\U0001F600", "e"},
      {"bytes that are not UTF-8", "a\xff\xc3(b\xed\xa0\x80", "ab"},
      {"only dropped characters", "...///", ""},
      {"empty", "", ""},
  };
  // The case's description is streamed into the failure message, so a failing row names itself.
  for (const Case& c : cases) {
    EXPECT_EQ(export_name_filter(c.name), c.kept) << c.what;
  }
}

// The limit counts kept characters, not input length or bytes. Seventy "a." pairs plus 10 letters
// keep all 80 letters, 500 dots and then 120 letters still keep 100, and 101 Han characters (303
// bytes) keep 100 (300 bytes).
TEST(ExportNameFilter, StopsAtOneHundredKeptCharacters) {
  struct Case {
    std::string what;
    std::string name;
    std::string kept;
  };
  const Case cases[] = {
      {"150 letters", repeated("a", 150), repeated("a", 100)},
      {"80 letters among 70 dots", repeated("a.", 70) + repeated("a", 10), repeated("a", 80)},
      {"dropped characters do not count", repeated(".", 500) + repeated("b", 120), repeated("b", 100)},
      // Characters, not bytes: 100 three-byte characters.
      {"100 Han characters and more", repeated("\u4e2d", 101), repeated("\u4e2d", 100)},
      {"the hundredth is the last", repeated("c", 99) + "d" + "e", repeated("c", 99) + "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(export_name_filter(c.name), c.kept) << c.what;
  }
}

}  // namespace

// fitted_file_name: where a stem too long for a file name is cut, and what
// is left of it.

#include "project_sessions/saving/fitted_file_name.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/text/utf8.hpp"

namespace {

using project_sessions::file_name_limit;
using project_sessions::fitted_file_name;

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string han = "\u4e2d";         // 3 bytes
const std::string ka_i = "\u0915\u093f";  // Devanagari ka with its vowel sign: one grapheme, 6 bytes
const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";  // one emoji, 18 bytes
const std::string flag = "\U0001F1E9\U0001F1EA";                          // two regional indicators, one flag, 8 bytes
const std::string acute = "\u0301";                                       // a combining mark, 2 bytes

// The stem gets 255 bytes less the suffix and is cut back to the last whole grapheme that fits.
// With ".otf" the room is 251, so 100 Han characters keep 83 (249 bytes; 84 would need 252). "a"
// plus 83 Han with ".woff2" keeps "a" plus 82 (247 of 249). A lone grapheme longer than the room
// is cut between code points: "e" plus 130 accents keeps 125 (1 + 250 bytes). White space left at
// the cut goes; inner white space stays.
TEST(FittedFileName, CutsTheStemAtAGraphemeSoThatTheWholeNameFits) {
  struct Case {
    std::string what;
    std::string stem;
    std::string suffix;
    std::string name;
  };
  // 247 letters plus ka with its sign need 253 bytes, over the 251 of room, so the pair goes
  // whole. 245 letters need exactly 251, so the pair stays and only "b" goes. The 17-byte draft
  // suffix leaves 238 bytes, which is 79 Han characters.
  const Case cases[] = {
      {"short", "Sans", ".otf", "Sans.otf"},
      {"ASCII, exactly 255 bytes", std::string(251, 'a'), ".otf", std::string(251, 'a') + ".otf"},
      {"ASCII, 256 bytes", std::string(252, 'a'), ".otf", std::string(251, 'a') + ".otf"},
      {"ASCII, far too long", std::string(400, 'a'), ".woff2", std::string(249, 'a') + ".woff2"},
      {"100 Han characters and .woff2 (306 bytes)", repeated(han, 100), ".woff2", repeated(han, 83) + ".woff2"},
      {"Han, the room not a multiple of 3", repeated(han, 100), ".otf", repeated(han, 83) + ".otf"},
      {"Han, exactly 255 bytes", repeated(han, 83), ".woff2", repeated(han, 83) + ".woff2"},
      {"Han, 256 bytes", "a" + repeated(han, 83), ".woff2", "a" + repeated(han, 82) + ".woff2"},
      {"a mark is not parted from its letter", std::string(247, 'a') + ka_i, ".otf", std::string(247, 'a') + ".otf"},
      {"a letter and its mark that fit stay", std::string(245, 'a') + ka_i + "b", ".otf",
       std::string(245, 'a') + ka_i + ".otf"},
      {"an emoji sequence is not split", std::string(240, 'a') + family, ".otf", std::string(240, 'a') + ".otf"},
      {"a flag is not halved", std::string(247, 'a') + flag, ".otf", std::string(247, 'a') + ".otf"},
      {"a letter with more marks than fit is cut between code points", "e" + repeated(acute, 130), ".otf",
       "e" + repeated(acute, 125) + ".otf"},
      {"a space left at the cut goes", std::string(250, 'a') + " bbbb", ".otf", std::string(250, 'a') + ".otf"},
      {"so does other white space", std::string(248, 'a') + "\u3000\u3000bbb", ".otf", std::string(248, 'a') + ".otf"},
      {"white space inside stays", "a b" + std::string(300, 'c'), ".otf", "a b" + std::string(248, 'c') + ".otf"},
      {"a draft's long suffix", repeated(han, 80), ".vanto-draft.json", repeated(han, 79) + ".vanto-draft.json"},
  };
  // Besides the exact name, every result must stay within file_name_limit and be valid UTF-8, so
  // no cut may land inside a multi-byte sequence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = fitted_file_name(c.stem, c.suffix);
    EXPECT_EQ(name, c.name);
    EXPECT_LE(name.size(), file_name_limit);
    EXPECT_TRUE(support::text::is_valid_utf8(name));
  }
}

}  // namespace

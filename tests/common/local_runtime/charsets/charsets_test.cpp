// The character sets the stand-in runtime ships, made by stand_in_charsets
// from ICU's Unicode data, as the shell reads them (read_charsets) and as a
// person reads their tables.

#include "project_sessions/new_project/charsets.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "support/process/run.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::Charset;

// Runs the stand_in_charsets program, whose path is fixed at build time, with the folder first and
// the block names after, and returns its output; callers check its exit status themselves.
support::Result<support::process::Output> make_sets(const fs::path& folder, std::vector<std::string> blocks) {
  support::process::Command command;
  command.program = VANTO_STAND_IN_CHARSETS;
  command.args = {folder.string()};
  command.args.insert(command.args.end(), blocks.begin(), blocks.end());
  return support::process::run_to_completion(command);
}

// Binary mode keeps bytes as written; getline splits on line feeds and the final one adds no empty
// line, so a table of N rows gives N + 1 lines with the header.
std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The blocks are given out of id order yet are expected sorted by id, so the listing follows
// neither the argument order nor meta.json's order.
TEST(StandInCharsets, TheShellListsTheBlocksWithTheirTitles) {
  test_support::TempDir scratch;
  // The folder's parents do not exist yet; the program creates them.
  const fs::path folder = scratch / "_internal" / "charsets";
  const auto made = make_sets(folder, {"Latin_Extended_A", "Basic_Latin", "Latin_1_Supplement"});
  ASSERT_TRUE(made) << made.error();
  ASSERT_EQ(made->status, 0) << made->stderr_bytes;

  const auto listed = project_sessions::read_charsets(folder);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(*listed, (std::vector<Charset>{{"basic-latin", "Basic Latin"},
                                           {"latin-1-supplement", "Latin 1 Supplement"},
                                           {"latin-extended-a", "Latin Extended A"}}));
}

// Row counts follow Unicode: Basic Latin's 128 code points less the 33 controls U+0000 to U+001F
// and U+007F give 95, Latin-1 Supplement loses its 32 controls U+0080 to U+009F and keeps 96, and
// Latin Extended-A keeps all 128.
TEST(StandInCharsets, EachTableListsTheBlocksAssignedCharactersButNoControls) {
  test_support::TempDir scratch;
  ASSERT_TRUE(make_sets(scratch.path(), {"Basic_Latin", "Latin_1_Supplement", "Latin_Extended_A"}));
  struct Case {
    const char* file;
    std::size_t rows;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"basic-latin.tsv", 95, "0020\t \tSPACE", "007E\t~\tTILDE"},
      {"latin-1-supplement.tsv", 96, "00A0\t\u00a0\tNO-BREAK SPACE",
       "00FF\t\u00ff\tLATIN SMALL LETTER Y WITH DIAERESIS"},
      {"latin-extended-a.tsv", 128, "0100\t\u0100\tLATIN CAPITAL LETTER A WITH MACRON",
       "017F\t\u017f\tLATIN SMALL LETTER LONG S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto lines = lines_of(scratch / c.file);
    ASSERT_EQ(lines.size(), c.rows + 1);
    EXPECT_EQ(lines.front(), "code point\tcharacter\tname");
    EXPECT_EQ(lines[1], c.first);
    EXPECT_EQ(lines.back(), c.last);
  }
  EXPECT_THAT(lines_of(scratch / "basic-latin.tsv"), ::testing::Contains("0041\tA\tLATIN CAPITAL LETTER A"));
}

// All names are looked up before the folder is made, so one unknown name means exit 2 and no
// folder at all.
TEST(StandInCharsets, AnUnknownBlockIsRefusedAndWritesNothing) {
  test_support::TempDir scratch;
  const fs::path folder = scratch / "charsets";
  const auto made = make_sets(folder, {"Basic_Latin", "Latin_Extended_Z"});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->status, 2);
  EXPECT_THAT(made->stderr_bytes, ::testing::HasSubstr("no Unicode block named Latin_Extended_Z"));
  EXPECT_FALSE(fs::exists(folder)) << "a folder half made";
}

}  // namespace

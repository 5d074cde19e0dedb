// Inspection runs: what they write and how they end, by default and steered.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

// Unsteered, an inspection run writes the font file's own bytes unchanged, carriage returns and
// NULs included, and exits 0. A steered inspect member replaces only its own part, so exit_code
// alone keeps the file's bytes as output. Each run's records are found by its key, the file's
// name.
TEST(StandInInspection, AnswersAsSteeredOrWithTheFontFilesOwnBytes) {
  struct Case {
    const char* file;  // its content is its name's case below
    std::string content;
    Json behaviour;  // null: no behaviour file
    std::string out;
    std::string err;
    int code;
  };
  const Case cases[] = {
      {"single.otf", "single\r\n", nullptr, "single\r\n", "", 0},
      {"family.ttf", "family", nullptr, "family", "", 0},
      {"bytes.otf", std::string("\xff\x00single", 8), nullptr, std::string("\xff\x00single", 8), "", 0},
      {"steered.otf",
       "single",
       {{"inspect", {{"stdout", "family\n"}, {"stderr", "note"}, {"exit_code", 1}}}},
       "family\n",
       "note",
       1},
      {"code only.otf", "single\n", {{"inspect", {{"exit_code", 3}}}}, "single\n", "", 3},
      {"short delay.otf", "single", {{"inspect", {{"delay_ms", 20}}}}, "single", "", 0},
  };
  RuntimeControl control;
  test_support::TempDir fonts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(fonts / c.file, std::ios::binary) << c.content;
    // The behaviour file is keyed by the bare file name, the last component of the
    // --inspect-import value.
    if (!c.behaviour.is_null()) control.behave(c.file, c.behaviour);
    StandInRun run(control, {{"--inspect-import", (fonts / c.file).string()}, std::nullopt, true});
    EXPECT_EQ(run.rest_of_output(), c.out);
    EXPECT_EQ(run.exit_status(), c.code);
    EXPECT_EQ(run.errors(), c.err);

    auto start = control.records({.event = "start", .key = c.file});
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["argv"], Json({"--inspect-import", (fonts / c.file).string()}));
    // An inspection run's standard input is recorded as /dev/null.
    EXPECT_EQ(start[0]["stdin"], "/dev/null");
    EXPECT_EQ(start[0]["stdin_kind"], "null");
    auto exit = control.records({.event = "exit", .key = c.file});
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0]["code"], c.code);
  }
}

// The steered delay far exceeds max_lifetime_ms, so the lifetime ends the run first, with nothing
// written and exit status 4.
TEST(StandInInspection, ADelayLongerThanItsLifeMeansNoAnswer) {
  RuntimeControl control;
  test_support::TempDir fonts;
  std::ofstream(fonts / "slow.otf") << "single";
  control.behave("slow.otf", {{"inspect", {{"delay_ms", 600000}}}, {"max_lifetime_ms", 300}});
  StandInRun run(control, {{"--inspect-import", (fonts / "slow.otf").string()}, std::nullopt, true});
  EXPECT_EQ(run.rest_of_output(), "");
  EXPECT_EQ(run.exit_status(), 4);
}

}  // namespace
}  // namespace stand_in_test

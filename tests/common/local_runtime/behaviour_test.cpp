// Which behaviour file a run follows, and the files it refuses to follow.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

// Three behaviour files share one control folder: Own.ufo.json, Fam.designspace.json and
// default.json, each with a different announce.line. A run follows the file named by its run key,
// which is the last path component of its --project value. When that file is absent, the run falls
// back to default.json, and the start record names the file it followed.
TEST(StandInBehaviour, ARunFollowsTheFileOfItsKeyElseTheDefaultFile) {
  struct Case {
    const char* name;
    std::string project;  // relative to the workspace's parent
    const char* line;     // the first line, its address cut off
    // The name the start record gives, a bare file name with no folder.
    Json behaviour_file;
  };
  const Case cases[] = {
      {"own file", "Own.ufo", "own ", "Own.ufo.json"},
      {"own file, path with a trailing slash", "Own.ufo/", "own ", "Own.ufo.json"},
      {"no file of its own", "Other.ufo", "default ", "default.json"},
      {"a family's Designspace", "Fam/Fam.designspace", "family ", "Fam.designspace.json"},
  };
  RuntimeControl control;
  test_support::TempDir workspace;
  control.behave("Own.ufo", {{"announce.line", "own {url}"}});
  control.behave("Fam.designspace", {{"announce.line", "family {url}"}});
  control.behave_by_default({{"announce.line", "default {url}"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Trailing slashes are cut before the last component is taken, so "Own.ufo/" keys as
    // "Own.ufo", and "Fam/Fam.designspace" keys as "Fam.designspace", not by its folder.
    StandInRun run(control, {project_arguments((workspace / c.project).string()), workspace / "family"});
    // The steered line's {url} becomes the server address; the port differs each run, so only the
    // text up to the port's colon is compared.
    EXPECT_TRUE(run.first_line().starts_with(std::string(c.line) + "http://127.0.0.1:"));
    // Every case writes into the same record file, so only this run's pid is kept, and exactly one
    // start record per run is expected.
    auto start = control.records({.event = "start", .pid = run.pid()});
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["behaviour_file"], c.behaviour_file);
    // Closing standard input lets the run end; with no on_stdin_eof steered it is expected to exit
    // with 0.
    run.close_input();
    EXPECT_EQ(run.exit_status(), 0);
  }
}

// Each case writes a Book.ufo.json the run must refuse. The run writes nothing on standard output,
// exits with 5 and leaves exactly one bad_control record, whose reason holds the expected text and
// also appears on standard error. The texts follow the behaviour reader's messages, e.g. "unknown
// behaviour key announce.dely_ms" once announce's members are flattened to dotted keys.
TEST(StandInBehaviour, RefusesAFileItCannotFollow) {
  struct Case {
    const char* name;
    std::string content;
    const char* reason_holds;
  };
  const Case cases[] = {
      {"not JSON", "{\"flood_lines\": ", "not JSON"},
      {"not an object", "[1]", "one JSON object"},
      {"an unknown key", R"({"flood_line": 3})", "unknown behaviour key flood_line"},
      {"an unknown announce key", R"({"announce": {"dely_ms": 3}})", "unknown behaviour key announce.dely_ms"},
      {"an unknown inspect key", R"({"inspect": {"exit": 3}})", "unknown behaviour key inspect.exit"},
      {"a key given twice", R"({"announce.line": "a", "announce": {"line": "b"}})", "given twice"},
      {"a negative delay", R"({"announce.delay_ms": -1})", "announce.delay_ms"},
      {"an exit code out of range", R"({"announce.exit_without_output": 256})", "exit code"},
      {"hex digits that are not", R"({"stderr_bytes": "0g"})", "hexadecimal"},
      {"an odd number of hex digits", R"({"announce.hex": "abc"})", "hexadecimal"},
      {"a home page status that is none", R"({"home_status": 99})", "home_status must be a status"},
      {"an unknown end of input", R"({"on_stdin_eof": "stop"})", "on_stdin_eof"},
      {"both kinds of sources", R"({"sources": {}, "sources_text": ""})", "not both"},
      {"create that is not a flag", R"({"create": "yes"})", "create"},
      {"an unknown duplicate key", R"({"duplicate": {"code": 500}})", "unknown behaviour key duplicate.code"},
      {"a duplicate status that is none", R"({"duplicate": {"status": 42}})", "duplicate.status"},
      {"a duplicate body that is not text", R"({"duplicate": {"body": {}}})", "duplicate.body"},
      {"a turn's signal that dumps core", R"({"turns": [{"signal": 6}]})", "turns[0].signal"},
      {"a turn's signal that ends nothing", R"({"turns": [{"signal": 17}]})", "turns[0].signal"},
  };
  RuntimeControl control;
  test_support::TempDir workspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is truncated, written and closed at the end of the statement, so each
    // case fully replaces the previous file before its run starts.
    std::ofstream(control.folder() / "Book.ufo.json", std::ios::trunc) << c.content;
    StandInRun run(control, {project_arguments((workspace / "Book.ufo").string()), workspace / "family"});
    run.close_input();  // so that a file wrongly followed ends the run at once
    EXPECT_EQ(run.rest_of_output(), "");
    EXPECT_EQ(run.exit_status(), 5);
    auto refused = control.records({.event = "bad_control", .pid = run.pid()});
    ASSERT_EQ(refused.size(), 1u);
    const std::string reason = refused[0]["reason"];
    EXPECT_NE(reason.find(c.reason_holds), std::string::npos) << reason;
    EXPECT_NE(run.errors().find(reason), std::string::npos);
  }
}

// A run given no control folder follows no file, so the default.json steered here is ignored, the
// unsteered announcement appears and no record file is created.
TEST(StandInBehaviour, WithoutAControlFolderItRunsWithDefaultsAndRecordsNothing) {
  RuntimeControl control;
  test_support::TempDir workspace;
  control.behave_by_default({{"announce.line", "steered {url}"}});
  StandInRun run(control, {.arguments = project_arguments((workspace / "Book.ufo").string()),
                           .family_file = workspace / "family",
                           .without_control = true});
  EXPECT_TRUE(run.first_line().starts_with("Vanto local prototype: http://127.0.0.1:"));
  run.close_input();
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_FALSE(std::filesystem::exists(control.folder() / "record.jsonl"));
}

}  // namespace
}  // namespace stand_in_test

// The command lines the stand-in takes and the ones it refuses: a refused one
// is recorded with what was wrong, told on standard error, and ends the run
// with code 2 before any output, as a runtime that could not start would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

TEST(StandInArguments, TakesEachRoadsCommandLineAndRecordsItExactly) {
  test_support::TempDir workspace;
  const std::string font = (workspace / "Some Font.otf").string();
  struct Case {
    const char* name;
    std::string project;
    std::vector<std::string> options;
  };
  // "every option" gives --destination an empty value, showing an empty value is accepted and
  // recorded as it is.
  const Case cases[] = {
      {"open an existing project", "Open.ufo", {"--open-existing"}},
      {"open with only a destination", "Dest.ufo", {"--open-existing", "--destination", "new"}},
      {"create a new UFO", "New.ufo", {"--destination", "1700000000000000000", "--charset", "latin"}},
      {"import into a new UFO", "Single.ufo", {"--destination", "new", "--import-file", font}},
      {"import into a new family", "Family/Family.designspace", {"--import-file", font}},
      {"every option", "All.ufo", {"--open-existing", "--destination", "", "--charset", "x", "--import-file", font}},
  };
  RuntimeControl control;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto arguments = project_arguments((workspace / c.project).string(), c.options);
    StandInRun run(control, {arguments, workspace / "family"});
    // Only the fixed prefix is checked, since the address after it differs per run.
    EXPECT_TRUE(run.first_line().starts_with("Vanto local prototype: "));
    run.close_input();
    EXPECT_EQ(run.exit_status(), 0);

    // The record key is the project's file name, so "Family/Family.designspace" is looked up as
    // "Family.designspace".
    const std::string key = std::filesystem::path(c.project).filename().string();
    auto start = control.records({.event = "start", .key = key});
    ASSERT_EQ(start.size(), 1u);
    // Compared as one JSON array, so the order and every value, the empty one included, must
    // match.
    EXPECT_EQ(start[0]["argv"], Json(arguments));
    // A taken command line leaves no refusal on record.
    EXPECT_TRUE(control.records({.event = "bad_arguments", .key = key}).empty());
  }
}

// Each case breaks the expected command line in one way and must end with code 2, no standard
// output, a recorded reason and the same reason on standard error.
TEST(StandInArguments, RefusesCommandLinesThatBreakTheContract) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* reason_holds;
  };
  // `reason_holds` is only a piece the recorded reason must contain, not the whole reason.
  const Case cases[] = {
      {"options out of order",
       {"--charset", "latin", "--destination", "new", "--project", "/p/A.ufo", "--port", "0", "--parent-stdin"},
       "\"--destination\""},
      {"an option twice",
       {"--open-existing", "--open-existing", "--project", "/p/A.ufo", "--port", "0", "--parent-stdin"},
       "argument 2"},
      {"an unknown option", {"--verbose", "--project", "/p/A.ufo", "--port", "0", "--parent-stdin"}, "\"--verbose\""},
      {"an option after the project",
       {"--project", "/p/A.ufo", "--charset", "x", "--port", "0", "--parent-stdin"},
       "--port"},
      {"a port other than 0", {"--project", "/p/A.ufo", "--port", "8080", "--parent-stdin"}, "\"8080\""},
      {"no --parent-stdin", {"--project", "/p/A.ufo", "--port", "0"}, "--parent-stdin"},
      {"something after --parent-stdin",
       {"--project", "/p/A.ufo", "--port", "0", "--parent-stdin", "--extra"},
       "\"--extra\""},
      {"no project path", {"--project"}, "--project has no value"},
      {"an option whose value is missing",
       {"--import-file", "--project", "/p/A.ufo", "--port", "0", "--parent-stdin"},
       "\"/p/A.ufo\" where --project was expected"},
      {"an inspection with two files", {"--inspect-import", "/p/a.otf", "/p/b.otf"}, "exactly"},
      {"an inspection without a file", {"--inspect-import"}, "exactly"},
      {"no arguments", {}, "neither"},
  };
  RuntimeControl control;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No family folder is passed, unlike the runs that are expected to be taken.
    StandInRun run(control, {c.arguments, std::nullopt});
    run.close_input();  // so that a run wrongly taken ends at once
    // Empty output shows the refusal comes before any announcement.
    EXPECT_EQ(run.rest_of_output(), "");
    EXPECT_EQ(run.exit_status(), 2);
    const std::string errors = run.errors();
    EXPECT_NE(errors.find("bad_arguments"), std::string::npos) << errors;

    // Looked up by process id, since several refused command lines carry the same project or none
    // at all.
    auto refused = control.records({.event = "bad_arguments", .pid = run.pid()});
    ASSERT_EQ(refused.size(), 1u);
    const std::string reason = refused[0]["reason"];
    EXPECT_NE(reason.find(c.reason_holds), std::string::npos) << reason;
    // The reason recorded and the reason printed must be the same text.
    EXPECT_NE(errors.find(reason), std::string::npos) << "standard error tells the same reason";
    // One exit record with code 2 ties the refusal to how the process ended.
    auto exit = control.records({.event = "exit", .pid = run.pid()});
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0]["code"], 2);
    EXPECT_TRUE(control.records({.event = "announced", .pid = run.pid()}).empty());
  }
}

}  // namespace
}  // namespace stand_in_test

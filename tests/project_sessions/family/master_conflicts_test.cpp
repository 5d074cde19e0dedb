/*
 * Tests check_master_conflicts, which takes the new project's workspace and the open sessions and
 * reports whether a master listed in its sources.json is already open. A master counts as open
 * when it is some session's project path or is listed in that session's sources.json. The fixture
 * keeps two sessions keyed by window label. Each row rewrites the new workspace's sources.json and
 * the first session's project and sources before one call, while the second session stays as set
 * once. Outcomes become "ok" or the error text, so parse errors are compared word for word.
 */
#include "project_sessions/family/master_conflicts.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::check_master_conflicts;
using project_sessions::LocalSessions;
using project_sessions::master_open_elsewhere_text;

// nullopt removes the file, modelling a project with no sources.json, such as a single UFO. Binary
// output keeps bytes such as \xC0 unchanged.
void write_sources(const fs::path& workspace, const std::optional<std::string>& content) {
  const fs::path file = workspace / "sources.json";
  if (!content) {
    fs::remove(file);
    return;
  }
  std::ofstream(file, std::ios::binary) << *content;
}

// A successful Status becomes "ok". Any other becomes its error text.
std::string outcome(const support::Status& status) { return status ? "ok" : status.error(); }

// Two open projects around real runtime processes, each with its workspace;
// each row sets their project paths and their sources.json, and the new
// project's sources.json.
class CheckMasterConflicts : public ::testing::Test {
 protected:
  // The labels "launcher" and "launcher-2" are the keys open_project looks up.
  void SetUp() override {
    sessions_.emplace("launcher", project_sessions_test::session_running(project_sessions_test::ends_at_end_of_input,
                                                                         scratch_ / "first ended", "editor-1"));
    sessions_.emplace("launcher-2", project_sessions_test::session_running(project_sessions_test::ends_at_end_of_input,
                                                                           scratch_ / "second ended", "editor-2"));
  }

  // at() throws std::out_of_range for an unknown label. Only the recorded project path and the
  // workspace file change here.
  void open_project(const std::string& label, const std::string& project, const std::optional<std::string>& sources) {
    auto& session = sessions_.at(label);
    session.project = project;
    write_sources(session.workspace.path(), sources);
  }

  test_support::TempDir scratch_;
  test_support::TempDir new_workspace_;
  // Members are destroyed in reverse order: sessions_ goes before the temporary folders that hold
  // its workspaces and ended paths.
  LocalSessions sessions_;
};

// ours is the new project's sources.json (nullopt for none). The first_ fields set session
// "launcher". expected is "ok", the conflict text, or a parser message.
struct Row {
  const char* what;
  std::optional<std::string> ours;
  std::string first_project;
  std::optional<std::string> first_sources;
  std::string expected;
};

TEST_F(CheckMasterConflicts, MastersAreComparedAsPathsWithEveryOpenProject) {
  const std::string conflict = master_open_elsewhere_text;
  // The rows fix the path rules. Separators compare alike and the drive letter's case is ignored,
  // but other letters' case counts. Repeated or trailing separators and inner "." are ignored,
  // while ".." is kept as written, so "/fonts/x/../A.ufo" differs from "/fonts/A.ufo".
  const std::vector<Row> rows = {
      {"a single UFO lists no masters", std::nullopt, "/fonts/Sans.ufo", std::nullopt, "ok"},
      {"a single UFO still reads every open project's sources", std::nullopt, "/fonts/Sans.ufo", "[\"/fonts/A.ufo\"]",
       "invalid type: sequence, expected a map at line 1 column 1"},
      {"an empty family still reads them", "{}", "/fonts/Sans.ufo", "{\"a\": 1}",
       "invalid type: integer `1`, expected a string at line 1 column 7"},
      {"the new family's own broken sources", "{\"Bold\": ", "/fonts/Sans.ufo", std::nullopt,
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column "
       "10"},
      {"a master open on its own as a UFO project",
       R"({"Regular": "/fonts/Sans-Regular.ufo", "Bold": "/fonts/Sans-Bold.ufo"})", "/fonts/Sans-Bold.ufo",
       std::nullopt, conflict},
      {"a master shared with another family", R"({"Regular": "/fonts/Sans-Regular.ufo"})",
       "/fonts/Other/Other.designspace", R"({"Light": "/fonts/Light.ufo", "Regular": "/fonts/Sans-Regular.ufo"})",
       conflict},
      {"a family's own Designspace is no master", R"({"Regular": "/fonts/Sans-Regular.ufo"})",
       "/fonts/Other/Other.designspace", R"({"Light": "/fonts/Light.ufo"})", "ok"},
      {"the same key for different masters", R"({"Regular": "/fonts/A/Regular.ufo"})", "/fonts/B/B.designspace",
       R"({"Regular": "/fonts/B/Regular.ufo"})", "ok"},
      {"different keys for the same master", R"({"Regular": "/fonts/Regular.ufo"})", "/fonts/B/B.designspace",
       R"({"Book": "/fonts/Regular.ufo"})", conflict},
      {"slash and backslash are alike", R"({"A": "C:/Fonts/A.ufo"})", "C:\\Fonts\\A.ufo", std::nullopt, conflict},
      {"slash and backslash are alike among sources", R"({"A": "C:/Fonts/A.ufo"})", "D:\\Other.designspace",
       R"({"A": "C:\\Fonts\\A.ufo"})", conflict},
      {"the drive letter's case does not count", R"({"A": "c:\\Fonts\\A.ufo"})", "C:\\Fonts\\A.ufo", std::nullopt,
       conflict},
      {"any other letter's case counts", R"({"A": "C:\\fonts\\A.ufo"})", "C:\\Fonts\\A.ufo", std::nullopt, "ok"},
      {"repeated and trailing separators and inner dots do not count", R"({"A": "C:\\Fonts\\\\.\\A.ufo\\"})",
       "D:\\Other.designspace", R"({"A": "C:/Fonts/A.ufo"})", conflict},
      {"an inner \".\" does not count", R"({"A": "/fonts/./A.ufo"})", "/fonts/A.ufo", std::nullopt, conflict},
      {"nothing is resolved", R"({"A": "/fonts/x/../A.ufo"})", "/fonts/A.ufo", std::nullopt, "ok"},
      {"every open project is looked at, not only the first", R"({"A": "/fonts/A.ufo", "R": "/elsewhere/Regular.ufo"})",
       "/fonts/Sans.ufo", R"({"B": "/fonts/B.ufo"})", conflict},
  };
  // The second project lists a master no row uses, and is read in every row.
  open_project("launcher-2", "/elsewhere/Family.designspace", R"({"Regular": "/elsewhere/Regular.ufo"})");
  // Every row rewrites both files and the first project, so nothing carries over between rows
  // except the second session. In the last row the conflict comes from "/elsewhere/Regular.ufo" in
  // that second session.
  for (const auto& row : rows) {
    write_sources(new_workspace_.path(), row.ours);
    open_project("launcher", row.first_project, row.first_sources);
    EXPECT_EQ(outcome(check_master_conflicts(new_workspace_.path(), sessions_)), row.expected) << row.what;
  }
}

TEST_F(CheckMasterConflicts, NoOpenProjectNoConflictButTheNewSourcesAreStillRead) {
  // With no sessions there is nothing to conflict with.
  sessions_.clear();
  write_sources(new_workspace_.path(), R"({"A": "/fonts/A.ufo"})");
  EXPECT_EQ(outcome(check_master_conflicts(new_workspace_.path(), sessions_)), "ok");
  // \xC0 is not valid UTF-8, so parsing the new sources fails even with no session open.
  write_sources(new_workspace_.path(), "{\"A\": \"/fonts/\xC0.ufo\"}");
  EXPECT_EQ(outcome(check_master_conflicts(new_workspace_.path(), sessions_)), "stream did not contain valid UTF-8");
}

}  // namespace

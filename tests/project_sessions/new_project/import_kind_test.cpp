// import_kind as a launcher page calls it, through the real dispatcher, with
// the stand-in local runtime doing the inspection runs.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "common/headless/page_calls.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "common/temp_dir.hpp"
#include "launcher_shell.hpp"
#include "project_sessions/new_project/import_kind_run.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions_test::LauncherShell;
using support::Json;
using test_support::answer_text;
using test_support::local_runtime::RuntimeControl;

const std::string refusal = std::string("error: ") + project_sessions::unreadable_font_text;

// Font files in a folder whose name has spaces; by default the stand-in's
// verdict is the file's own bytes.
class ImportKind : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(fonts_);
    ASSERT_TRUE(shell_.start());
  }

  fs::path font(const std::string& name, const std::string& content) const {
    const fs::path path = fonts_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string import_kind(const fs::path& source, const framework::Label& caller = "launcher") {
    return shell_.call(caller, "import_kind", {{"source", source.string()}});
  }

  test_support::TempDir scratch_;
  const fs::path fonts_ = scratch_ / "font files";
  RuntimeControl control_;
  const test_support::local_runtime::RuntimeLocation location_ =
      test_support::local_runtime::make_runtime_folder(scratch_ / "runtime");
  const fs::path runtime_ = location_.runtime;
  LauncherShell shell_{{{project_sessions::local_runtime_variable, runtime_.string()}, control_.environment()}};
};

TEST_F(ImportKind, AnswersOnlyAnExactVerdictWithExitCodeZero) {
  struct Case {
    const char* file;
    std::string output;  // the font file's bytes, which the stand-in prints
    Json inspect;        // the run's steering, null for none
    std::string answer;
  };
  const Case cases[] = {
      {"crlf.otf", "single\r\n", nullptr, "single"},
      {"family.otf", "family", nullptr, "family"},
      {"unicode space.otf", "\u3000family\u00a0\n", nullptr, "family"},
      {"capital.otf", "Single\n", nullptr, refusal},
      {"upper.otf", "FAMILY\n", nullptr, refusal},
      {"exit one.otf", "family\n", {{"exit_code", 1}}, refusal},
      {"stderr only.otf", "", {{"stdout", ""}, {"stderr", "single\n"}}, refusal},
      {"two lines.otf", "single\nfamily\n", nullptr, refusal},
      {"not utf8.otf", "single\xff", nullptr, refusal},
      {"empty.otf", "", nullptr, refusal},
      {"stderr beside.otf", "single\n", {{"stderr", "a warning\n"}}, "single"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path source = font(c.file, c.output);
    if (!c.inspect.is_null()) control_.behave(c.file, {{"inspect", c.inspect}});
    EXPECT_EQ(import_kind(source), c.answer);

    // Exactly two arguments, the path whole; nothing to read on standard
    // input; the shell's working folder and environment, nothing added.
    auto starts = control_.records({.event = "start", .key = c.file});
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["argv"], Json({"--inspect-import", source.string()}));
    EXPECT_EQ(starts[0]["stdin"], "/dev/null");
    EXPECT_EQ(starts[0]["program"], runtime_.string());
    EXPECT_EQ(starts[0]["working_folder"], fs::current_path().string());
    EXPECT_EQ(starts[0]["family_destination"], nullptr);
  }
}

TEST_F(ImportKind, OnlyALauncherPageWithASourceTextStartsARun) {
  const fs::path source = font("Book.otf", "single\n");
  EXPECT_EQ(import_kind(source, "launcher-3"), "single");
  for (const char* caller : {"editor-1", "cloud-abc", "tool"}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(import_kind(source, caller), "error: Launcher required");
  }
  EXPECT_EQ(shell_.call("launcher", "import_kind"),
            "error: invalid args `source` for command `import_kind`: command import_kind missing required key source");
  EXPECT_EQ(shell_.call("launcher", "import_kind", {{"source", 5}}),
            "error: invalid args `source` for command `import_kind`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(control_.records({.event = "start"}).size(), 1u) << "only launcher-3's call ran the runtime";
}

TEST_F(ImportKind, ARuntimeFloodingBothStreamsIsDrainedAndItsOverlongVerdictRefused) {
  // A verdict that would pass once trimmed, were all of it kept.
  const std::string spaces(2 * project_sessions::inspection_output_limit, ' ');
  const fs::path source = font("flood.otf", "single" + spaces);
  control_.behave("flood.otf", {{"inspect", {{"stderr", std::string(4 * 1024 * 1024, 'e')}}}});

  EXPECT_EQ(import_kind(source), refusal);
  // It wrote everything and ended by itself: nothing it wrote was left unread.
  auto exits = control_.records({.event = "exit", .key = "flood.otf"});
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]["code"], 0);
}

TEST_F(ImportKind, ARunningInspectionHoldsNeitherAWorkerNorTheUiThread) {
  // As many inspections as there are workers, each held until the test ends
  // it: were a worker waiting for each, no further task could run; were the
  // UI thread waiting for one, no command could even be delivered.
  std::ofstream(location_.charsets / "meta.json") << "{}";
  const Json held = {{"inspect", {{"stdout", "single"}, {"delay_ms", 600000}}}, {"max_lifetime_ms", 120000}};
  std::vector<std::future<framework::InvokeAnswer>> slow;
  std::vector<int> pids;
  for (const char* name : {"slow 1.otf", "slow 2.otf"}) {
    control_.behave(name, held);
    slow.push_back(shell_.start_call("launcher", "import_kind", {{"source", font(name, "").string()}}));
    auto started = control_.wait_for({.event = "start", .key = name});
    ASSERT_TRUE(started.has_value());
    pids.push_back((*started)["pid"].get<int>());
  }
  const project_sessions_test::KillPidAtEnd end_first(pids[0]);
  const project_sessions_test::KillPidAtEnd end_second(pids[1]);

  EXPECT_EQ(import_kind(font("quick.otf", "family\n")), "family");
  EXPECT_EQ(shell_.call("launcher", "project_charsets"), "[]");

  EXPECT_TRUE(control_.records({.event = "exit", .key = "slow 1.otf"}).empty());
  EXPECT_TRUE(control_.records({.event = "exit", .key = "slow 2.otf"}).empty());
  for (auto& pending : slow) {
    EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "answered before its run ended";
  }
  // Killed, they answer as any run that did not exit with 0.
  for (int pid : pids) project_sessions_test::kill_if_running(pid);
  for (auto& pending : slow) {
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(answer_text(pending.get()), refusal);
  }
}

TEST(ImportKindRuntimeMissing, TheStartErrorIsTheAnswerWithNoTextOfTheShells) {
  test_support::TempDir scratch;
  struct Case {
    const char* what;
    std::string runtime;
    std::string answer;
  };
  const Case cases[] = {
      {"no such file", (scratch / "no-runtime").string(), "error: No such file or directory"},
      {"the empty path", "", "error: No such file or directory"},
      {"a folder", scratch.path().string(), "error: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherShell shell({{project_sessions::local_runtime_variable, c.runtime}});
    ASSERT_TRUE(shell.start());
    EXPECT_EQ(shell.call("launcher", "import_kind", {{"source", "/fonts/A.otf"}}), c.answer);
  }
}

}  // namespace

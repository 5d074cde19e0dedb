// Each kind of save whose write fails, past a file-size limit and on a full
// disk: the process lives on (prepared as the program's main prepares its
// own), the error is the system's text in the save's own form, the target
// keeps its old content and no temporary file stays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "common/temp_dir.hpp"
#include "common/text_forms.hpp"
#include "save_helper_run.hpp"
#include "support/json.hpp"
#include "support/process/run.hpp"

namespace saving_test {
namespace {

namespace fs = std::filesystem;

// Below every new content the helper writes, above none of the old ones.
constexpr const char* file_size_limit = "4096";

using test_support::literally;

// The answer each kind gives for a failed write with this system text. The
// window state ignores a failed save; its run ends as usual.
std::string expected_answer(SaveKind kind, const std::string& system_text, const fs::path& home) {
  switch (kind) {
    case SaveKind::draft:
      return literally("error: " + system_text);
    case SaveKind::export_font:
      return literally("error: " + system_text + " at path \"" + saved_folder(home).string()) +
             "/\\.tmp[A-Za-z0-9]{6}\"";
    case SaveKind::window_state:
      break;
  }
  return "exited 0";
}

struct HelperReport {
  int status = -1;
  support::Json line;
};

HelperReport run_once(SaveKind kind, const fs::path& home, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "once");
  auto output = support::process::run_to_completion(save_helper_command(kind, home, std::move(arguments)));
  if (!output) return {};
  auto line = support::parse_json(output->stdout_bytes);
  return {output->status, line ? *line : support::Json(output->stdout_bytes)};
}

class FailedWrite : public ::testing::TestWithParam<SaveKind> {};

TEST_P(FailedWrite, PastTheFileSizeLimitIsReportedAndKeepsTheTarget) {
  const SaveKind kind = GetParam();
  test_support::TempDir home;
  fs::create_directory(saved_folder(home.path()));
  write_whole(saved_file(kind, home.path()), old_content(kind));

  const HelperReport report = run_once(kind, home.path(), {"--file-size-limit", file_size_limit});

  // 128 + SIGXFSZ when the signal ended the process.
  ASSERT_EQ(report.status, 0) << report.line;
  ASSERT_TRUE(report.line.contains("answer")) << report.line;
  EXPECT_THAT(report.line["answer"].get<std::string>(),
              ::testing::MatchesRegex(expected_answer(kind, "File too large", home.path())));
  EXPECT_EQ(read_whole(saved_file(kind, home.path())), old_content(kind));
  EXPECT_EQ(entry_names(saved_folder(home.path())),
            std::set<std::string>{saved_file(kind, home.path()).filename().string()});
}

TEST_P(FailedWrite, OnAFullDiskIsReportedAndKeepsTheTarget) {
  const SaveKind kind = GetParam();
  test_support::TempDir home;

  const HelperReport report = run_once(kind, home.path(), {"--full-disk"});

  ASSERT_EQ(report.status, 0) << report.line;
  if (report.line.contains("skip")) GTEST_SKIP() << "no disk of our own: " << report.line["skip"].get<std::string>();
  ASSERT_TRUE(report.line.contains("answer")) << report.line;
  EXPECT_THAT(report.line["answer"].get<std::string>(),
              ::testing::MatchesRegex(expected_answer(kind, "No space left on device", home.path())));
  EXPECT_EQ(report.line["target"], support::Json(old_content(kind)));
  EXPECT_EQ(report.line["entries"], support::Json::array({saved_file(kind, home.path()).filename().string()}));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FailedWrite, ::testing::ValuesIn(save_kinds),
                         [](const auto& test_case) { return kind_test_name(test_case.param); });

}  // namespace
}  // namespace saving_test

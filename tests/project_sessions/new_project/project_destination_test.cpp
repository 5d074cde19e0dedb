// project_destination as a page reaches it: through the shell's dispatcher,
// which runs it at once on the delivering (UI) thread.

#include "project_sessions/new_project/project_destination.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "common/temp_dir.hpp"
#include "shell/dispatcher.hpp"

namespace {

namespace fs = std::filesystem;
using support::Json;

// Sets a folder's (or a link's own) last-write time.
void set_last_write(const fs::path& path, struct timespec when) {
  // Both entries, access and modification, get the same time. AT_SYMLINK_NOFOLLOW sets a link's
  // own times, and AT_FDCWD resolves a relative path against the working folder.
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Whether the file system keeps the time as it was set (some cannot hold
// every time).
bool keeps_last_write(const fs::path& path, struct timespec when) {
  // Uses lstat so that a link's own time is read, as set_last_write set it. Seconds and
  // nanoseconds must both match, so coarser times or times the file system cannot hold give false.
  struct stat metadata {};
  return ::lstat(path.c_str(), &metadata) == 0 && metadata.st_mtim.tv_sec == when.tv_sec &&
         metadata.st_mtim.tv_nsec == when.tv_nsec;
}

class ProjectDestination : public ::testing::Test {
 protected:
  // Only the dispatcher is installed, with no runtime options. The labels hold a plain launcher, a
  // numbered one, the near-misses "launcher-" and "launcher-1a", and an editor page.
  void SetUp() override {
    framework::Builder builder;
    builder.invoke_handler(shell::dispatch_command);
    ASSERT_TRUE(harness_.start(
        std::move(builder),
        test_support::minimal_context({"launcher", "launcher-12", "launcher-", "launcher-1a", "editor-1"})));
  }

  // The answer as one text: the token, or "error: " and the refusal.
  std::string ask(const std::string& project, const framework::Label& caller = "launcher") {
    // invoke_and_wait gives an error when no answer came; otherwise the answer holds ok and a JSON
    // value, which must be a string here.
    auto answer =
        test_support::invoke_and_wait(harness_.platform(), caller, "project_destination", Json{{"project", project}});
    if (!answer) return "call failed: " + answer.error();
    if (!answer->value.is_string()) return "not a JSON string: " + answer->value.dump();
    // For example, an ok answer of "12000000000" stays "12000000000", and a refusal "File name too
    // long" becomes "error: File name too long".
    return (answer->ok ? "" : "error: ") + answer->value.get<std::string>();
  }

  test_support::HeadlessApp harness_;
  test_support::TempDir scratch_;
};

struct Row {
  const char* what;
  std::function<fs::path(const fs::path& scratch)> prepare;  // makes what the row needs, answers the path to ask for
  std::string expected;
};

fs::path folder_written_at(const fs::path& path, struct timespec when) {
  // Missing parents are made too. The time is set last, because adding entries to a folder changes
  // its last-write time.
  fs::create_directories(path);
  set_last_write(path, when);
  return path;
}

TEST_F(ProjectDestination, AnswersNewTheLastWriteTimeInNanosecondsOrARefusal) {
  // This refusal covers anything lstat does not show as a folder: files, links to folders and
  // broken links.
  const std::string not_a_folder = std::string("error: ") + project_sessions::not_a_folder_text;
  const std::vector<Row> rows = {
      {"a folder written at the epoch",
       [](const fs::path& s) {
         return folder_written_at(s / "A.ufo", {0, 0});
       },
       "0"},
      {"100 ns after the epoch",
       [](const fs::path& s) {
         return folder_written_at(s / "B.ufo", {0, 100});
       },
       "100"},
      {"every nanosecond counts",
       [](const fs::path& s) {
         // The token is seconds × 10^9 + nanoseconds in decimal: 1700000000 s and 123456789 ns
         // give 1700000000123456789.
         return folder_written_at(s / "C.ufo", {1'700'000'000, 123'456'789});
       },
       "1700000000123456789"},
      {"nothing there", [](const fs::path& s) { return s / "New.ufo"; }, "new"},
      {"no parent folder either", [](const fs::path& s) { return s / "missing" / "New.ufo"; }, "new"},
      {"a file where a folder on the way should be",
       [](const fs::path& s) {
         // A regular file on the way makes the lookup fail in the same way a missing entry does,
         // and it is answered "new" too.
         std::ofstream(s / "file.txt") << "x";
         return s / "file.txt" / "New.ufo";
       },
       "new"},
      {"a file",
       [](const fs::path& s) {
         std::ofstream(s / "File.ufo") << "x";
         return s / "File.ufo";
       },
       not_a_folder},
      {"a link to a folder",
       [](const fs::path& s) {
         fs::create_directories(s / "Target.ufo");
         // A link to a real folder is refused: the link itself is looked at, not where it leads.
         fs::create_directory_symlink(s / "Target.ufo", s / "Link.ufo");
         return s / "Link.ufo";
       },
       not_a_folder},
      {"a link to nothing",
       [](const fs::path& s) {
         fs::create_directory_symlink(s / "Nowhere.ufo", s / "Broken.ufo");
         return s / "Broken.ufo";
       },
       not_a_folder},
      {"a final link is looked at, a link on the way is followed",
       [](const fs::path& s) {
         // The link "via" lies on the way, not at the end, so it is followed. Inner.ufo's own
         // time, 7 s and 5 ns, gives 7000000005.
         folder_written_at(s / "real" / "Inner.ufo", {7, 5});
         fs::create_directory_symlink(s / "real", s / "via");
         return s / "via" / "Inner.ufo";
       },
       "7000000005"},
      {"another error is answered with its text",
       [](const fs::path& s) { return s / (std::string(NAME_MAX + 1, 'n') + ".ufo"); }, "error: File name too long"},
      {"a NUL byte names nothing that could be looked up",
       [](const fs::path& s) { return fs::path(s.string() + std::string("/A\0.ufo", 7)); }, "error: Invalid argument"},
  };
  // Each row makes its entries under a name of its own in the one scratch folder. Other errors
  // come back as their system text: a name of NAME_MAX + 1 bytes gives "File name too long", and
  // the explicit length 7 keeps the NUL inside "/A\0.ufo", which gives "Invalid argument".
  for (const auto& row : rows) EXPECT_EQ(ask(row.prepare(scratch_.path())), row.expected) << row.what;
}

// A trailing separator makes lstat follow the link it ends in; the link is
// looked at all the same.
TEST_F(ProjectDestination, TrailingSeparatorsNameTheEntryItselfNotWhereALinkLeads) {
  const fs::path s = scratch_.path();
  folder_written_at(s / "Target.ufo", {5, 0});
  folder_written_at(s / "Folder.ufo", {9, 1});
  fs::create_directory_symlink(s / "Target.ufo", s / "Link.ufo");
  fs::create_directory_symlink(s / "Nowhere.ufo", s / "Broken.ufo");
  std::ofstream(s / "File.ufo") << "x";
  // The root's time differs between machines, so its expected token is computed from lstat of "/"
  // rather than written out.
  struct stat root {};
  ASSERT_EQ(::lstat("/", &root), 0);
  const auto root_token = project_sessions::destination_token(root.st_mtim);
  ASSERT_TRUE(root_token.has_value());

  const std::string not_a_folder = std::string("error: ") + project_sessions::not_a_folder_text;
  struct Case {
    std::string path;
    std::string expected;
  };
  // With any number of trailing separators, links, broken links and files are refused; a real
  // folder gives its time (9 s and 1 ns give 9000000001); a missing name gives "new"; and "/" or
  // "//" gives the root's token.
  const std::vector<Case> cases = {
      {(s / "Link.ufo").string(), not_a_folder},
      {(s / "Link.ufo").string() + "/", not_a_folder},
      {(s / "Link.ufo").string() + "//", not_a_folder},
      {(s / "Link.ufo").string() + "///", not_a_folder},
      {(s / "Broken.ufo").string() + "/", not_a_folder},
      {(s / "File.ufo").string() + "/", not_a_folder},
      {(s / "Folder.ufo").string() + "/", "9000000001"},
      {(s / "Folder.ufo").string() + "//", "9000000001"},
      {(s / "New.ufo").string() + "/", "new"},
      {"/", *root_token},
      {"//", *root_token},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.path), c.expected) << c.path;
}

TEST_F(ProjectDestination, AFolderWrittenBefore1970IsRefused) {
  // The three times are one second before 1970, one nanosecond before it (−1 s plus 999999999 ns)
  // and 365 days before it.
  for (const struct timespec when : {timespec{-1, 0}, timespec{-1, 999'999'999}, timespec{-86'400 * 365, 0}}) {
    // Seconds and nanoseconds go into the name so each time gets its own folder, for example
    // "Old-1.999999999".
    const fs::path folder = scratch_ / ("Old" + std::to_string(when.tv_sec) + "." + std::to_string(when.tv_nsec));
    folder_written_at(folder, when);
    // Skips the rest of the test at the first time the file system cannot keep, since the refusal
    // could not be shown for it.
    if (!keeps_last_write(folder, when)) GTEST_SKIP() << "this file system cannot keep times before 1970";
    EXPECT_EQ(ask(folder.string()), std::string("error: ") + project_sessions::before_1970_text) << when.tv_sec;
  }
}

TEST_F(ProjectDestination, ARelativePathIsTakenAsItResolvesAgainstTheWorkingFolder) {
  folder_written_at(scratch_ / "Here.ufo", {12, 0});
  // The working folder is shared by the whole process. ask returns a text instead of ending the
  // test, so the folder is always put back before any check runs.
  const fs::path previous = fs::current_path();
  fs::current_path(scratch_.path());
  const std::string relative = ask("Here.ufo");
  const std::string dotted = ask("./missing/../Here.ufo");
  const std::string absent = ask("Absent.ufo");
  fs::current_path(previous);
  EXPECT_EQ(relative, "12000000000");
  // "missing" does not exist, so the path does not resolve: nothing is tidied first.
  EXPECT_EQ(dotted, "new");
  EXPECT_EQ(absent, "new");
}

TEST_F(ProjectDestination, OnlyLauncherPagesMayAsk) {
  const fs::path folder = folder_written_at(scratch_ / "A.ufo", {3, 0});
  struct Caller {
    const char* label;
    std::string expected;
  };
  const std::string refused = "error: Launcher window required";
  // Only "launcher" and "launcher-" followed by digits alone are accepted: "launcher-" with no
  // digits, "launcher-1a" and the editor are refused.
  const std::vector<Caller> callers = {
      {"launcher", "3000000000"}, {"launcher-12", "3000000000"}, {"launcher-", refused},
      {"launcher-1a", refused},   {"editor-1", refused},
  };
  for (const auto& caller : callers) EXPECT_EQ(ask(folder.string(), caller.label), caller.expected) << caller.label;
  // Refused before the path is looked at.
  EXPECT_EQ(ask("/dev/null/A.ufo", "editor-1"), refused);
}

TEST(DestinationToken, HoldsEveryTimeAFileSystemCanKeep) {
  struct TokenRow {
    struct timespec when;
    std::string expected;
  };
  // The decimal token has no 64-bit limit: LONG_MAX seconds and 999999999 ns give
  // 9223372036854775807999999999.
  const std::vector<TokenRow> rows = {
      {{0, 0}, "0"},
      {{0, 999'999'999}, "999999999"},
      {{1, 0}, "1000000000"},
      // Past 2^64 nanoseconds (about the year 2554).
      {{18'446'744'074, 0}, "18446744074000000000"},
      {{LONG_MAX, 999'999'999}, "9223372036854775807999999999"},
  };
  for (const auto& row : rows) {
    auto token = project_sessions::destination_token(row.when);
    ASSERT_TRUE(token.has_value()) << row.expected;
    EXPECT_EQ(*token, row.expected);
  }
  // {−1, 999999999} is one nanosecond before the epoch. It is refused with before_1970_text rather
  // than turned into a negative number.
  const auto refused = project_sessions::destination_token({-1, 999'999'999});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), project_sessions::before_1970_text);
}

}  // namespace

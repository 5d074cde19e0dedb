// export_save_blocking against the headless platform's save dialog and a real
// folder: the dialog it shows, where the bytes go, and what every failure
// says and leaves.

#include "project_sessions/saving/export_save_blocking.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "save_dialog_app.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using framework::dialogs::FileFilter;
using project_sessions::export_save_blocking;
using ::testing::MatchesRegex;

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each test gets a fresh SaveDialogApp, and SetUp asserts it started, so no test body runs against
// an app that failed to start. save forwards to export_save_blocking with the app's handle.
class ExportSaveTask : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.start()); }

  support::Result<bool> save(std::string_view format, std::string_view name, std::string bytes) {
    return export_save_blocking(app_.app(), format, name, std::move(bytes));
  }

  SaveDialogApp app_;
};

// Every dialog is cancelled, so each save must succeed with false and leave the folder empty. What
// is checked is the options each dialog showed: the name trimmed of white space (Unicode white
// space too), or "Font" when nothing is left, plus the format as suffix, fitted to 255 bytes. For
// example, 100 Han characters are 300 bytes; after ".woff2" the room is 249 bytes, so 83
// characters remain.
TEST_F(ExportSaveTask, ShowsItsDialogWithTheTrimmedNameOrFont) {
  struct Case {
    std::string format;
    std::string name;  // already filtered
    std::string file_name;
  };
  const Case cases[] = {
      {"otf", "  My Font [Bold], Version 10  ", "My Font [Bold], Version 10.otf"},
      {"woff2", "", "Font.woff2"},
      {"woff2", "    ", "Font.woff2"},
      {"zip", "\u3000Han\u00a0", "Han.zip"},  // Unicode white space goes too
      {"ttf", "Sans", "Sans.ttf"},
      // 100 kept characters of 3 bytes and ".woff2" would be 306 bytes, past
      // what a file name may hold: the name is cut to 255.
      {"woff2", repeated("\u4e2d", 100), repeated("\u4e2d", 83) + ".woff2"},
      {"otf", "  " + std::string(300, 'a') + "  ", std::string(251, 'a') + ".otf"},
  };
  // One cancel is queued per case before any save runs, because each save shows exactly one dialog
  // and takes the next scripted answer.
  for (std::size_t i = 0; i < std::size(cases); ++i) app_.cancel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save(c.format, c.name, "bytes");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(*saved);
  }
  const auto shown = app_.save_dialogs_shown();
  ASSERT_EQ(shown.size(), std::size(cases));
  // Dialogs are recorded in call order, so shown[i] pairs with cases[i]. The filter lists only the
  // requested format, and no starting directory or parent is set.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].kind, framework::dialogs::FileDialogKind::save_file);
    EXPECT_EQ(shown[i].title, "Save exported font");
    const std::vector<FileFilter> filters = {FileFilter{"Font", {cases[i].format}}};
    EXPECT_EQ(shown[i].filters, filters);
    EXPECT_EQ(shown[i].file_name, cases[i].file_name);
    EXPECT_FALSE(shown[i].directory.has_value());
    EXPECT_FALSE(shown[i].parent.has_value());
  }
  EXPECT_THAT(entry_names(app_.folder()), ::testing::IsEmpty());
}

// The second round writes an empty string over a longer file, so any leftover tail of the old
// content would show in read_file. The final listing proves no temporary file was left beside the
// two targets.
TEST_F(ExportSaveTask, WritesEveryByteAndReplacesAnExistingFile) {
  const fs::path fresh = app_.folder() / "Fresh.otf";
  const fs::path existing = app_.folder() / "Existing.otf";
  write_file(existing, "an older export, longer than the new one");
  const std::string font("OTTO\0\x01\xff", 7);

  for (const auto& [target, bytes] : {std::pair{fresh, font}, std::pair{existing, std::string()}}) {
    SCOPED_TRACE(target);
    app_.choose(target);
    auto saved = save("otf", "A", bytes);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(*saved);
    EXPECT_EQ(read_file(target), bytes);
  }
  EXPECT_EQ(entry_names(app_.folder()), (Names{"Existing.otf", "Fresh.otf"}));
}

// Each round sets a different mode on the file being replaced and expects that mode after the
// save. Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
// file-type bits of st_mode.
TEST_F(ExportSaveTask, AReplacedExportKeepsItsPermissions) {
  const fs::path target = app_.folder() / "Private.otf";
  write_file(target, "old");
  for (const mode_t mode : {0600, 0640, 0755}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    app_.choose(target);
    auto saved = save("otf", "A", "font");
    ASSERT_TRUE(saved) << saved.error();
    struct stat metadata {};
    ASSERT_EQ(::stat(target.c_str(), &metadata), 0);
    EXPECT_EQ(metadata.st_mode & 07777, mode);
  }
}

// Each failure must come back as an error whose whole text matches the pattern. The folder and the
// directory inside it must still list only what was there before, so no temporary file survives.
// Errors about the temporary file name it as ".tmp" plus six letters or digits inside the chosen
// folder.
TEST_F(ExportSaveTask, FailuresSayWhatAndLeaveTheFolderAsItWas) {
  const fs::path folder = app_.folder();
  fs::create_directory(folder / "A Folder.otf");
  write_file(folder / "A Folder.otf" / "inside", "keep");
  const std::string missing = literally((folder / "missing").string());
  struct Case {
    std::string what;
    std::function<void()> answer;
    std::string text_pattern;  // a regular expression for the whole text
  };
  const Case cases[] = {
      {"an address that names no path", [&] { app_.choose_address("https://example.com/A.otf"); },
       "URL is not a valid path"},
      {"a bare root", [&] { app_.choose("/"); }, "Invalid destination"},
      {"a folder that does not exist", [&] { app_.choose(folder / "missing" / "A.otf"); },
       "No such file or directory at path \"" + missing + "/\\.tmp[A-Za-z0-9]{6}\""},
      {"a folder nobody may create files in", [&] { app_.choose("/sys/A.otf"); },
       "Permission denied at path \"/sys/\\.tmp[A-Za-z0-9]{6}\""},
      {"a folder in the way of the rename", [&] { app_.choose(folder / "A Folder.otf"); },
       "failed to persist temporary file: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.answer();
    auto saved = save("otf", "A", "font");
    ASSERT_FALSE(saved);
    EXPECT_THAT(saved.error(), MatchesRegex(c.text_pattern));
    EXPECT_EQ(entry_names(folder), Names{"A Folder.otf"});
    EXPECT_EQ(entry_names(folder / "A Folder.otf"), Names{"inside"});
  }
}

// The temporary file goes into the folder as chosen, links unresolved: a
// failed write names it there.
TEST_F(ExportSaveTask, AFailedWriteNamesTheTemporaryFileInTheFolderAsChosenAndKeepsTheTarget) {
  fs::create_directory(app_.folder() / "real");
  fs::create_directory_symlink(app_.folder() / "real", app_.folder() / "link");
  const fs::path target = app_.folder() / "real" / "A.otf";
  write_file(target, "old");
  app_.choose(app_.folder() / "link" / "A.otf");

  // Declared outside the block so the result outlives the limit, whose destructor runs at the
  // closing brace, before the assertions and the second save.
  support::Result<bool> saved = false;
  {
    const FileSizeLimit limit(100);
    // 4096 bytes against a 100-byte limit makes the write fail with "File too large".
    saved = save("otf", "A", std::string(4096, 'x'));
  }

  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), MatchesRegex("File too large at path \"" + literally((app_.folder() / "link").string()) +
                                          "/\\.tmp[A-Za-z0-9]{6}\""));
  EXPECT_EQ(read_file(target), "old");
  // Only A.otf remains in the real folder: the old content stayed and the temporary file is gone.
  EXPECT_EQ(entry_names(app_.folder() / "real"), Names{"A.otf"});

  // And a save that succeeds lands where the link leads.
  app_.choose(app_.folder() / "link" / "A.otf");
  // Four bytes with the limit lifted, so this write succeeds and replaces the file reached through
  // the link.
  auto written = save("otf", "A", "font");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_file(target), "font");
  EXPECT_EQ(entry_names(app_.folder() / "real"), Names{"A.otf"});
}

}  // namespace
}  // namespace project_sessions_test

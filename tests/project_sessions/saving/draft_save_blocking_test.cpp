// draft_save_blocking against the headless platform's save dialog and a real
// folder: the name it proposes, the folders it refuses, where the bytes go,
// and what every failure says and leaves.

#include "project_sessions/saving/draft_save_blocking.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "save_dialog_app.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
using framework::dialogs::FileFilter;
using project_sessions::draft_save_blocking;

// Each test gets a started headless app and, in its folder, a Book.ufo holding only an empty
// glyphs folder, so any stray write into the UFO shows.
class DraftSaveTask : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.start());
    ufo_ = app_.folder() / "Book.ufo";
    fs::create_directories(ufo_ / "glyphs");
  }

  // Calls the real draft_save_blocking; tests that inject file calls use the detail overload
  // instead.
  support::Result<bool> save(const fs::path& project, const std::string& snapshot) {
    return draft_save_blocking(app_.app(), project, snapshot);
  }

  SaveDialogApp app_;
  fs::path ufo_;
};

TEST_F(DraftSaveTask, ProposesTheProjectsStemInItsDialog) {
  struct Case {
    fs::path project;
    std::string file_name;
  };
  // A trailing slash is ignored; a root, "..", an empty path or a stem that is not valid UTF-8
  // falls back to "Font". For the long stem, 238 bytes plus the 17 of ".vanto-draft.json" make
  // 255.
  const Case cases[] = {
      {"/p/Name.ufo", "Name.vanto-draft.json"},
      {"/p/A.B.designspace", "A.B.vanto-draft.json"},
      {"/p/.hidden", ".hidden.vanto-draft.json"},
      {"/p/Name.ufo/", "Name.vanto-draft.json"},
      {"/p/Plain", "Plain.vanto-draft.json"},
      {"/", "Font.vanto-draft.json"},
      {"/p/..", "Font.vanto-draft.json"},
      {"", "Font.vanto-draft.json"},
      {"/p/Bad\xff.ufo", "Font.vanto-draft.json"},
      // 240 bytes of stem and the suffix would not fit a file name.
      {"/p/" + std::string(240, 'N') + ".ufo", std::string(238, 'N') + ".vanto-draft.json"},
  };
  // One queued cancel per case, so every dialog is dismissed and each save yields a successful
  // result holding false.
  for (std::size_t i = 0; i < std::size(cases); ++i) app_.cancel();
  for (const Case& c : cases) {
    auto saved = save(c.project, "{}");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(*saved);
  }
  const auto shown = app_.save_dialogs_shown();
  ASSERT_EQ(shown.size(), std::size(cases));
  // Dialogs are recorded in the order shown, so shown[i] belongs to cases[i].
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].project);
    EXPECT_EQ(shown[i].kind, framework::dialogs::FileDialogKind::save_file);
    EXPECT_EQ(shown[i].title, "Save project draft");
    const std::vector<FileFilter> filters = {FileFilter{"Vanto draft", {"json"}}};
    EXPECT_EQ(shown[i].filters, filters);
    EXPECT_EQ(shown[i].file_name, cases[i].file_name);
    EXPECT_FALSE(shown[i].directory.has_value());
    EXPECT_FALSE(shown[i].parent.has_value());
  }
}

TEST_F(DraftSaveTask, RefusesTheUfoAndWhatLiesInItByWholeComponents) {
  const fs::path projects = app_.folder();
  fs::create_directories(projects / "Book.ufo2");
  fs::create_directories(projects / "Book.ufo.old");
  fs::create_directories(projects / "Family" / "Book.ufo");
  // A link elsewhere into the UFO: the folder is judged where it really is.
  fs::create_directory_symlink(ufo_ / "glyphs", projects / "shortcut");
  const fs::path designspace = projects / "Family" / "Family.designspace";
  write_file(designspace, "<designspace/>");
  struct Case {
    fs::path project;
    fs::path target;
    bool refused;
  };
  // Book.ufo2 and Book.ufo.old share the UFO's name as a prefix but are not inside it, so they
  // must be allowed; the shortcut resolves into glyphs and must be refused.
  const Case cases[] = {
      {ufo_, ufo_ / "draft.json", true},
      {ufo_, ufo_ / "glyphs" / "draft.json", true},
      {ufo_, projects / "shortcut" / "draft.json", true},
      {ufo_, projects / "Book.ufo2" / "draft.json", false},
      {ufo_, projects / "Book.ufo.old" / "draft.json", false},
      {ufo_, projects / "draft.json", false},
      // A Designspace project refuses no folder, its masters' included.
      {designspace, projects / "Family" / "draft.json", false},
      {designspace, projects / "Family" / "Book.ufo" / "draft.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    app_.choose(c.target);
    auto saved = save(c.project, "{\"draft\":1}");
    // A refusal must leave the UFO exactly as SetUp made it: only glyphs, and glyphs empty.
    if (c.refused) {
      EXPECT_EQ(outcome(saved), "error: Save the draft outside the UFO folder.");
      EXPECT_FALSE(fs::exists(c.target));
      EXPECT_EQ(entry_names(ufo_), Names{"glyphs"});
      EXPECT_TRUE(fs::is_empty(ufo_ / "glyphs"));
    } else {
      ASSERT_TRUE(saved) << saved.error();
      EXPECT_TRUE(*saved);
      EXPECT_EQ(read_file(c.target), "{\"draft\":1}");
    }
  }
}

TEST_F(DraftSaveTask, WritesTheSnapshotExactlyAndReplacesAnExistingFile) {
  const fs::path target = app_.folder() / "Book.vanto-draft.json";
  write_file(target, "an older draft that is longer than the new one");
  const std::string unicode = "{\"name\":\"\u0915\u093f \u4e2d\"}";
  // The empty snapshot is shorter than what was there, so a draft that was not fully replaced
  // would show old bytes.
  for (const std::string& snapshot : {unicode, std::string()}) {
    app_.choose(target);
    auto saved = save(ufo_, snapshot);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(*saved);
    EXPECT_EQ(read_file(target), snapshot);
  }
  // Only the draft and the UFO remain: no temporary file from either save is left.
  EXPECT_EQ(entry_names(app_.folder()), (Names{"Book.ufo", "Book.vanto-draft.json"}));
}

mode_t mode_of(const fs::path& path) {
  struct stat metadata {};
  EXPECT_EQ(::stat(path.c_str(), &metadata), 0) << path;
  // Keeps the permission bits and the setuid, setgid and sticky bits, dropping the file-type bits
  // that st_mode also carries.
  return metadata.st_mode & 07777;
}

TEST_F(DraftSaveTask, AReplacedDraftKeepsItsPermissions) {
  const fs::path target = app_.folder() / "Private.vanto-draft.json";
  write_file(target, "old");
  // Each mode is set on the existing draft before saving over it; the new file must carry the same
  // mode.
  for (const mode_t mode : {0600, 0640, 0755}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    app_.choose(target);
    EXPECT_EQ(outcome(save(ufo_, "{}")), "true");
    EXPECT_EQ(mode_of(target), mode);
  }
}

// A draft is synced before it takes the target's place, and a sync or close
// that fails keeps the old draft: the device may not hold the new one.
TEST_F(DraftSaveTask, AFailedSyncOrCloseKeepsTheTargetAndLeavesNoTemporaryFile) {
  // The failing call is injected through FileCalls; the real functions serve the other call in
  // each case.
  const fs::path folder = app_.folder();
  write_file(folder / "Existing.json", "old");
  using Calls = support::files::detail::FileCalls;
  struct Case {
    const char* what;
    Calls calls;
  };
  const Case cases[] = {
      {"the sync",
       {.sync =
            [](int) {
              // EIO gives the "Input/output error" text the expectation checks.
              errno = EIO;
              return -1;
            },
        .close = ::close}},
      // close(2) lets the descriptor go even when it fails.
      {"the close",
       {.sync = ::fsync,
        .close =
            [](int fd) {
              ::close(fd);
              errno = EIO;
              return -1;
            }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_.choose(folder / "Existing.json");
    EXPECT_EQ(outcome(project_sessions::detail::draft_save_blocking(app_.app(), ufo_, "new", c.calls)),
              "error: Input/output error");
    EXPECT_EQ(read_file(folder / "Existing.json"), "old");
    // A failure must also remove the temporary file it wrote into the folder.
    EXPECT_EQ(entry_names(folder), (Names{"Book.ufo", "Existing.json"}));
  }
}

TEST_F(DraftSaveTask, FailuresSayWhatAndLeaveTheTargetAndNoTemporaryFile) {
  const fs::path folder = app_.folder();
  fs::create_directory(folder / "In the way.json");
  write_file(folder / "Existing.json", "old");
  struct Case {
    std::string what;
    std::function<void()> answer;
    std::string text;
  };
  // Each case answers the dialog differently; the error text is the system's message for that
  // failure, prefixed with "error: ".
  const Case cases[] = {
      {"an address that names no path", [&] { app_.choose_address("https://example.com/d.json"); },
       "URL is not a valid path"},
      {"a bare root", [&] { app_.choose("/"); }, "Invalid destination"},
      {"a folder that does not exist", [&] { app_.choose(folder / "missing" / "d.json"); },
       "No such file or directory"},
      {"a folder nobody may create files in", [&] { app_.choose("/sys/d.json"); }, "Permission denied"},
      {"a folder in the way of the rename", [&] { app_.choose(folder / "In the way.json"); }, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.answer();
    EXPECT_EQ(outcome(save(ufo_, "{}")), "error: " + c.text);
    // After every failure the folder holds what it held before, and the directory in the way is
    // still empty.
    EXPECT_EQ(entry_names(folder), (Names{"Book.ufo", "Existing.json", "In the way.json"}));
    EXPECT_TRUE(fs::is_empty(folder / "In the way.json"));
  }

  app_.choose(folder / "Existing.json");
  // Declared outside the block so the result outlives the limit, which ends with the block before
  // anything is checked.
  support::Result<bool> saved = false;
  {
    const FileSizeLimit limit(100);
    // 4096 bytes far exceed the limit of 100, so writing the temporary file fails with "File too
    // large" and Existing.json keeps "old".
    saved = save(ufo_, std::string(4096, 'x'));
  }
  EXPECT_EQ(outcome(saved), "error: File too large");
  EXPECT_EQ(read_file(folder / "Existing.json"), "old");
  EXPECT_EQ(entry_names(folder), (Names{"Book.ufo", "Existing.json", "In the way.json"}));
}

}  // namespace
}  // namespace project_sessions_test

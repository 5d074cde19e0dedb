/*
 * Tests WorkspaceFolder against a private temporary folder: create() makes a fresh, empty,
 * uniquely named .tmp folder there or fails, and dropping the last owner deletes it with
 * everything in it. Each test points TMPDIR at its own TempDir first, so listing that folder shows
 * exactly what create() made and what a drop left behind.
 */
#include "project_sessions/runtime/workspace_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "common/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::WorkspaceFolder;

// Points the system's temporary folder (TMPDIR) at a fresh folder of the
// test, so that what create() makes there can be seen and counted.
class WorkspaceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so TearDown can restore it; when TMPDIR was unset, TearDown unsets it again instead of
    // leaving it at the test's folder.
    if (const char* previous = ::getenv("TMPDIR")) previous_tmpdir_ = previous;
    ::setenv("TMPDIR", system_temp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (previous_tmpdir_) {
      ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  // directory_iterator lists hidden entries too, so a leftover .tmp folder would show here.
  std::vector<fs::path> entries_of_system_temp() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(system_temp_.path())) entries.push_back(entry.path());
    return entries;
  }

  static void write_file(const fs::path& path) { std::ofstream(path) << "glyph data"; }

  test_support::TempDir system_temp_;
  std::optional<std::string> previous_tmpdir_;
};

TEST_F(WorkspaceFolderTest, CreateMakesNewEmptyDotTmpFoldersInTheSystemTemporaryFolder) {
  auto first = WorkspaceFolder::create();
  auto second = WorkspaceFolder::create();
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();

  // Both folders get the same checks; the trace names the one that failed.
  for (const auto* folder : {&*first, &*second}) {
    SCOPED_TRACE(folder->path());
    EXPECT_EQ(folder->path().parent_path(), system_temp_.path());
    // The whole name must match: ".tmp" followed by exactly six letters or digits.
    EXPECT_THAT(folder->path().filename().string(), ::testing::MatchesRegex("\\.tmp[A-Za-z0-9]{6}"));
    EXPECT_TRUE(fs::is_directory(folder->path()));
    EXPECT_TRUE(fs::is_empty(folder->path()));
  }
  EXPECT_NE(first->path(), second->path());
  // Nothing else may appear beside the two folders.
  EXPECT_THAT(entries_of_system_temp(), ::testing::UnorderedElementsAre(first->path(), second->path()));
}

TEST_F(WorkspaceFolderTest, CreateFailsWhenTheSystemTemporaryFolderIsMissing) {
  ::setenv("TMPDIR", (system_temp_ / "missing").c_str(), 1);
  // TMPDIR now names a folder that does not exist, so create() fails and leaves nothing in the
  // test's temporary folder.
  auto folder = WorkspaceFolder::create();
  EXPECT_FALSE(folder.has_value());
  EXPECT_TRUE(entries_of_system_temp().empty());
}

TEST_F(WorkspaceFolderTest, DroppingDeletesTheFolderWithEverythingInIt) {
  fs::path path;
  {
    auto folder = WorkspaceFolder::create();
    ASSERT_TRUE(folder.has_value()) << folder.error();
    path = folder->path();
    write_file(path / "fontinfo.plist");
    fs::create_directories(path / "glyphs" / "contents");
    write_file(path / "glyphs" / "contents" / "A_.glif");
    ASSERT_TRUE(fs::exists(path / "glyphs" / "contents" / "A_.glif"));
  }
  // Deletion is recursive: the nested folders and files go with the folder.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(entries_of_system_temp().empty());
}

TEST_F(WorkspaceFolderTest, DroppingAFolderSomeoneElseDeletedLeavesTheSurroundingsAlone) {
  write_file(system_temp_ / "neighbour.txt");
  {
    auto folder = WorkspaceFolder::create();
    ASSERT_TRUE(folder.has_value()) << folder.error();
    fs::remove_all(folder->path());
  }
  // Dropping a folder that is already gone must neither delete nor touch the neighbour file.
  EXPECT_THAT(entries_of_system_temp(), ::testing::ElementsAre(system_temp_ / "neighbour.txt"));
}

TEST_F(WorkspaceFolderTest, OnlyTheLastOwnerOfAMovedFolderDeletesIt) {
  auto created = WorkspaceFolder::create();
  ASSERT_TRUE(created.has_value()) << created.error();
  const fs::path path = created->path();
  // Two moves in a row leave both created and first moved-from, with last the only owner.
  std::optional<WorkspaceFolder> first(std::move(*created));
  std::optional<WorkspaceFolder> last(std::move(*first));

  // Resetting a moved-from owner must leave the directory in place.
  first.reset();
  EXPECT_TRUE(fs::is_directory(path)) << "a moved-from folder deleted what it no longer owns";
  EXPECT_EQ(last->path(), path);

  last.reset();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(WorkspaceFolderTest, AssigningOverAFolderDeletesTheOneItHeld) {
  auto replaced_folder = WorkspaceFolder::create();
  auto kept_folder = WorkspaceFolder::create();
  ASSERT_TRUE(replaced_folder.has_value() && kept_folder.has_value());
  std::optional<WorkspaceFolder> replaced(std::move(*replaced_folder));
  std::optional<WorkspaceFolder> kept(std::move(*kept_folder));
  const fs::path replaced_path = replaced->path();
  const fs::path kept_path = kept->path();

  *replaced = std::move(*kept);
  // Move assignment deletes the folder the target held before taking the other's path.
  EXPECT_FALSE(fs::exists(replaced_path));
  EXPECT_EQ(replaced->path(), kept_path);
  // kept is moved-from now, so dropping it deletes nothing.
  kept.reset();
  EXPECT_TRUE(fs::is_directory(kept_path));

  replaced.reset();
  EXPECT_FALSE(fs::exists(kept_path));
}

}  // namespace

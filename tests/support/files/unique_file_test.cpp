/*
 * Exercises creation of uniquely named files and folders inside a fresh temporary folder.
 * create_unique_file and create_unique_folder name entries as the prefix plus six drawn
 * characters. The detail overloads take a NameSource, so ScriptedNames can force particular names
 * and count the draws. UniqueFile owns its descriptor until it is moved from, closed or destroyed.
 * Unnamed files are opened with no directory entry and written; name_unnamed_file then consumes
 * the UniqueFile and gives the file a name. When a name is taken, by a file or a folder, each
 * creator draws again and leaves the existing entry untouched; after 65536 taken names it gives
 * up, and any other error ends the attempt at once.
 */
#include "support/files/unique_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.hpp"
#include "folder_contents.hpp"

namespace support::files {
namespace {

using test_helpers::entry_names;
using test_helpers::read_text;
using test_helpers::write_text;

// Hands out the given names in order, then repeats the last one, and
// counts how often it was asked.
struct ScriptedNames {
  // Handed out in order; past the end, the last one repeats, so {"taken"} names the same taken
  // entry on every call.
  std::vector<std::string> names;
  std::size_t calls = 0;

  detail::NameSource source() {
    // calls++ counts every draw while std::min clamps the index: with {"a", "b"} the draws are a,
    // b, b, b. The lambda captures this, so the ScriptedNames must outlive the creation call.
    return [this] { return names[std::min(calls++, names.size() - 1)]; };
  }
};

// umask can only be read by setting it, so this sets it to 0, puts the old mask straight back, and
// returns that mask for the expected modes below.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// F_GETFD fails, setting errno to EBADF, when fd is not open. This tells whether a descriptor is
// still held without changing it.
bool is_open_descriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

class UniqueFileTest : public ::testing::Test {
 protected:
  test_support::TempDir folder_;
};

TEST_F(UniqueFileTest, CreatesAnEmptyFileNamedByPrefixAndRandomCharacters) {
  auto file = create_unique_file(folder_.path(), ".tmp");
  ASSERT_TRUE(file.has_value()) << file.error();

  EXPECT_EQ(file->path().parent_path(), folder_.path());
  const std::string name = file->path().filename().string();
  EXPECT_TRUE(name.starts_with(".tmp")) << name;
  EXPECT_EQ(name.size(), 10u) << name;
  EXPECT_EQ(entry_names(folder_.path()), std::set<std::string>{name});
  EXPECT_EQ(std::filesystem::file_size(file->path()), 0u);

  // The descriptor is open for writing on that same entry, so bytes written through it appear when
  // the path is read.
  ASSERT_EQ(::write(file->fd(), "abc", 3), 3);
  EXPECT_EQ(read_text(file->path()), "abc");
}

TEST_F(UniqueFileTest, OpensCloseOnExecWithMode0666LessTheUmask) {
  auto file = create_unique_file(folder_.path(), ".tmp");
  ASSERT_TRUE(file.has_value()) << file.error();

  EXPECT_NE(::fcntl(file->fd(), F_GETFD) & FD_CLOEXEC, 0);
  struct stat status {};
  ASSERT_EQ(::fstat(file->fd(), &status), 0);
  // The file is created with 0666 and the umask is applied to it. With a umask of 022 the expected
  // mode is 0644.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~current_umask());
}

TEST_F(UniqueFileTest, DrawsAgainWhileTheNameIsTakenAndLeavesTakenEntriesAlone) {
  write_text(folder_ / "taken-file", "keep me");
  std::filesystem::create_directory(folder_ / "taken-folder");
  // taken-file and taken-folder exist, so the first two draws are each refused and those entries
  // are left alone; fresh is the third and last draw.
  ScriptedNames names{{"taken-file", "taken-folder", "fresh"}};

  auto file = detail::create_unique_file(folder_.path(), names.source());
  ASSERT_TRUE(file.has_value()) << file.error();

  EXPECT_EQ(file->path(), folder_ / "fresh");
  EXPECT_EQ(names.calls, 3u);
  EXPECT_EQ(read_text(folder_ / "taken-file"), "keep me");
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "taken-folder"));
}

TEST_F(UniqueFileTest, GivesUpAfter65536TakenNames) {
  write_text(folder_ / "taken", "keep me");
  ScriptedNames names{{"taken"}};

  auto file = detail::create_unique_file(folder_.path(), names.source());

  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), "too many temporary files exist");
  // Exactly 65,536 draws of the one taken name come before the error, and the existing file is
  // never overwritten.
  EXPECT_EQ(names.calls, 65'536u);
  EXPECT_EQ(read_text(folder_ / "taken"), "keep me");

  // Where: the folder, as no one name is to blame.
  ScriptedNames again{{"taken"}};
  auto said = detail::create_unique_file_or_say_where(folder_.path(), again.source());
  ASSERT_FALSE(said.has_value());
  EXPECT_EQ(said.error().system_text, "too many temporary files exist");
  EXPECT_EQ(said.error().tried, folder_.path());
}

TEST_F(UniqueFileTest, OtherErrorsEndAtOnceWithTheSystemText) {
  ScriptedNames names{{"a", "b"}};

  auto file = detail::create_unique_file(folder_ / "missing", names.source());

  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), "No such file or directory");
  // A missing folder fails the first attempt with an error other than a taken name, so no second
  // name is drawn.
  EXPECT_EQ(names.calls, 1u);

  // Where: the name that failed.
  ScriptedNames again{{"a", "b"}};
  auto said = detail::create_unique_file_or_say_where(folder_ / "missing", again.source());
  ASSERT_FALSE(said.has_value());
  EXPECT_EQ(said.error().system_text, "No such file or directory");
  EXPECT_EQ(said.error().tried, folder_ / "missing" / "a");
}

TEST_F(UniqueFileTest, OnlyTheLastOwnerClosesTheDescriptor) {
  auto created = create_unique_file(folder_.path(), ".tmp");
  ASSERT_TRUE(created.has_value()) << created.error();
  const int fd = created->fd();
  {
    UniqueFile owner = std::move(*created);
    // Moving leaves the source holding -1, so its destructor has nothing to close; only owner's
    // destructor closes fd.
    EXPECT_EQ(created->fd(), -1);
    EXPECT_EQ(owner.fd(), fd);
    EXPECT_FALSE(owner.path().empty());
    EXPECT_TRUE(is_open_descriptor(fd));
  }
  EXPECT_FALSE(is_open_descriptor(fd));
  // errno comes from the fcntl call in is_open_descriptor, which fails with EBADF once owner's
  // destructor has closed fd.
  EXPECT_EQ(errno, EBADF);
}

TEST_F(UniqueFileTest, CloseReleasesTheDescriptorOnceAndKeepsTheFile) {
  auto file = create_unique_file(folder_.path(), ".tmp");
  ASSERT_TRUE(file.has_value()) << file.error();
  const int fd = file->fd();

  EXPECT_TRUE(file->close().has_value());
  EXPECT_EQ(file->fd(), -1);
  EXPECT_FALSE(is_open_descriptor(fd));
  // A second close, with the descriptor already -1, still succeeds and does nothing. Closing never
  // removes the entry.
  EXPECT_TRUE(file->close().has_value());
  EXPECT_TRUE(std::filesystem::exists(file->path()));
}

// An unnamed file, written, then given a name: no entry exists until the
// naming, and then one holding what was written.
class UnnamedFileTest : public ::testing::Test {
 protected:
  // An unnamed file holding `bytes`; skips on a file system without them.
  std::optional<UniqueFile> written_unnamed_file(std::string_view bytes) {
    auto opened = open_unnamed_file(folder_.path());
    EXPECT_TRUE(opened.has_value()) << opened.error();
    // An error has already been recorded by the EXPECT above, while an empty optional means the
    // file system has no unnamed files. Either way the caller gets nullopt and skips.
    if (!opened || !*opened) return std::nullopt;
    EXPECT_EQ(::write((*opened)->fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return std::move(**opened);
  }

  test_support::TempDir folder_;
};

TEST_F(UnnamedFileTest, HasNoEntryUntilNamedThenHoldsItsBytesWithMode0666LessTheUmask) {
  auto file = written_unnamed_file("content");
  if (!file) GTEST_SKIP() << "no unnamed files on this file system";
  // The file has been written, yet the folder still has no entry: the file has no name until
  // name_unnamed_file gives it one.
  EXPECT_TRUE(entry_names(folder_.path()).empty());
  EXPECT_NE(::fcntl(file->fd(), F_GETFD) & FD_CLOEXEC, 0);

  // name_unnamed_file takes the file by value, so *file is moved from; the result holds the file
  // at the path it was given.
  auto named = name_unnamed_file(std::move(*file), folder_.path(), ".tmpFirst1", ".tmp");

  ASSERT_TRUE(named.has_value()) << named.error().system_text;
  EXPECT_EQ(named->path(), folder_ / ".tmpFirst1");
  EXPECT_EQ(entry_names(folder_.path()), std::set<std::string>{".tmpFirst1"});
  EXPECT_EQ(read_text(named->path()), "content");
  struct stat status {};
  ASSERT_EQ(::stat(named->path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~current_umask());
  EXPECT_TRUE(named->close().has_value());
}

TEST_F(UnnamedFileTest, DrawsAgainWhileTheNameIsTakenAndLeavesTakenEntriesAlone) {
  write_text(folder_ / "taken-file", "keep me");
  std::filesystem::create_directory(folder_ / "taken-folder");
  auto file = written_unnamed_file("new");
  if (!file) GTEST_SKIP() << "no unnamed files on this file system";
  ScriptedNames names{{"taken-file", "taken-folder", "fresh"}};

  auto named = detail::name_unnamed_file(std::move(*file), folder_.path(), names.source());

  ASSERT_TRUE(named.has_value()) << named.error().system_text;
  EXPECT_EQ(named->path(), folder_ / "fresh");
  EXPECT_EQ(names.calls, 3u);
  EXPECT_EQ(read_text(folder_ / "fresh"), "new");
  EXPECT_EQ(read_text(folder_ / "taken-file"), "keep me");
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "taken-folder"));
}

TEST_F(UnnamedFileTest, GivesUpAfter65536TakenNamesAndLeavesNoEntry) {
  write_text(folder_ / "taken", "keep me");
  auto file = written_unnamed_file("new");
  if (!file) GTEST_SKIP() << "no unnamed files on this file system";
  const int fd = file->fd();
  ScriptedNames names{{"taken"}};

  auto named = detail::name_unnamed_file(std::move(*file), folder_.path(), names.source());

  ASSERT_FALSE(named.has_value());
  EXPECT_EQ(named.error().system_text, "too many temporary files exist");
  EXPECT_EQ(named.error().tried, folder_.path());
  EXPECT_EQ(names.calls, 65'536u);
  // On failure the consumed file's descriptor is closed. Since no entry was ever made, the written
  // bytes leave nothing in the folder.
  EXPECT_FALSE(is_open_descriptor(fd));
  EXPECT_EQ(entry_names(folder_.path()), std::set<std::string>{"taken"});
  EXPECT_EQ(read_text(folder_ / "taken"), "keep me");
}

TEST_F(UnnamedFileTest, AFolderThatIsNotThereIsTheSystemText) {
  auto opened = open_unnamed_file(folder_ / "missing");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "No such file or directory");
}

class UniqueFolderTest : public ::testing::Test {
 protected:
  test_support::TempDir parent_;
};

TEST_F(UniqueFolderTest, CreatesAnOwnerOnlyFolderNamedByPrefixAndRandomCharacters) {
  auto folder = create_unique_folder(parent_.path(), ".tmp");
  ASSERT_TRUE(folder.has_value()) << folder.error();

  EXPECT_EQ(folder->parent_path(), parent_.path());
  const std::string name = folder->filename().string();
  EXPECT_TRUE(name.starts_with(".tmp")) << name;
  EXPECT_EQ(name.size(), 10u) << name;
  struct stat status {};
  ASSERT_EQ(::stat(folder->c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // Created with 0700 less the umask, so a umask of 022 leaves it at 0700.
  EXPECT_EQ(status.st_mode & 0777, 0700 & ~current_umask());
}

TEST_F(UniqueFolderTest, DrawsAgainWhileTheNameIsTaken) {
  write_text(parent_ / "taken-file", "keep me");
  std::filesystem::create_directory(parent_ / "taken-folder");
  write_text(parent_ / "taken-folder" / "inside", "mine");
  // The taken folder is tried first and keeps its one entry inside, so an existing folder is never
  // taken over as the new one.
  ScriptedNames names{{"taken-folder", "taken-file", "fresh"}};

  auto folder = detail::create_unique_folder(parent_.path(), names.source());
  ASSERT_TRUE(folder.has_value()) << folder.error();

  EXPECT_EQ(*folder, parent_ / "fresh");
  EXPECT_TRUE(std::filesystem::is_empty(*folder));
  EXPECT_EQ(names.calls, 3u);
  EXPECT_EQ(read_text(parent_ / "taken-file"), "keep me");
  EXPECT_EQ(entry_names(parent_ / "taken-folder"), std::set<std::string>{"inside"});
}

TEST_F(UniqueFolderTest, OtherErrorsEndAtOnceWithTheSystemText) {
  ScriptedNames names{{"a", "b"}};

  auto folder = detail::create_unique_folder(parent_ / "missing" / "deeper", names.source());

  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "No such file or directory");
  EXPECT_EQ(names.calls, 1u);
}

}  // namespace
}  // namespace support::files

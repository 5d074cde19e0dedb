/*
 * Tests detail::save_replacing, which writes bytes to a temporary file in a given folder and
 * renames that file onto a target. Every test runs once per TemporaryFileKind, and AtomicSaveTest
 * also runs each kind with and without sync. Successful saves must leave the target holding
 * exactly the new bytes and no other entry in the folder. Failed saves must report the SaveStep
 * and the strerror text, remove the ".tmp" file they made, and leave the target as it was.
 * Failures come from a folder at the target, a missing or unwritable folder, a file size limit in
 * a child process, and failing sync and close functions passed through detail::FileCalls.
 */
#include "support/files/atomic_save.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>

#include "common/confined_run.hpp"
#include "common/private_mounts.hpp"
#include "common/temp_dir.hpp"
#include "folder_contents.hpp"

namespace support::files {
namespace {

using test_helpers::entry_names;
using test_helpers::read_text;
using test_helpers::write_text;
using Names = std::set<std::string>;

// Checks what every failed save promises: the temporary file was in the
// temporary folder and is gone again.
void expect_temporary_file_removed(const SaveError& error, const std::filesystem::path& temporary_folder) {
  // The temporary file must have been made in the folder the caller named, not next to the target,
  // so a caller can pick where it goes.
  EXPECT_EQ(error.temporary_path.parent_path(), temporary_folder);
  EXPECT_TRUE(error.temporary_path.filename().string().starts_with(".tmp")) << error.temporary_path;
  // symlink_status does not follow links, so even a dangling link left under the temporary name
  // would count as left behind.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(error.temporary_path)));
}

using detail::TemporaryFileKind;

std::string kind_name(TemporaryFileKind kind) { return kind == TemporaryFileKind::unnamed ? "unnamed" : "named"; }

// Every case runs both ways: the unnamed temporary file where the file
// system has them, and the named one it falls back to elsewhere.
class AtomicSaveTest : public ::testing::TestWithParam<std::tuple<bool, TemporaryFileKind>> {
 protected:
  // The first parameter picks whether the save asks for a sync; every test in this suite uses
  // these options.
  SaveOptions options() const { return SaveOptions{.sync = std::get<0>(GetParam())}; }
  std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                                const std::filesystem::path& target, std::string_view bytes,
                                                SaveOptions options) const {
    // Forwards to the detail overload so the test can force the temporary file kind from the
    // second parameter instead of letting the save choose.
    return detail::save_replacing(temporary_folder, target, bytes, options, std::get<1>(GetParam()));
  }

  test_support::TempDir folder_;
};

TEST_P(AtomicSaveTest, ReplacesTheTargetAndLeavesOnlyTheTarget) {
  const auto target = folder_ / "fonts.json";
  // The old content is longer than the new, so any old bytes left past the end of "new" would make
  // the read differ.
  write_text(target, "old content that is longer than the new one");

  const auto saved = save_replacing(folder_.path(), target, "new", options());

  ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
  EXPECT_EQ(read_text(target), "new");
  EXPECT_EQ(entry_names(folder_.path()), Names{"fonts.json"});
}

TEST_P(AtomicSaveTest, CreatesAMissingTargetWithEveryByte) {
  const auto target = folder_ / "data.bin";
  // 3 * 1024 * 1024 + 7 is 3,145,735 bytes, a size that is no multiple of any power of two, so the
  // last piece written is a short one.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  // Byte i is i * 7919 mod 251: byte 0 is a NUL and byte 1 is 7919 - 31 * 251 = 138. NUL bytes in
  // the middle therefore have to survive the save.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);

  const auto saved = save_replacing(folder_.path(), target, bytes, options());

  ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
  // EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch does not print two strings of megabytes.
  EXPECT_TRUE(read_text(target) == bytes);
  EXPECT_EQ(entry_names(folder_.path()), Names{"data.bin"});
}

constexpr TemporaryFileKind both_kinds[] = {TemporaryFileKind::unnamed, TemporaryFileKind::named};

// Four instances, named like sync_unnamed or no_sync_named, from the sync flag crossed with both
// kinds.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutSync, AtomicSaveTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(both_kinds)),
                         [](const auto& test_case) {
                           return std::string(std::get<0>(test_case.param) ? "sync_" : "no_sync_") +
                                  kind_name(std::get<1>(test_case.param));
                         });

// Parameterized only by the temporary file kind; each test passes its own SaveOptions.
class SaveReplacingTest : public ::testing::TestWithParam<TemporaryFileKind> {
 protected:
  std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                                const std::filesystem::path& target, std::string_view bytes,
                                                SaveOptions options) const {
    return detail::save_replacing(temporary_folder, target, bytes, options, GetParam());
  }

  test_support::TempDir folder_;
};

TEST_P(SaveReplacingTest, FailedRenameLeavesTheTargetAsItWasAndNoTemporaryFile) {
  // rename(2) cannot replace a folder with a file.
  const auto target = folder_ / "target";
  // The folder holds a file, so the test can tell whether the rename emptied or replaced it.
  std::filesystem::create_directory(target);
  write_text(target / "inside", "keep me");

  const auto saved = save_replacing(folder_.path(), target, "new", SaveOptions{.sync = true});

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().step, SaveStep::rename);
  EXPECT_EQ(saved.error().system_text, "Is a directory");
  expect_temporary_file_removed(saved.error(), folder_.path());
  EXPECT_EQ(entry_names(folder_.path()), Names{"target"});
  EXPECT_EQ(entry_names(target), Names{"inside"});
  EXPECT_EQ(read_text(target / "inside"), "keep me");
}

TEST_P(SaveReplacingTest, MissingTemporaryFolderFailsAtCreate) {
  const auto target = folder_ / "target.txt";
  write_text(target, "old");

  // The temporary folder does not exist, so no temporary file can be made and there is none to
  // remove.
  const auto saved = save_replacing(folder_ / "missing", target, "new", SaveOptions{});

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().step, SaveStep::create);
  EXPECT_EQ(saved.error().system_text, "No such file or directory");
  // The name it tried, so that an error text can say where.
  EXPECT_EQ(saved.error().temporary_path.parent_path(), folder_ / "missing");
  EXPECT_TRUE(saved.error().temporary_path.filename().string().starts_with(".tmp"));
  EXPECT_EQ(read_text(target), "old");
}

// Root's privileges pass over permission bits, and CI runs as root: the
// save runs in a child process that cannot create the file whoever runs it,
// its folder read-only for it by permission, or by a read-only mount.
TEST_P(SaveReplacingTest, AFolderWhereFilesCannotBeCreatedFailsAtCreate) {
  // what labels the trace, folder_mode is set on the folder before the child runs, confine
  // prepares the child, and text is the strerror text the save must report.
  struct Case {
    const char* what;
    mode_t folder_mode;
    std::function<support::Status(const std::filesystem::path& folder)> confine;
    std::string text;
  };
  // With 0555 nobody has write permission once privileges are given up. With 0755 the folder stays
  // writable by permission, so only the read-only mount can stop the create.
  const Case cases[] = {
      {"no write permission", 0555, [](const auto&) { return test_support::give_up_privileges_over_files(); },
       "Permission denied"},
      {"a read-only mount", 0755,
       [](const std::filesystem::path& folder) -> support::Status {
         // The private mount namespace keeps the read-only mount within the child, so the parent's
         // checks below still see the folder as it was.
         TRY(test_support::enter_private_mount_namespace());
         return test_support::mount_read_only(folder);
       },
       "Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto locked = folder_ / "locked";
    std::filesystem::create_directory(locked);
    const auto target = locked / "target.txt";
    write_text(target, "old");
    // Set in the parent before the child starts, so the child sees the locked folder.
    ASSERT_EQ(::chmod(locked.c_str(), c.folder_mode), 0);

    // Each check in the child returns a failure text of its own, which reaches the parent in
    // run.text.
    const auto run = test_support::run_confined([&] { return c.confine(locked); },
                                                [&]() -> support::Status {
                                                  const auto saved =
                                                      save_replacing(locked, target, "new", SaveOptions{});
                                                  if (saved) return support::fail("the save succeeded");
                                                  if (saved.error().step != SaveStep::create)
                                                    return support::fail("failed after the creation");
                                                  if (saved.error().system_text != c.text)
                                                    return support::fail("failed with " + saved.error().system_text);
                                                  if (saved.error().temporary_path.parent_path() != locked)
                                                    return support::fail("tried elsewhere");
                                                  return support::ok();
                                                });

    ::chmod(locked.c_str(), 0755);
    if (run.refused) GTEST_SKIP() << "the kernel refused a namespace: " << run.text;
    EXPECT_TRUE(run.passed) << run.text;
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(entry_names(locked), Names{"target.txt"});
    // Removed so that the next case's create_directory makes a fresh folder.
    std::filesystem::remove_all(locked);
  }
}

// Saves under a file size limit of 100 bytes, so that the first write(2) is
// partial and the next one fails with EFBIG. Limits are per process: this
// runs in a child process and returns its exit status, 0 when the failure
// was reported and cleaned up as it should be.
int save_under_file_size_limit(const std::filesystem::path& folder, const std::filesystem::path& target,
                               TemporaryFileKind kind) {
  ::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limits are both 100 bytes; 4096 bytes are written, far past the limit.
  const rlimit limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // SIGXFSZ is ignored above, so exceeding the limit makes write(2) fail with EFBIG instead of
  // ending the process with the signal.
  const auto saved = detail::save_replacing(folder, target, std::string(4096, 'x'), SaveOptions{.sync = true}, kind);
  if (saved.has_value()) {
    std::fputs("the save succeeded\n", stderr);
    return 1;
  }
  const SaveError& error = saved.error();
  // All of these must hold: the write step failed with EFBIG's text, the temporary file lay in the
  // folder and is gone, and the target and folder listing are unchanged.
  const bool as_promised = error.step == SaveStep::write && error.system_text == "File too large" &&
                           error.temporary_path.parent_path() == folder &&
                           !std::filesystem::exists(error.temporary_path) && read_text(target) == "old" &&
                           entry_names(folder) == Names{"target.txt"};
  if (!as_promised) std::fprintf(stderr, "unexpected failure: %s\n", error.system_text.c_str());
  return as_promised ? 0 : 1;
}

TEST_P(SaveReplacingTest, FailedWriteRemovesTheTemporaryFileAndKeepsTheTarget) {
  const auto target = folder_ / "target.txt";
  write_text(target, "old");

  // EXPECT_EXIT runs the statement in a child process. std::_Exit ends that child without running
  // destructors, so the child does not remove folder_ while the parent still owns it.
  EXPECT_EXIT(std::_Exit(save_under_file_size_limit(folder_.path(), target, GetParam())), ::testing::ExitedWithCode(0),
              "");
}

// A caller may create the temporary file in the canonical form of the
// target's folder while renaming onto the target by the path the user gave.
TEST_P(SaveReplacingTest, TemporaryFolderMayNameTheTargetsFolderDifferently) {
  std::filesystem::create_directory(folder_ / "real");
  std::filesystem::create_directory_symlink(folder_ / "real", folder_ / "link");
  write_text(folder_ / "real" / "target.txt", "old");

  // Both paths name the same folder, one through the link, so the rename stays within one folder
  // and succeeds.
  const auto saved = save_replacing(folder_ / "real", folder_ / "link" / "target.txt", "new", SaveOptions{});

  ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
  EXPECT_EQ(read_text(folder_ / "real" / "target.txt"), "new");
  EXPECT_EQ(entry_names(folder_ / "real"), Names{"target.txt"});
}

// Mode bits as a test compares them.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat metadata {};
  EXPECT_EQ(::stat(path.c_str(), &metadata), 0) << path;
  // Masking with 07777 keeps the permission, set-ID and sticky bits and drops the file type. A
  // regular file with st_mode 0100644 gives 0644.
  return metadata.st_mode & 07777;
}

TEST_P(SaveReplacingTest, AReplacedFileKeepsItsPermissionBits) {
  struct Case {
    mode_t before;
    mode_t after;
  };
  // Each pair is the mode set on the old target and the mode the saved file must have.
  const Case cases[] = {
      {0600, 0600},
      {0640, 0640},
      {0755, 0755},
      {0444, 0444},
      // New content does not inherit set-user-ID, set-group-ID or sticky.
      {04755, 0755},
      {02750, 0750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.before);
    const auto target = folder_ / "target.txt";
    write_text(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), c.before), 0);

    const auto saved = save_replacing(folder_.path(), target, "new", SaveOptions{});

    ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
    EXPECT_EQ(read_text(target), "new");
    EXPECT_EQ(mode_of(target), c.after);
    EXPECT_EQ(entry_names(folder_.path()), Names{"target.txt"});
    // Removed because a 0444 file could not be reopened for writing by the next case's write_text
    // unless the test runs as root.
    std::filesystem::remove(target);
  }
}

// The mode is the file's that a link at the target leads to; the link
// itself is replaced.
TEST_P(SaveReplacingTest, ALinkAtTheTargetGivesTheModeOfWhatItLeadsTo) {
  const auto real = folder_ / "real.txt";
  write_text(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  // Only the link's own folder entry is the target; real.txt must stay untouched.
  std::filesystem::create_symlink(real, folder_ / "link.txt");

  const auto saved = save_replacing(folder_.path(), folder_ / "link.txt", "new", SaveOptions{});

  ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
  // symlink_status does not follow links, so this proves the link was replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_ / "link.txt")));
  EXPECT_EQ(mode_of(folder_ / "link.txt"), 0600);
  EXPECT_EQ(read_text(real), "old");
}

// Sets the process's umask while it lives.
class Umask {
 public:
  // umask(2) returns the mask it replaces; the destructor puts it back so later tests see the
  // process's usual mask.
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

TEST_P(SaveReplacingTest, ANewFileGetsTheModeTheUmaskLeaves) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  // A new file asks for 0666 and the umask clears bits from it: 0666 with 022 cleared is 0644, and
  // with 077 cleared it is 0600.
  for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{027, 0640}, Case{0, 0666}}) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask);
    const auto target = folder_ / "new.txt";
    std::expected<void, SaveError> saved;
    {
      // Scoped to the save alone, so the mask is restored before any assertion can return from the
      // test.
      const Umask mask(c.umask);
      saved = save_replacing(folder_.path(), target, "new", SaveOptions{});
    }
    ASSERT_TRUE(saved.has_value()) << saved.error().system_text;
    EXPECT_EQ(mode_of(target), c.mode);
    std::filesystem::remove(target);
  }
}

// Stand-ins for fsync(2) and close(2) that fail as a device that lost the
// data would; the failing close still lets the descriptor go, as close(2)
// does.
int failing_sync(int) {
  // EIO is the error a device reports when it could not store the data.
  errno = EIO;
  return -1;
}

int failing_close(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}

int close_on_a_full_disk(int fd) {
  ::close(fd);
  errno = ENOSPC;
  return -1;
}

TEST_P(SaveReplacingTest, AFailedSyncOrCloseFailsTheSaveBeforeTheRename) {
  struct Case {
    const char* what;
    detail::FileCalls calls;
    SaveStep step;
    std::string text;
  };
  // A failed close is reported as the write step, not as a step of its own, and keeps the errno
  // that close set.
  const Case cases[] = {
      {"the sync", {.sync = failing_sync, .close = ::close}, SaveStep::sync, "Input/output error"},
      {"the close", {.sync = ::fsync, .close = failing_close}, SaveStep::write, "Input/output error"},
      {"the close, out of room",
       {.sync = ::fsync, .close = close_on_a_full_disk},
       SaveStep::write,
       "No space left on device"},
  };
  const auto target = folder_ / "target.txt";
  write_text(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto saved =
        detail::save_replacing(folder_.path(), target, "new", SaveOptions{.sync = true}, GetParam(), c.calls);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().step, c.step);
    EXPECT_EQ(saved.error().system_text, c.text);
    expect_temporary_file_removed(saved.error(), folder_.path());
    EXPECT_EQ(read_text(target), "old");
    // The old file keeps its 0600, so none of the failures reached the target.
    EXPECT_EQ(mode_of(target), 0600);
    EXPECT_EQ(entry_names(folder_.path()), Names{"target.txt"});
  }
}

// Without a sync asked for, none is made: a save that must not wait for the
// device does not.
TEST_P(SaveReplacingTest, SyncsOnlyWhenAsked) {
  const auto target = folder_ / "target.txt";
  for (const bool sync : {false, true}) {
    SCOPED_TRACE(sync);
    // The sync function always fails, so the save can succeed only if it never calls it. The first
    // pass creates the target and the second replaces it.
    const auto saved = detail::save_replacing(folder_.path(), target, "new", SaveOptions{.sync = sync}, GetParam(),
                                              {.sync = failing_sync, .close = ::close});
    // Without sync the save must succeed; with sync the failing sync must fail it.
    EXPECT_EQ(saved.has_value(), !sync);
  }
}

// Instances are named "unnamed" and "named" after kind_name.
INSTANTIATE_TEST_SUITE_P(BothKinds, SaveReplacingTest, ::testing::ValuesIn(both_kinds),
                         [](const auto& test_case) { return kind_name(test_case.param); });

}  // namespace
}  // namespace support::files

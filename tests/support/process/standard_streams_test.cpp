/*
 * Tests open_closed_standard_streams in forked children. Each case closes some of descriptors 0 to
 * 2, calls the function, and reports through its exit code. Each closed descriptor must now be
 * /dev/null opened read-write, each open one must still be the same file, and the next open must
 * get a number above 2. The parent only waits and reads that exit code, so closing descriptors
 * never touches the test process.
 */
#include "support/process/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// What a child found, as its exit code: 0 when all is well.
enum Finding : int {
  all_well = 0,
  call_failed = 1,
  // Offsets plus the descriptor number: exit 11 means stdout did not become /dev/null, and exit 22
  // means stderr was swapped for another file.
  not_null_device = 10,  // + the descriptor
  replaced = 20,         // + the descriptor
  next_open_took_a_standard_number = 30,
};

// Returns the descriptor's stat, or nullopt when fstat fails, for example when the descriptor is
// closed.
std::optional<struct stat> identity(int fd) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return std::nullopt;
  return facts;
}

bool is_null_device(int fd, const struct stat& null_device) {
  const auto facts = identity(fd);
  // The descriptor must be a character device with /dev/null's device number, and it must be open
  // for both reading and writing.
  return facts && S_ISCHR(facts->st_mode) && facts->st_rdev == null_device.st_rdev &&
         (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

// In a forked child: only descriptor calls, no allocation, then _exit.
[[noreturn]] void close_and_reopen(const std::vector<int>& closed, const struct stat& null_device) {
  // Taken before anything is closed, so descriptors left open can be compared by device and inode
  // afterwards.
  std::array<std::optional<struct stat>, 3> before{identity(0), identity(1), identity(2)};
  for (int fd : closed) ::close(fd);
  if (!support::process::open_closed_standard_streams()) ::_exit(call_failed);
  for (int fd = 0; fd <= 2; ++fd) {
    bool was_closed = false;
    for (int c : closed) was_closed = was_closed || c == fd;
    if (was_closed) {
      if (!is_null_device(fd, null_device)) ::_exit(not_null_device + fd);
    } else if (before[fd]) {
      const auto now = identity(fd);
      if (!now || now->st_dev != before[fd]->st_dev || now->st_ino != before[fd]->st_ino) ::_exit(replaced + fd);
    }
  }
  const int next = ::open("/dev/null", O_RDONLY);
  // open takes the lowest free number, so a result of 2 or less means a standard slot was still
  // free; a failed open (-1) also lands here.
  if (next <= 2) ::_exit(next_open_took_a_standard_number);
  ::_exit(all_well);
}

TEST(OpenClosedStandardStreams, EachClosedOneBecomesTheNullDeviceAndOpenOnesStay) {
  struct Case {
    const char* what;
    std::vector<int> closed;
  };
  const std::vector<Case> cases = {
      {"none closed", {}},
      {"input closed", {0}},
      {"output closed", {1}},
      {"error closed", {2}},
      {"output and error closed", {1, 2}},
      {"input and error closed", {0, 2}},
      {"all three closed", {0, 1, 2}},
  };
  struct stat null_device {};
  ASSERT_EQ(::stat("/dev/null", &null_device), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // close_and_reopen never returns, so the child leaves through _exit and never runs the rest of
    // the loop.
    if (child == 0) close_and_reopen(c.closed, null_device);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that crashed instead of exiting fails here, before its code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), all_well);
  }
}

}  // namespace

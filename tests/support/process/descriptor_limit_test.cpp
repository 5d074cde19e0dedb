// The program's own descriptor limit raised at start, and what its children
// get: the soft limit it was started with, and none of its descriptors, even
// where the system refuses close_range and the program's raised limit would
// make a loop over every descriptor number a million closes long.
//
// Each case runs in a child of the test process (run_confined): the limit
// and the record of it are the whole process's, and a seccomp filter stays
// with the process it was installed in.

#include "support/process/descriptor_limit.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/confined_run.hpp"
#include "helper_process.hpp"
#include "support/os_error.hpp"
#include "support/process/run.hpp"

namespace {

using support::process::run_to_completion;

// The soft limit the program is started with in these cases, far below the
// hard limit it raises its own to.
constexpr rlim_t start_limit = 256;

rlimit own_limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return limit;
}

// Skips a test where the hard limit leaves no room above the start limit.
bool hard_limit_too_low() { return own_limit().rlim_max < 4 * start_limit; }

// The program as a desktop session starts it: the soft limit low, the hard
// one high; then its start-up raise.
support::Status started_low_then_raised() {
  rlimit limit = own_limit();
  limit.rlim_cur = start_limit;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return support::fail("setrlimit: " + support::os_error_text(errno));
  return support::process::raise_descriptor_limit();
}

std::string limits_text(rlim_t soft, rlim_t hard) { return std::to_string(soft) + " " + std::to_string(hard) + "\n"; }

TEST(DescriptorLimit, TheSoftLimitIsRaisedToTheHardOneAndTheLimitAtStartKept) {
  if (hard_limit_too_low()) GTEST_SKIP() << "the hard descriptor limit is " << own_limit().rlim_max;
  const auto run = test_support::run_confined(started_low_then_raised, []() -> support::Status {
    const rlimit raised = own_limit();
    if (raised.rlim_cur != raised.rlim_max)
      return support::fail("the soft limit stayed " + std::to_string(raised.rlim_cur));
    if (support::process::descriptor_limit_at_start() != start_limit)
      return support::fail("the limit at start is lost");
    // A second raise finds the limits equal and keeps what the first saw.
    TRY(support::process::raise_descriptor_limit());
    if (support::process::descriptor_limit_at_start() != start_limit)
      return support::fail("a second raise replaced the limit at start");
    return support::ok();
  });
  ASSERT_FALSE(run.refused) << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

class ChildDescriptorLimit : public testing::TestWithParam<bool> {};

TEST_P(ChildDescriptorLimit, IsTheSoftLimitTheProgramStartedWith) {
  if (hard_limit_too_low()) GTEST_SKIP() << "the hard descriptor limit is " << own_limit().rlim_max;
  const bool tied = GetParam();
  const auto run = test_support::run_confined(started_low_then_raised, [tied]() -> support::Status {
    auto command = process_test::helper_command({"limits"});
    command.die_with_starting_thread = tied;
    TRY_ASSIGN(const auto output, run_to_completion(command));
    const std::string expected = limits_text(start_limit, own_limit().rlim_max);
    if (output.stdout_bytes != expected)
      return support::fail("the child has " + output.stdout_bytes + ", not " + expected);
    return support::ok();
  });
  ASSERT_FALSE(run.refused) << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

INSTANTIATE_TEST_SUITE_P(Ways, ChildDescriptorLimit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& way) { return way.param ? "Tied" : "Untied"; });

// Where close_range is refused (an older kernel, a sandbox), as a seccomp
// filter makes it here: the descriptors the child must not get are closed
// some other way, and never by a close past `trap_fd`, which no descriptor
// of the test reaches and which ends the process that tries (SIGSYS): a loop
// over the program's raised limit would.
constexpr unsigned trap_fd = 2 * start_limit;
// A descriptor the program holds without close-on-exec, numbered above its
// start limit: only its raised limit lets it have one there.
constexpr int stray_fd = start_limit + 44;

struct Refusal {
  const char* name;
  bool listing_refused;  // reading /proc/self/fd fails too (getdents64 refused)
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

constexpr std::string_view filter_refused = "no filter: ";

support::Status refuse_close_range(bool refuse_listing) {
  const unsigned listing_action = refuse_listing ? SECCOMP_RET_ERRNO | ENOSYS : SECCOMP_RET_ALLOW;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getdents64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, listing_action),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
      // The descriptor's number: the low half of the first argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, trap_fd, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return support::fail(std::string(filter_refused) + support::os_error_text(errno));
  if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
    return support::fail(std::string(filter_refused) + support::os_error_text(errno));
  return support::ok();
}

class CloseRangeRefused : public testing::TestWithParam<Refusal> {};

TEST_P(CloseRangeRefused, TheChildStartsWithoutALoopOverTheRaisedLimit) {
  if (hard_limit_too_low()) GTEST_SKIP() << "the hard descriptor limit is " << own_limit().rlim_max;
  if (own_limit().rlim_max <= trap_fd) GTEST_SKIP() << "no room for the trap";
  const Refusal& refusal = GetParam();
  const auto run = test_support::run_confined(
      [&refusal]() -> support::Status {
        TRY(started_low_then_raised());
        const int stray = ::open("/dev/null", O_RDONLY);
        if (stray < 0 || ::dup2(stray, stray_fd) != stray_fd)
          return support::fail("no stray descriptor: " + support::os_error_text(errno));
        ::close(stray);
        return refuse_close_range(refusal.listing_refused);
      },
      [&refusal]() -> support::Status {
        // Without a listing the helper cannot list its own descriptors either.
        auto command = process_test::helper_command(refusal.listing_refused ? std::vector<std::string>{"exit", "0"}
                                                                            : std::vector<std::string>{"fds"});
        TRY_ASSIGN(const auto output, run_to_completion(command));
        if (output.signal) return support::fail("the child ended by signal " + std::to_string(*output.signal));
        if (output.status != 0) return support::fail("the child exited with " + std::to_string(output.status));
        if (refusal.listing_refused) return support::ok();
        std::istringstream lines(output.stdout_bytes);
        std::string numbers;
        for (std::string line; std::getline(lines, line);) numbers += line.substr(0, line.find(' ')) + " ";
        if (numbers != "0 1 2 ") return support::fail("the child holds the descriptors " + numbers);
        return support::ok();
      });
  // Some sandboxes refuse seccomp filters themselves.
  if (run.refused && run.text.starts_with(filter_refused)) GTEST_SKIP() << run.text;
  ASSERT_FALSE(run.refused) << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

INSTANTIATE_TEST_SUITE_P(Refusals, CloseRangeRefused,
                         testing::Values(Refusal{"DescriptorsListed", false}, Refusal{"NoListingEither", true}),
                         [](const testing::TestParamInfo<Refusal>& refusal) {
                           return std::string(refusal.param.name);
                         });

}  // namespace

/*
 * Checks that a WritePipe write to a pipe whose reader has gone fails with "Broken pipe" and
 * leaves neither a pending SIGPIPE nor a changed signal mask behind, under three SIGPIPE
 * dispositions. The fixture sets the disposition in SetUp and restores both the saved action and
 * the saved thread mask in TearDown, so no parameter leaks into the next test. One test closes the
 * reader before writing and one closes it while a write waits in a full pipe. A last test checks
 * that pipes closed on this side report a bad descriptor.
 */
#include "support/process/pipe.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>

#include "helper_process.hpp"
#include "support/process/spawn.hpp"

namespace {

using process_test::piped_helper_command;
using process_test::read_line;

// sigismember gives 1, 0, or -1 for an invalid signal; comparing with 1 counts an error as "not a
// member".
bool is_member(const sigset_t& set, int signal_number) { return sigismember(&set, signal_number) == 1; }

sigset_t pending_signals() {
  sigset_t pending;
  // Emptied first so a failing sigpending still yields an empty set rather than garbage.
  sigemptyset(&pending);
  sigpending(&pending);
  return pending;
}

sigset_t blocked_signals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  // A null new set makes pthread_sigmask only read this thread's mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
  return blocked;
}

// How this program treats SIGPIPE when it writes to a child that has closed
// its standard input.
enum class Sigpipe { default_action, ignored, blocked_by_caller };

class WriteToClosedReader : public testing::TestWithParam<Sigpipe> {
 protected:
  void SetUp() override {
    // Saved before any change, whatever the action was, so TearDown puts back exactly what was
    // there.
    sigaction(SIGPIPE, nullptr, &saved_action_);
    saved_mask_ = blocked_signals();
    // signal(SIG_IGN) changes the disposition for the whole process, which is why TearDown
    // restores it with sigaction.
    if (GetParam() == Sigpipe::ignored) signal(SIGPIPE, SIG_IGN);
    if (GetParam() == Sigpipe::blocked_by_caller) {
      sigset_t sigpipe_only;
      sigemptyset(&sigpipe_only);
      sigaddset(&sigpipe_only, SIGPIPE);
      // Blocking only affects this thread; a SIGPIPE raised here would then stay pending instead
      // of acting, which the pending checks below catch.
      pthread_sigmask(SIG_BLOCK, &sigpipe_only, nullptr);
    }
  }
  void TearDown() override {
    sigaction(SIGPIPE, &saved_action_, nullptr);
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  struct sigaction saved_action_ {};
  sigset_t saved_mask_{};
};

TEST_P(WriteToClosedReader, FailsWithBrokenPipeAndLeavesNoSignalBehind) {
  auto child = spawn(piped_helper_command({"close-stdin"}));
  ASSERT_TRUE(child) << child.error();
  auto in = child->take_stdin();
  auto out = child->take_stdout();
  ASSERT_EQ(read_line(*out), "closed");
  // Read after SetUp, so it is true only for blocked_by_caller; the write must leave it as it was.
  const bool was_blocked = is_member(blocked_signals(), SIGPIPE);

  // More than a pipe holds, so a write that ignored the closed reader would block.
  const auto written = in->write_all(std::string(1024 * 1024, 'x'));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
  // Under the default action a delivered SIGPIPE would have ended the test program; when blocked,
  // it would stay pending, and this check sees that.
  EXPECT_FALSE(is_member(pending_signals(), SIGPIPE));
  EXPECT_EQ(is_member(blocked_signals(), SIGPIPE), was_blocked);

  ASSERT_TRUE(child->kill());
  // A child ended by a signal is reported as 128 plus its number, 137 for SIGKILL.
  EXPECT_EQ(child->wait(), 128 + SIGKILL);
}

// The reader goes while a write waits for room in a full pipe: the kernel
// ends that write short and raises SIGPIPE all the same.
TEST_P(WriteToClosedReader, AReaderGoingDuringAWriteLeavesNoSignalBehind) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  support::process::OwnedFd read_end(ends[0]);
  support::process::WritePipe write_end{support::process::OwnedFd(ends[1])};
  // F_GETPIPE_SZ gives the pipe's capacity in bytes, commonly 65536.
  const int capacity = ::fcntl(read_end.get(), F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  std::thread reader_goes([&] {
    int held = 0;
    // The pipe holding capacity bytes means the writer is now blocked waiting for room, which is
    // when the reader must go.
    while (::ioctl(read_end.get(), FIONREAD, &held) == 0 && held < capacity) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    read_end.close();
  });
  const bool was_blocked = is_member(blocked_signals(), SIGPIPE);

  // Sixteen times the capacity, 1 MiB for a 64 KiB pipe, so the write is still mid-way when the
  // reader closes.
  const auto written = write_end.write_all(std::string(static_cast<std::size_t>(capacity) * 16, 'x'));
  // Joined before any ASSERT can return, since destroying a joinable std::thread calls
  // std::terminate.
  reader_goes.join();

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
  EXPECT_FALSE(is_member(pending_signals(), SIGPIPE));
  EXPECT_EQ(is_member(blocked_signals(), SIGPIPE), was_blocked);
}

INSTANTIATE_TEST_SUITE_P(Dispositions, WriteToClosedReader,
                         testing::Values(Sigpipe::default_action, Sigpipe::ignored, Sigpipe::blocked_by_caller),
                         [](const testing::TestParamInfo<Sigpipe>& case_info) {
                           switch (case_info.param) {
                             case Sigpipe::default_action:
                               return std::string("DefaultAction");
                             case Sigpipe::ignored:
                               return std::string("Ignored");
                             case Sigpipe::blocked_by_caller:
                               return std::string("BlockedByCaller");
                           }
                           // Reached only for a value outside the enum; every listed value returns
                           // above.
                           return std::string();
                         });

TEST(Pipe, ClosedPipeReportsABadDescriptor) {
  auto child = spawn(piped_helper_command({"exit", "0"}));
  ASSERT_TRUE(child) << child.error();
  auto in = child->take_stdin();
  auto out = child->take_stdout();
  in->close();
  out->close();
  EXPECT_FALSE(in->is_open());
  // Using a closed pipe yields the EBADF text instead of reaching some other descriptor.
  EXPECT_EQ(in->write_all("x").error(), "Bad file descriptor");
  char byte = 0;
  EXPECT_EQ(out->read({&byte, 1}).error(), "Bad file descriptor");
  EXPECT_EQ(child->wait(), 0);
}

}  // namespace

// The runtime's standard error as the shell passes it on: every byte to the
// shell's own standard error as it comes, and drained to the end even when
// the shell's standard error cannot take it.

#include "project_sessions/runtime/forward_local_stderr.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "common/temp_dir.hpp"
#include "launch_harness.hpp"
#include "test_pipes.hpp"

namespace {

using project_sessions::forward_local_stderr;
using project_sessions_test::patience;
using project_sessions_test::ready_within;
using support::process::OwnedFd;
using support::process::ReadPipe;

std::future<void> start_forwarder(OwnedFd from, int to) {
  return std::async(std::launch::async,
                    [fd = std::move(from), to]() mutable { forward_local_stderr(ReadPipe(std::move(fd)), to); });
}

TEST(ForwardLocalStderr, PassesEveryByteOnAsItComes) {
  auto runtime = project_sessions_test::make_test_pipe();
  auto shell = project_sessions_test::make_test_pipe();
  auto forwarder = start_forwarder(std::move(runtime.read_end), shell.write_end.get());

  // Nothing waits for a full block or the end of the stream.
  ASSERT_TRUE(project_sessions_test::write_everything(runtime.write_end.get(), "warning: slow font\n"));
  EXPECT_EQ(project_sessions_test::read_exactly(shell.read_end.get(), 19), "warning: slow font\n");

  auto received = project_sessions_test::read_to_end(std::move(shell.read_end));
  const std::string rest = project_sessions_test::all_byte_values(3 << 20);
  auto written = project_sessions_test::write_then_close(std::move(runtime.write_end), rest);
  ASSERT_TRUE(ready_within(forwarder, patience)) << "the forwarder did not end with the runtime's stream";
  EXPECT_TRUE(written.get());
  shell.write_end.close();
  ASSERT_TRUE(ready_within(received, patience));
  const std::string passed_on = received.get();
  EXPECT_EQ(passed_on.size(), rest.size());
  EXPECT_TRUE(passed_on == rest) << "the bytes changed on the way";
}

// A standard error that fails every write, and how the test makes it.
struct BrokenStderr {
  const char* name;
  std::function<OwnedFd(const test_support::TempDir&)> open;
};

void PrintTo(const BrokenStderr& c, std::ostream* out) { *out << c.name; }

class UnwritableStderr : public ::testing::TestWithParam<BrokenStderr> {};

TEST_P(UnwritableStderr, StillDrainsTheRuntimesStreamToItsEnd) {
  test_support::TempDir scratch;
  OwnedFd destination = GetParam().open(scratch);
  ASSERT_TRUE(destination.is_open());
  auto runtime = project_sessions_test::make_test_pipe();
  auto forwarder = start_forwarder(std::move(runtime.read_end), destination.get());

  // Many times what a pipe holds: the runtime finishes only if all is read.
  auto written = project_sessions_test::write_then_close(std::move(runtime.write_end),
                                                         project_sessions_test::all_byte_values(4 << 20));
  ASSERT_TRUE(ready_within(written, patience)) << "the runtime's writes block: its stream is no longer read";
  EXPECT_TRUE(written.get()) << "the runtime's stream was closed before its end";
  EXPECT_TRUE(ready_within(forwarder, patience));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, UnwritableStderr,
    ::testing::Values(
        // No room: every write fails with ENOSPC.
        BrokenStderr{"Full",
                     [](const test_support::TempDir&) { return OwnedFd(::open("/dev/full", O_WRONLY | O_CLOEXEC)); }},
        // As a closed standard error answers: EBADF.
        BrokenStderr{"NotOpenForWriting",
                     [](const test_support::TempDir&) { return OwnedFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }},
        // A pipe whose reader has gone: EPIPE, and no SIGPIPE to end this program.
        BrokenStderr{"ReaderGone",
                     [](const test_support::TempDir&) {
                       auto pipe = project_sessions_test::make_test_pipe();
                       pipe.read_end.close();
                       return std::move(pipe.write_end);
                     }}),
    [](const ::testing::TestParamInfo<BrokenStderr>& param) { return std::string(param.param.name); });

TEST(ForwardLocalStderr, AReadErrorEndsTheForwarder) {
  test_support::TempDir folder;
  OwnedFd unreadable(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(unreadable.is_open());
  OwnedFd destination(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto forwarder = start_forwarder(std::move(unreadable), destination.get());
  EXPECT_TRUE(ready_within(forwarder, patience)) << "the forwarder kept retrying a failing read";
}

}  // namespace

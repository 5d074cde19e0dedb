// The runtime's standard output as the shell reads it: the first line goes to
// the launch as soon as it is complete, and everything after it is drained.

#include "project_sessions/runtime/read_local_address.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/temp_dir.hpp"
#include "launch_harness.hpp"
#include "test_pipes.hpp"

namespace {

using project_sessions::announce_channel;
using project_sessions::AnnounceMessage;
using project_sessions::AnnounceReceiver;
using project_sessions::first_line_limit;
using project_sessions::read_local_address;
using project_sessions_test::patience;
using project_sessions_test::ready_within;
using support::process::OwnedFd;
using support::process::ReadPipe;

constexpr const char* exited_before = "The local process exited before reporting its address.";
constexpr const char* not_utf8 = "stream did not contain valid UTF-8";

// The body on a thread of its own, as the launch runs it.
struct RunningReader {
  AnnounceReceiver announced;
  std::future<void> ended;
};

RunningReader start_reader(OwnedFd read_end) {
  auto [sender, receiver] = announce_channel();
  auto ended = std::async(std::launch::async, [sender = std::move(sender), fd = std::move(read_end)]() mutable {
    read_local_address(std::move(sender), ReadPipe(std::move(fd)));
  });
  return {std::move(receiver), std::move(ended)};
}

struct OutputCase {
  const char* name;
  std::string output;  // everything the runtime writes before it closes its output
  AnnounceMessage expected;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

OutputCase line(const char* name, std::string output, std::string expected) {
  return {name, std::move(output), std::move(expected)};
}
OutputCase error(const char* name, std::string output, const char* expected) {
  return {name, std::move(output), support::fail(expected)};
}

class FirstLine : public ::testing::TestWithParam<OutputCase> {};

TEST_P(FirstLine, IsSentWithoutItsLineEndingAndTheRestIsDrained) {
  const OutputCase& c = GetParam();
  auto pipe = project_sessions_test::make_test_pipe();
  auto written = project_sessions_test::write_then_close(std::move(pipe.write_end), c.output);
  auto reader = start_reader(std::move(pipe.read_end));

  auto message = reader.announced.wait_for(patience);
  ASSERT_TRUE(message.has_value()) << "no message";
  EXPECT_EQ(*message, c.expected);
  ASSERT_TRUE(ready_within(written, patience)) << "the runtime's writes were not all taken";
  EXPECT_TRUE(written.get());
  EXPECT_TRUE(ready_within(reader.ended, patience)) << "the reader did not end at the end of the stream";
}

const std::string address_line = "Vanto local prototype: http://127.0.0.1:5000/";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FirstLine,
    ::testing::Values(
        error("NothingAtAll", "", exited_before), line("AnEmptyLine", "\n", ""),
        line("OnlyCarriageReturnAndLineFeed", "\r\n", ""), line("LineFeed", address_line + "\n", address_line),
        line("CarriageReturnAndLineFeed", address_line + "\r\n", address_line),
        line("OnlyOneCarriageReturnGoes", address_line + "\r\r\n", address_line + "\r"),
        // A carriage return goes only with the line feed after it.
        line("EndOfStreamWithoutLineFeed", address_line, address_line),
        line("EndOfStreamAfterCarriageReturn", address_line + "\r", address_line + "\r"),
        line("CarriageReturnAfterTheLineFeedIsLaterOutput", address_line + "\n\r", address_line),
        line("LaterLinesDropped", address_line + "\nserving\nmore\n", address_line),
        line("LaterBytesNeedNotBeUtf8", address_line + "\n\xff\xfe\n", address_line),
        line("ALineLongerThanTheBuffer", std::string(20000, 'a') + "\nrest", std::string(20000, 'a')),
        // A two-byte character across the first read's end.
        line("ACharacterAcrossTheBuffersEnd", std::string(8191, 'a') + "\u00e9\n", std::string(8191, 'a') + "\u00e9"),
        error("NotUtf8", "Vanto \xff\xfe prototype\n", not_utf8), error("NotUtf8WithoutLineFeed", "\xc3", not_utf8),
        // Lines are kept up to the limit; one that runs on past it is cut there.
        line("ExactlyTheLimit", std::string(first_line_limit, 'a') + "\r\nrest", std::string(first_line_limit, 'a')),
        line("PastTheLimit", std::string(first_line_limit + 9000, 'a') + "\n", std::string(first_line_limit, 'a')),
        // The cut falls inside a character, which goes whole.
        line("ACharacterAcrossTheLimit", std::string(first_line_limit - 1, 'a') + "\u00e9 and on\n",
             std::string(first_line_limit - 1, 'a')),
        line("AFourByteCharacterAcrossTheLimit", std::string(first_line_limit - 2, 'a') + "\U0001F600 and on",
             std::string(first_line_limit - 2, 'a')),
        // Invalid before the cut stays invalid.
        error("NotUtf8BeforeTheLimit", std::string(first_line_limit - 1, 'a') + "\xff" + std::string(100, 'a'),
              not_utf8),
        // Much more than a pipe holds after the first line.
        line("MegabytesAfterTheLine", address_line + "\n" + project_sessions_test::all_byte_values(4 << 20),
             address_line)),
    [](const ::testing::TestParamInfo<OutputCase>& param) { return std::string(param.param.name); });

TEST(ReadLocalAddress, SendsTheLineAsSoonAsItIsCompleteThenKeepsDraining) {
  auto pipe = project_sessions_test::make_test_pipe();
  auto reader = start_reader(std::move(pipe.read_end));
  // Declared after the reader: a failing check closes it first, which ends
  // the reader, rather than leave the reader's end waiting for it.
  OwnedFd runtime_output = std::move(pipe.write_end);

  // In pieces, as a runtime may write it; the output stays open afterwards.
  ASSERT_TRUE(project_sessions_test::write_everything(runtime_output.get(), "Vanto local "));
  ASSERT_TRUE(project_sessions_test::write_everything(runtime_output.get(), "prototype: http://127.0.0.1:5000/\r"));
  ASSERT_TRUE(project_sessions_test::write_everything(runtime_output.get(), "\nfirst log line\n"));
  auto message = reader.announced.wait_for(patience);
  ASSERT_TRUE(message.has_value()) << "the line was held back while the output stayed open";
  EXPECT_EQ(*message, AnnounceMessage(address_line));

  // Still read afterwards: far more than a pipe holds goes through.
  auto written = project_sessions_test::write_then_close(std::move(runtime_output),
                                                         project_sessions_test::all_byte_values(8 << 20));
  ASSERT_TRUE(ready_within(written, patience)) << "later output is no longer read";
  EXPECT_TRUE(written.get());
  EXPECT_TRUE(ready_within(reader.ended, patience));
}

TEST(ReadLocalAddress, ALineWithoutEndIsSentCutAtOnceAndTheRestIsDrained) {
  auto pipe = project_sessions_test::make_test_pipe();
  auto reader = start_reader(std::move(pipe.read_end));
  OwnedFd runtime_output = std::move(pipe.write_end);

  // Past the limit, with the output left open: the message may not wait for
  // a line feed or the end of the stream.
  ASSERT_TRUE(project_sessions_test::write_everything(runtime_output.get(), std::string(first_line_limit + 1, 'x')));
  auto message = reader.announced.wait_for(patience);
  ASSERT_TRUE(message.has_value()) << "the cut line was held back";
  EXPECT_EQ(*message, AnnounceMessage(std::string(first_line_limit, 'x')));

  auto written = project_sessions_test::write_then_close(std::move(runtime_output), std::string(8 << 20, 'x'));
  ASSERT_TRUE(ready_within(written, patience)) << "later output is no longer read";
  EXPECT_TRUE(written.get());
  EXPECT_TRUE(ready_within(reader.ended, patience));
}

TEST(ReadLocalAddress, AReadErrorIsSentAndEndsTheReader) {
  // Reading a folder fails every time (EISDIR): a reader that retried it
  // would never end.
  test_support::TempDir folder;
  OwnedFd unreadable(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(unreadable.is_open());
  auto reader = start_reader(std::move(unreadable));

  auto message = reader.announced.wait_for(patience);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, AnnounceMessage(support::fail("Is a directory")));
  EXPECT_TRUE(ready_within(reader.ended, patience)) << "the reader kept retrying a failing read";
}

TEST(ReadLocalAddress, ALineSentAfterTheLaunchGaveUpIsDroppedHarmlessly) {
  auto pipe = project_sessions_test::make_test_pipe();
  std::future<void> ended;
  {
    auto reader = start_reader(std::move(pipe.read_end));
    ended = std::move(reader.ended);
  }
  auto written = project_sessions_test::write_then_close(std::move(pipe.write_end), address_line + "\nmore\n");
  EXPECT_TRUE(ready_within(ended, patience));
  EXPECT_TRUE(ready_within(written, patience));
}

}  // namespace

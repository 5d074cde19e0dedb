#include "project_sessions/read_local_address.hpp"

#include <array>
#include <string>

#include "support/text/utf8.hpp"

namespace project_sessions {
namespace {

using Buffer = std::array<char, output_buffer_size>;

// The first line, without its line ending, or what took its place. Bytes
// read past the line feed are dropped here: nobody wants later output.
AnnounceMessage first_line(support::process::ReadPipe& output, Buffer& buffer) {
  std::string line;
  bool line_feed_seen = false;
  while (!line_feed_seen) {
    TRY_ASSIGN(const std::size_t count, output.read(buffer));
    if (count == 0) break;
    const std::string_view bytes(buffer.data(), count);
    const std::size_t line_feed = bytes.find('\n');
    line_feed_seen = line_feed != std::string_view::npos;
    line.append(line_feed_seen ? bytes.substr(0, line_feed + 1) : bytes);
  }
  if (line.empty()) return support::fail(std::string(exited_before_address_text));
  if (line.ends_with('\n')) {
    line.pop_back();
    if (line.ends_with('\r')) line.pop_back();
  }
  return support::text::require_utf8(std::move(line));
}

// Until the end of the stream or the first read error. After a failed first
// line this is one more read, which ends it at once for a pipe that keeps
// failing.
void drain(support::process::ReadPipe& output, Buffer& buffer) {
  for (;;) {
    auto count = output.read(buffer);
    if (!count || *count == 0) return;
  }
}

}  // namespace

void read_local_address(AnnounceSender announce, support::process::ReadPipe output) {
  Buffer buffer;
  announce.send(first_line(output, buffer));
  drain(output, buffer);
}

}  // namespace project_sessions

#include "project_sessions/runtime/read_local_address.hpp"

#include <array>
#include <string>

#include "support/text/utf8.hpp"

namespace project_sessions {
namespace {

using Buffer = std::array<char, output_buffer_size>;

// How many bytes a character starting with `lead` takes; 1 for a byte that
// starts none, which validation then refuses.
std::size_t character_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// A line cut at the limit may end inside a character; that part of it is
// the cut's doing, not the runtime's, and must not make the line invalid.
void drop_cut_character(std::string& line) {
  for (std::size_t back = 1; back <= 3 && back <= line.size(); ++back) {
    const auto byte = static_cast<unsigned char>(line[line.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    if (character_length(byte) > back) line.resize(line.size() - back);
    return;
  }
}

// The first line, without its line ending, or what took its place. Bytes
// read past the line feed are dropped here: nobody wants later output.
AnnounceMessage first_line(support::process::ReadPipe& output, Buffer& buffer) {
  std::string line;
  bool any_byte = false;
  bool line_feed_seen = false;
  while (!line_feed_seen && line.size() <= first_line_limit) {
    TRY_ASSIGN(const std::size_t count, output.read(buffer));
    if (count == 0) break;
    any_byte = true;
    std::string_view bytes(buffer.data(), count);
    if (const std::size_t line_feed = bytes.find('\n'); line_feed != std::string_view::npos) {
      bytes = bytes.substr(0, line_feed);
      line_feed_seen = true;
    }
    line.append(bytes);
  }
  if (!any_byte) return support::fail(std::string(exited_before_address_text));
  if (line_feed_seen && line.ends_with('\r')) line.pop_back();
  if (line.size() > first_line_limit) {
    line.resize(first_line_limit);
    drop_cut_character(line);
  }
  return support::text::require_utf8(std::move(line));
}

// Until the end of the stream or the first read error.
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

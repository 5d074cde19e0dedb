/*
 * Starts one detached thread per later output stream, and each thread records when it is done. The
 * recorder is held by reference in those threads, so it must outlive them.
 */
#include "later_output.hpp"

#include <unistd.h>

#include <string>
#include <thread>

#include "bytes.hpp"

namespace stand_in {

namespace {

// Lines go out in blocks, so that many of them take few writes.
constexpr std::size_t block_size = 16 * 1024;

void flood(long long lines, const Recorder& recorder) {
  std::string block;
  long long written = 0;
  for (long long line = 1; line <= lines; ++line) {
    block += "stand-in output line " + std::to_string(line) + "\n";
    // With flood_lines 3, the three short lines fit in one block, which is written when line
    // reaches 3, and `flooded` records 3.
    if (block.size() >= block_size || line == lines) {
      // A failed write stops the flood. written then holds the last line of the last block that
      // went out, or 0 if none did.
      if (!write_all(STDOUT_FILENO, block)) break;
      written = line;
      block.clear();
    }
  }
  recorder.record("flooded", Json{{"lines", written}});
}

}  // namespace

void start_later_output(const Behaviour& behaviour, const Recorder& recorder) {
  if (!behaviour.stderr_bytes.empty()) {
    std::thread([bytes = behaviour.stderr_bytes, &recorder] {
      const bool written = write_all(STDERR_FILENO, bytes);
      recorder.record("stderr_written", Json{{"bytes", bytes.size()}, {"complete", written}});
    }).detach();
  }
  if (behaviour.flood_lines > 0) {
    std::thread([lines = behaviour.flood_lines, &recorder] { flood(lines, recorder); }).detach();
  }
}

}  // namespace stand_in

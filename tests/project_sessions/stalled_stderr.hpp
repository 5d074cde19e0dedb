#pragma once

// Standard error (fd 2) of this test program made a pipe that nobody reads,
// for as long as the object lives, as when the program's standard error is
// a pipe whose reader has stopped reading. fill() takes up all its room, so
// that every write to fd 2 waits; the test reads it only when it chooses to
// (drain). At the end fd 2 is put back and the pipe's reader goes, so that a
// write still waiting on it fails rather than waits for ever; the write
// signals are ignored from the start, as the program ignores them, so that
// such a write is an error and not the end of this test program.

#include <string>

namespace project_sessions_test {

class StalledStderr {
 public:
  StalledStderr();
  ~StalledStderr();
  StalledStderr(const StalledStderr&) = delete;
  StalledStderr& operator=(const StalledStderr&) = delete;

  // Writes line feeds into the pipe until it has no room left, byte by byte
  // so that the last part-filled page is filled too. False when it could not.
  bool fill();
  // Reads what the pipe holds now, without waiting for more; everything read
  // so far.
  const std::string& drain();

 private:
  int saved_ = -1;
  int read_end_ = -1;
  int filler_ = -1;  // a write end of the test's own that never waits
  std::string read_;
};

}  // namespace project_sessions_test

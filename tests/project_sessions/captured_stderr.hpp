#pragma once

// Standard error (fd 2) of this test program, sent to a file for as long as
// the object lives, then put back. Everything written to fd 2 meanwhile, by
// any thread, lands in the file: the shell's own lines and the runtimes'
// forwarded error output alike.

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"

namespace project_sessions_test {

class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // What has been written so far.
  std::string text() const;
  // The same cut into lines, without their line feeds; a last line without
  // one is a line too.
  std::vector<std::string> lines() const;

 private:
  test_support::TempDir folder_;
  std::filesystem::path file_;
  int saved_ = -1;
};

}  // namespace project_sessions_test

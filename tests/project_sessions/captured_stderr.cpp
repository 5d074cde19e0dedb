/*
 * Sends this process's fd 2 to a file in a temporary folder while the object lives, and reads that
 * file back as text or lines.
 */
#include "captured_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace project_sessions_test {

CapturedStderr::CapturedStderr() : file_(folder_ / "stderr") {
  // The flush sends buffered stdio text to the old standard error before the switch.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  const int file = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (saved_ < 0 || file < 0 || ::dup2(file, STDERR_FILENO) < 0) throw std::runtime_error("cannot capture stderr");
  ::close(file);
}

CapturedStderr::~CapturedStderr() {
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

std::string CapturedStderr::text() const {
  std::ifstream in(file_, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> CapturedStderr::lines() const {
  std::vector<std::string> lines;
  std::istringstream all(text());
  for (std::string line; std::getline(all, line);) lines.push_back(std::move(line));
  return lines;
}

}  // namespace project_sessions_test

#include "common/process_watch.hpp"

#include <signal.h>

#include <fstream>
#include <string>

#include "common/eventually.hpp"

namespace test_support {

bool process_running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses and may itself hold ") ".
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
  const char state = line[name_end + 2];
  return state != 'Z' && state != 'X';
}

bool running_unkilled(int pid) {
  if (!process_running(pid)) return false;
  // A SIGKILL sent to the process (to its group too) waits in the shared
  // set, and the one that ends a thread in its own, until the process is
  // gone.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  bool read_any = false;
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    read_any = true;
    const unsigned long long pending = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    if ((pending & (1ULL << (SIGKILL - 1))) != 0) return false;
  }
  return read_any && process_running(pid);
}

bool ended_within(int pid, std::chrono::milliseconds patience) {
  return eventually([pid] { return !process_running(pid); }, patience);
}

void LeftoverProcesses::end_all() {
  for (const int pid : pids_) {
    if (process_running(pid)) ::kill(pid, SIGKILL);
  }
  pids_.clear();
}

}  // namespace test_support

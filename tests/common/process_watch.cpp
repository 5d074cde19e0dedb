#include "common/process_watch.hpp"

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

bool ended_within(int pid, std::chrono::milliseconds patience) {
  return eventually([pid] { return !process_running(pid); }, patience);
}

}  // namespace test_support

/*
 * Measures memory through /proc. group_resident_bytes rescans every numeric /proc entry on each
 * call and adds resident pages times the page size for processes in the given group.
 * peak_resident_bytes reads one process's VmHWM line and converts it to bytes.
 */
#include "process_memory.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

namespace {

// Fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::optional<std::pair<long, long>> group_and_rss_pages(const std::filesystem::path& stat) {
  std::ifstream file(stat);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The last ')' is used because the command name may itself contain ')'; the +2 skips ") ".
  const auto end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  long group = 0;
  long rss = 0;
  // state(3) ppid(4) pgrp(5) ... rss(24), counted from 3.
  for (int number = 3; number <= 24 && (fields >> field); ++number) {
    if (number == 5) group = std::stol(field);
    if (number == 24) rss = std::stol(field);
  }
  return std::pair{group, rss};
}

}  // namespace

std::uint64_t group_resident_bytes(int group) {
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  std::uint64_t total = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto fields = group_and_rss_pages(entry.path() / "stat");
    // Example: 300 pages at a 4096-byte page add 1,228,800 bytes.
    if (fields && fields->first == group && fields->second > 0) total += static_cast<std::uint64_t>(fields->second) * page;
  }
  return total;
}

std::optional<std::uint64_t> peak_resident_bytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // This is a prefix test; "VmHWM:  2048 kB" gives 2048 × 1024 = 2,097,152 bytes.
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream value(line.substr(6));
      std::uint64_t kilobytes = 0;
      value >> kilobytes;
      return kilobytes * 1024;
    }
  }
  // Reached when the file is unreadable or has no VmHWM line.
  return std::nullopt;
}

}  // namespace bench

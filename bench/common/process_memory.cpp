#include "process_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace bench {

namespace {

// A process may end between listing /proc and reading its files; reading
// then fails (ESRCH), which is no error here: the process is simply gone.
std::optional<std::string> read_proc_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::optional<std::pair<long, long>> group_and_rss_pages(const std::filesystem::path& stat) {
  auto read = read_proc_file(stat);
  if (!read) return std::nullopt;
  const std::string& text = *read;
  const auto end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos || end_of_name + 2 > text.size()) return std::nullopt;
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
  std::filesystem::directory_iterator entries("/proc", ignored);
  for (; entries != std::filesystem::directory_iterator(); entries.increment(ignored)) {
    const auto& entry = *entries;
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto fields = group_and_rss_pages(entry.path() / "stat");
    if (fields && fields->first == group && fields->second > 0)
      total += static_cast<std::uint64_t>(fields->second) * page;
  }
  return total;
}

namespace {

// A "<field>:  <n> kB" line of /proc/<pid>/status, in bytes.
std::optional<std::uint64_t> status_bytes(int pid, const std::string& field) {
  auto text = read_proc_file("/proc/" + std::to_string(pid) + "/status");
  if (!text) return std::nullopt;
  std::istringstream status(*text);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream value(line.substr(field.size() + 1));
      std::uint64_t kilobytes = 0;
      value >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> peak_resident_bytes(int pid) { return status_bytes(pid, "VmHWM"); }

std::optional<std::uint64_t> resident_bytes(int pid) { return status_bytes(pid, "VmRSS"); }

}  // namespace bench

/*
 * Counts a process's threads, its open descriptors, and the descriptors aimed at memory-monitoring
 * files. It does this by listing /proc/<pid>/task and /proc/<pid>/fd and reading each descriptor's
 * symlink. Each helper gives nullopt on a directory read error, and process_handles returns a
 * result only when all three counts succeed.
 */
#include "process_handles.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

namespace bench {

namespace {

bool is_memory_monitor_file(const std::filesystem::path& pid_folder, const std::string& target) {
  // The match is on the link target: the two /proc files, this process's own cgroup file, or any
  // path under /sys/fs/cgroup/.
  return target == "/proc/meminfo" || target == "/proc/zoneinfo" || target == (pid_folder / "cgroup").string() ||
         target.starts_with("/sys/fs/cgroup/");
}

std::optional<std::size_t> memory_monitor_descriptors(const std::filesystem::path& pid_folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(pid_folder / "fd", error);
  if (error) return std::nullopt;
  std::size_t count = 0;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return std::nullopt;
    const auto target = std::filesystem::read_symlink(entries->path(), error);
    // A descriptor whose link cannot be read, for instance one closed after listing, is skipped;
    // clearing the error keeps it from ending the loop at the next increment check.
    if (!error && is_memory_monitor_file(pid_folder, target.string())) ++count;
    error.clear();
  }
  return count;
}

std::optional<std::size_t> entries_in(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::size_t count = 0;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return std::nullopt;
    ++count;
  }
  return count;
}

}  // namespace

std::optional<ProcessHandles> process_handles(int pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  const auto threads = entries_in(proc / "task");
  const auto descriptors = entries_in(proc / "fd");
  const auto monitors = memory_monitor_descriptors(proc);
  if (!threads || !descriptors || !monitors) return std::nullopt;
  // The fd folder is listed twice, at different moments, so the monitor count can exceed the
  // descriptor count; min keeps descriptors_but_the_monitors from wrapping below zero.
  return ProcessHandles{*threads, *descriptors, std::min(*monitors, *descriptors)};
}

}  // namespace bench

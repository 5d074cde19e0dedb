#include "process_handles.hpp"

#include <filesystem>
#include <string>

namespace bench {

namespace {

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
  if (!threads || !descriptors) return std::nullopt;
  return ProcessHandles{*threads, *descriptors};
}

}  // namespace bench

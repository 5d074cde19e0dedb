#include "project_sessions/new_project/project_destination.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "project_sessions/file_metadata.hpp"

namespace project_sessions {

namespace {

// Wide enough for any tv_sec × 10^9 + tv_nsec (at most 39 digits); GCC's own
// type, hence __extension__.
__extension__ typedef unsigned __int128 NanosecondCount;

std::string decimal(NanosecondCount value) {
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace

support::Result<std::string> destination_token(const struct timespec& last_write) {
  if (last_write.tv_sec < 0) return support::fail(before_1970_text);
  const NanosecondCount nanoseconds = static_cast<NanosecondCount>(last_write.tv_sec) * 1'000'000'000u +
                                      static_cast<NanosecondCount>(last_write.tv_nsec);
  return decimal(nanoseconds);
}

support::Result<std::string> project_destination(const std::string& project) {
  const auto metadata = link_metadata(project);
  if (!metadata) {
    const int error = metadata.error().value();
    if (error == ENOENT || error == ENOTDIR) return std::string("new");
    return support::fail(metadata.error().message());
  }
  // lstat never reports a link as a folder, so this refuses links of every kind too.
  if (!S_ISDIR(metadata->st_mode)) return support::fail(not_a_folder_text);
  return destination_token(metadata->st_mtim);
}

}  // namespace project_sessions

#include "support/files/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <utility>

namespace support::files {

namespace {

// Closes the descriptor whichever way reading ends.
class ReadDescriptor {
 public:
  explicit ReadDescriptor(int fd) : fd_(fd) {}
  ~ReadDescriptor() { ::close(fd_); }
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::error_code last_error() { return {errno, std::system_category()}; }

std::expected<int, std::error_code> open_for_reading(const std::filesystem::path& path, int extra_flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extra_flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(last_error());
  return fd;
}

// Reads until the end of the file or until `most` bytes are in; `expected`
// is only a hint for the first allocation.
std::expected<std::string, std::error_code> read_up_to(int fd, std::size_t most, std::size_t expected) {
  std::string bytes;
  bytes.reserve(std::min(expected, most));
  std::array<char, 64 * 1024> buffer{};
  while (bytes.size() < most) {
    const std::size_t wanted = std::min(buffer.size(), most - bytes.size());
    const ssize_t count = ::read(fd, buffer.data(), wanted);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (count == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

}  // namespace

std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path) {
  auto opened = open_for_reading(path, 0);
  if (!opened) return std::unexpected(opened.error());
  const ReadDescriptor file(*opened);

  std::size_t expected = 0;
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    expected = static_cast<std::size_t>(status.st_size);
  }
  return read_up_to(file.get(), std::numeric_limits<std::size_t>::max(), expected);
}

Result<std::string> read_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return fail(bytes.error().message());
  return std::move(bytes).value();
}

namespace {

Result<std::string> read_opened_regular_file(const ReadDescriptor& file, std::size_t limit) {
  // What was opened decides, not what the path named a moment earlier.
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return fail(last_error().message());
  if (!S_ISREG(status.st_mode)) return fail(not_regular_file_text);
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return fail(larger_than_text(limit));

  // One byte past the limit tells a file that grew since fstat.
  const std::size_t most = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  auto bytes = read_up_to(file.get(), most, static_cast<std::size_t>(status.st_size));
  if (!bytes) return fail(bytes.error().message());
  if (bytes->size() > limit) return fail(larger_than_text(limit));
  return std::move(bytes).value();
}

// Without O_NONBLOCK a FIFO's open waits for a writer that may never come;
// O_NOCTTY keeps a terminal from becoming the program's.
std::expected<int, std::error_code> open_without_waiting(const std::filesystem::path& path) {
  return open_for_reading(path, O_NONBLOCK | O_NOCTTY);
}

}  // namespace

std::string larger_than_text(std::size_t limit) { return "larger than " + std::to_string(limit) + " bytes"; }

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  auto opened = open_without_waiting(path);
  if (!opened) return fail(opened.error().message());
  const ReadDescriptor file(*opened);
  return read_opened_regular_file(file, limit);
}

Result<std::optional<std::string>> read_regular_file_if_present(const std::filesystem::path& path, std::size_t limit) {
  auto opened = open_without_waiting(path);
  if (!opened) {
    if (opened.error() == std::errc::no_such_file_or_directory) return std::nullopt;
    return fail(opened.error().message());
  }
  const ReadDescriptor file(*opened);
  TRY_ASSIGN(std::string bytes, read_opened_regular_file(file, limit));
  return bytes;
}

}  // namespace support::files

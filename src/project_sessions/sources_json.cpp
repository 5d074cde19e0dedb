// Reading sources.json from a workspace folder.

#include "project_sessions/sources_json.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

// Turns an errno value into the system's message text, used for every operating-system failure
// below.
std::string os_error_text(int error) { return std::error_code(error, std::system_category()).message(); }

// Closes the descriptor on every return path. Copying is deleted, so only one owner ever closes
// it.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Shared by the size check before reading and the one after, so both refusals read alike.
std::string too_large_text() {
  return std::string(sources_file_name) + " is larger than " + std::to_string(max_sources_file_size) + " bytes";
}

// The file's bytes; none when it (or its folder) does not exist.
support::Result<std::optional<std::string>> read_capped(const std::filesystem::path& path) {
  int fd = -1;
  do {
    // Not waiting for a writer should anyone have put a FIFO there.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  // ENOENT, for a missing file or a missing folder, means no sources rather than an error. Other
  // open failures keep errno's text.
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return support::fail(os_error_text(errno));
  }
  const OpenFile file(fd);
  struct stat metadata {};
  if (::fstat(file.get(), &metadata) != 0) return support::fail(os_error_text(errno));
  // A directory gets EISDIR's text. Other special files get the not-regular-file text.
  if (S_ISDIR(metadata.st_mode)) return support::fail(os_error_text(EISDIR));
  if (!S_ISREG(metadata.st_mode)) return support::fail(support::files::not_regular_file_text);
  // Checked before reading, so an oversized file is refused without loading it.
  if (static_cast<std::uintmax_t>(metadata.st_size) > max_sources_file_size) return support::fail(too_large_text());

  // Reading one byte past the cap tells a file that grew since fstat.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(metadata.st_size));
  std::array<char, 64 * 1024> buffer{};
  // Stops once the bytes exceed the cap, so at most one buffer beyond max_sources_file_size is
  // ever read.
  while (bytes.size() <= max_sources_file_size) {
    const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
    if (count < 0) {
      // An interrupted read is retried without adding bytes.
      if (errno == EINTR) continue;
      return support::fail(os_error_text(errno));
    }
    if (count == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
  if (bytes.size() > max_sources_file_size) return support::fail(too_large_text());
  return bytes;
}

}  // namespace

support::Result<Sources> read_sources_json(const std::filesystem::path& folder) {
  TRY_ASSIGN(auto bytes, read_capped(folder / sources_file_name));
  // No file yields empty Sources. Bytes that are present must be valid UTF-8 before they are
  // parsed.
  if (!bytes) return Sources{};
  TRY_ASSIGN(const std::string text, support::text::require_utf8(std::move(*bytes)));
  return parse_sources_json(text);
}

}  // namespace project_sessions

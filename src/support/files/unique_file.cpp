/*
 * Creates files, unnamed files and folders under names that must not exist yet, drawing fresh
 * names while the system answers EEXIST. One retry loop serves all three: each caller passes a
 * step that creates an entry at a candidate path and returns an errno value, and the public
 * overloads build the names with random_name. UniqueFile owns the resulting descriptor and carries
 * it between steps; an unnamed file is opened first and named afterwards by linking its descriptor
 * into the folder.
 */
#include "support/files/unique_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "support/files/random_name.hpp"
#include "support/os_error.hpp"

namespace support::files {

UniqueFile::UniqueFile(int fd, std::filesystem::path path) noexcept : fd_(fd), path_(std::move(path)) {}

UniqueFile::~UniqueFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from object is left holding -1, so its destructor closes nothing.
UniqueFile::UniqueFile(UniqueFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

UniqueFile& UniqueFile::operator=(UniqueFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int UniqueFile::release() noexcept { return std::exchange(fd_, -1); }

Status UniqueFile::close() {
  // fd_ is cleared before close(2), so a second close() or the destructor does nothing, even after
  // a failure.
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return ok();
  // The descriptor is gone after close(2) even when it reports an error
  // (EINTR included), so it is never retried.
  if (::close(fd) != 0) return fail(support::os_error_text(errno));
  return ok();
}

namespace {

constexpr const char* too_many_names_text = "too many temporary files exist";

// Tries names from `next_name` until `create` succeeds or fails for a reason
// other than the name being taken. `create` returns an errno value, 0 on
// success.
template <class Create>
std::expected<std::filesystem::path, UniqueFileFailure> create_under_fresh_name(const std::filesystem::path& folder,
                                                                                const detail::NameSource& next_name,
                                                                                Create create) {
  for (std::size_t attempt = 0; attempt < max_unique_name_attempts; ++attempt) {
    std::filesystem::path candidate = folder / next_name();
    int error_number = 0;
    do {
      error_number = create(candidate);
    } while (error_number == EINTR);
    if (error_number == 0) return candidate;
    // Only EEXIST draws another name; any other error stops at once and names the candidate that
    // failed.
    if (error_number != EEXIST) {
      return std::unexpected(UniqueFileFailure{support::os_error_text(error_number), std::move(candidate)});
    }
  }
  // Reached after max_unique_name_attempts taken names in a row; the folder itself is reported as
  // the place tried.
  return std::unexpected(UniqueFileFailure{too_many_names_text, folder});
}

}  // namespace

namespace detail {

std::expected<UniqueFile, UniqueFileFailure> create_unique_file_or_say_where(const std::filesystem::path& folder,
                                                                             const NameSource& next_name) {
  int fd = -1;
  // The lambda stores each open's result in fd; it is used only after a success, when the last
  // call was the one that opened it.
  auto path = create_under_fresh_name(folder, next_name, [&fd](const std::filesystem::path& candidate) {
    fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 ? 0 : errno;
  });
  if (!path) return std::unexpected(std::move(path).error());
  return UniqueFile(fd, std::move(*path));
}

std::expected<UniqueFile, UniqueFileFailure> name_unnamed_file(UniqueFile file, const std::filesystem::path& folder,
                                                               const NameSource& next_name) {
  // Built once, outside the retry loop, for the fallback link through /proc.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(file.fd());
  auto path = create_under_fresh_name(folder, next_name, [&](const std::filesystem::path& candidate) {
    // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on most kernels; the
    // descriptor's entry in /proc links the same file without it.
    if (::linkat(file.fd(), "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // ENOENT and EPERM are the answers an AT_EMPTY_PATH link gives without the capability, so only
    // these fall back to the /proc entry; EEXIST and every other error are returned as they are.
    if (errno != ENOENT && errno != EPERM) return errno;
    return ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  });
  if (!path) return std::unexpected(std::move(path).error());
  // The descriptor moves to the named UniqueFile only on success; on failure `file` still owns it
  // and closes it when this function returns.
  const int fd = file.release();
  return UniqueFile(fd, std::move(*path));
}

Result<UniqueFile> create_unique_file(const std::filesystem::path& folder, const NameSource& next_name) {
  auto created = create_unique_file_or_say_where(folder, next_name);
  // The path tried is dropped here; only the system text remains.
  if (!created) return fail(std::move(created).error().system_text);
  return std::move(*created);
}

Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent, const NameSource& next_name) {
  auto created = create_under_fresh_name(parent, next_name, [](const std::filesystem::path& candidate) {
    return ::mkdir(candidate.c_str(), 0700) == 0 ? 0 : errno;
  });
  if (!created) return fail(std::move(created).error().system_text);
  return std::move(*created);
}

}  // namespace detail

Result<UniqueFile> create_unique_file(const std::filesystem::path& folder, std::string_view prefix) {
  return detail::create_unique_file(folder, [prefix] { return random_name(prefix); });
}

std::expected<UniqueFile, UniqueFileFailure> create_unique_file_or_say_where(const std::filesystem::path& folder,
                                                                             std::string_view prefix) {
  return detail::create_unique_file_or_say_where(folder, [prefix] { return random_name(prefix); });
}

Result<std::optional<UniqueFile>> open_unnamed_file(const std::filesystem::path& folder) {
  int fd = -1;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return std::optional<UniqueFile>(UniqueFile(fd, {}));
  // These errors mean the file system cannot make unnamed files, so the caller gets nullopt and
  // not an error.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::optional<UniqueFile>();
  return fail(support::os_error_text(errno));
}

std::expected<UniqueFile, UniqueFileFailure> name_unnamed_file(UniqueFile file, const std::filesystem::path& folder,
                                                               std::string_view first_name, std::string_view prefix) {
  bool first = true;
  return detail::name_unnamed_file(std::move(file), folder, [&] {
    // The first call returns first_name; every later call draws a random name, so first_name is
    // tried exactly once.
    if (std::exchange(first, false)) return std::string(first_name);
    return random_name(prefix);
  });
}

Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent, std::string_view prefix) {
  return detail::create_unique_folder(parent, [prefix] { return random_name(prefix); });
}

}  // namespace support::files

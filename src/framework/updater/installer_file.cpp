/*
 * Writes a downloaded installer into a fresh private folder and starts it. create makes the folder
 * and opens an exclusive file there, append adds bytes as they arrive, and start makes the file
 * executable, closes it and hands its path to an InstallerStarter. Only a successful start clears
 * folder_, so in every other case the destructor removes the folder.
 */
#include "framework/updater/installer_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "support/files/unique_file.hpp"
#include "support/os_error.hpp"

namespace framework::updater {

namespace {

// No '/' is allowed and a leading '.' is refused, so the name cannot climb out of the folder (".",
// "..") or be hidden.
bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// Takes the error number as captured by the caller, because the calls that build the message may
// change errno.
std::unexpected<std::string> save_failure(const std::filesystem::path& path, int error_number) {
  return support::fail("The installer could not be saved to " + path.string() + ": " +
                       support::os_error_text(error_number) + ".");
}

// Cleanup errors are ignored.
void remove_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

support::Result<InstallerFile> InstallerFile::create(std::string_view file_name) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error)
    return support::fail("The installer has no place to go: the temporary folder is unusable (" + error.message() +
                         ").");
  auto folder = support::files::create_unique_folder(temporary, installer_folder_prefix);
  if (!folder)
    return support::fail("The installer's folder could not be created in " + temporary.string() + ": " +
                         folder.error());
  std::filesystem::path path = *folder / (is_plain_file_name(file_name) ? std::string(file_name) : "installer");
  // Readable too: the signature is checked over the file itself.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    // errno is saved first: remove_folder makes file system calls that may overwrite it.
    const int failure = errno;
    remove_folder(*folder);
    return save_failure(path, failure);
  }
  return InstallerFile(std::move(*folder), std::move(path), fd);
}

InstallerFile::InstallerFile(std::filesystem::path folder, std::filesystem::path path, int fd)
    : folder_(std::move(folder)), path_(std::move(path)), fd_(fd) {}

// folder_ and fd_ are emptied in the source so its destructor neither closes the descriptor nor
// removes the folder.
InstallerFile::InstallerFile(InstallerFile&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

InstallerFile::~InstallerFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!folder_.empty()) remove_folder(folder_);
}

support::Status InstallerFile::append(std::string_view bytes) {
  // write may store only part of the bytes; the loop goes on with the rest and retries calls
  // interrupted by a signal.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      return save_failure(path_, errno);
    }
  }
  return support::ok();
}

support::Status InstallerFile::start(InstallerStarter& starter) {
  // The mode is set on the open descriptor, before it is closed.
  if (::fchmod(fd_, S_IRWXU) != 0) return save_failure(path_, errno);
  // Not retried on EINTR (the descriptor is gone either way); a failed close
  // can mean lost data, and this file is about to be run.
  if (::close(std::exchange(fd_, -1)) != 0) return save_failure(path_, errno);
  TRY(starter.start(path_));
  // Cleared only after starting succeeded. Otherwise the destructor removes the folder, and since
  // fd_ is already -1 it does not close the descriptor again.
  folder_.clear();
  return support::ok();
}

}  // namespace framework::updater

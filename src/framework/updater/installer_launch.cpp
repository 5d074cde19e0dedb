/*
 * Writes an installer held whole in memory into a fresh private folder and starts it.
 * launch_installer creates the folder, guards it with a FolderRemoval, writes the file through
 * write_executable and calls the starter. Only when starting succeeds is the guard told to keep
 * the folder; any earlier return removes it.
 */
#include "framework/updater/installer_launch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/files/unique_file.hpp"
#include "support/os_error.hpp"

namespace framework::updater {

namespace {

// Forbids '/' and a leading '.', so the name stays inside the folder.
bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// Removes the folder when dropped unless it was kept.
class FolderRemoval {
 public:
  // The folder is removed when the guard goes out of scope; keep empties the path, which turns the
  // destructor into a no-op.
  explicit FolderRemoval(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~FolderRemoval() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;
  void keep() { folder_.clear(); }

 private:
  std::filesystem::path folder_;
};

// The first failing step's errno is kept in failure and later steps are skipped, except close,
// which runs whenever the open succeeded. Mode 0600 at creation keeps the file private until
// fchmod makes it executable.
support::Status write_executable(const std::filesystem::path& path, std::string_view bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  int failure = file < 0 ? errno : 0;
  while (failure == 0 && !bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  if (failure == 0 && ::fchmod(file, S_IRWXU) != 0) failure = errno;
  // Not retried on EINTR (the descriptor is gone either way); a failed close
  // can mean lost data, and this file is about to be run.
  if (file >= 0 && ::close(file) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    return support::fail("The installer could not be saved to " + path.string() + ": " +
                         support::os_error_text(failure) + ".");
  }
  return support::ok();
}

}  // namespace

support::Status launch_installer(std::string_view bytes, std::string_view file_name, InstallerStarter& starter) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error)
    return support::fail("The installer has no place to go: the temporary folder is unusable (" + error.message() +
                         ").");
  auto folder = support::files::create_unique_folder(temporary, installer_folder_prefix);
  if (!folder)
    return support::fail("The installer's folder could not be created in " + temporary.string() + ": " +
                         folder.error());
  // Created right after the folder, so each TRY below that returns early removes the folder with
  // everything written so far.
  FolderRemoval removal(*folder);

  const std::filesystem::path installer =
      *folder / (is_plain_file_name(file_name) ? std::string(file_name) : "installer");
  TRY(write_executable(installer, bytes));
  TRY(starter.start(installer));
  // Reached only once the starter reported success.
  removal.keep();
  return support::ok();
}

}  // namespace framework::updater

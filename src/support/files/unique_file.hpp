#pragma once

// Files and folders created under a fresh random name. Creation is
// exclusive: an entry that already exists is never opened or reused, a new
// name is drawn instead. All functions here block on the file system.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::files {

// An open file descriptor and the path it was created at (empty for a file
// without a name, open_unnamed_file). The descriptor is closed when the
// object goes away; a named file itself stays.
class UniqueFile {
 public:
  UniqueFile(int fd, std::filesystem::path path) noexcept;
  ~UniqueFile();
  UniqueFile(UniqueFile&& other) noexcept;
  UniqueFile& operator=(UniqueFile&& other) noexcept;
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;

  // -1 once closed.
  int fd() const noexcept { return fd_; }
  const std::filesystem::path& path() const noexcept { return path_; }

  // Hands the descriptor over to the caller, who closes it.
  int release() noexcept;

  // Closes now, reporting the error a destructor would have to ignore (a
  // failed close can mean that written data was lost).
  Status close();

 private:
  int fd_;
  std::filesystem::path path_;
};

// How many names are tried before giving up on a folder.
inline constexpr std::size_t max_unique_name_attempts = 65'536;

// Creates `folder`/`prefix`XXXXXX (6 random characters) with
// O_CREAT|O_EXCL|O_CLOEXEC and mode 0666 before the umask, opened for
// reading and writing. Errors other than a taken name end the attempt with
// the operating system's error text.
Result<UniqueFile> create_unique_file(const std::filesystem::path& folder, std::string_view prefix);

// Why create_unique_file failed, and where: the path of the last name tried,
// or `folder` itself when every name was taken.
struct UniqueFileFailure {
  std::string system_text;
  std::filesystem::path tried;
};

// create_unique_file for a caller whose error text names the path tried.
std::expected<UniqueFile, UniqueFileFailure> create_unique_file_or_say_where(const std::filesystem::path& folder,
                                                                             std::string_view prefix);

// A file in `folder` without a name (O_TMPFILE, opened for reading and
// writing, mode 0666 before the umask): it holds no entry in the folder, so
// it goes away with its last descriptor, also when the process is killed.
// name_unnamed_file gives it one. nullopt when the file system cannot make
// such a file (EOPNOTSUPP, or EISDIR and EINVAL from kernels and file
// systems that do not know the flag); otherwise the error text.
Result<std::optional<UniqueFile>> open_unnamed_file(const std::filesystem::path& folder);

// Gives a file from open_unnamed_file the name `folder`/`first_name`, or,
// while the name is taken, `folder`/`prefix`XXXXXX names drawn afresh
// (linkat(2), which never replaces an entry), up to
// max_unique_name_attempts names in all. `folder` is the one the file was
// opened in. On failure the file stays unnamed and vanishes when `file` goes.
std::expected<UniqueFile, UniqueFileFailure> name_unnamed_file(UniqueFile file, const std::filesystem::path& folder,
                                                               std::string_view first_name, std::string_view prefix);

// Creates the folder `parent`/`prefix`XXXXXX, readable and writable by its
// owner only (mode 0700), and returns its path.
Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent, std::string_view prefix);

namespace detail {

// Where the names come from; tests replace random_name to reach the
// taken-name paths deterministically.
using NameSource = std::function<std::string()>;

Result<UniqueFile> create_unique_file(const std::filesystem::path& folder, const NameSource& next_name);
std::expected<UniqueFile, UniqueFileFailure> create_unique_file_or_say_where(const std::filesystem::path& folder,
                                                                             const NameSource& next_name);
Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent, const NameSource& next_name);
std::expected<UniqueFile, UniqueFileFailure> name_unnamed_file(UniqueFile file, const std::filesystem::path& folder,
                                                               const NameSource& next_name);

}  // namespace detail

}  // namespace support::files

#pragma once

// Files and folders created under a fresh random name. Creation is
// exclusive: an entry that already exists is never opened or reused, a new
// name is drawn instead. All functions here block on the file system.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace support::files {

// An open file descriptor and the path it was created at. The descriptor is
// closed when the object goes away; the file itself stays.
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

// Creates the folder `parent`/`prefix`XXXXXX, readable and writable by its
// owner only (mode 0700), and returns its path.
Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent,
                                                   std::string_view prefix);

namespace detail {

// Where the names come from; tests replace random_name to reach the
// taken-name paths deterministically.
using NameSource = std::function<std::string()>;

Result<UniqueFile> create_unique_file(const std::filesystem::path& folder, const NameSource& next_name);
std::expected<UniqueFile, UniqueFileFailure> create_unique_file_or_say_where(const std::filesystem::path& folder,
                                                                            const NameSource& next_name);
Result<std::filesystem::path> create_unique_folder(const std::filesystem::path& parent,
                                                   const NameSource& next_name);

}  // namespace detail

}  // namespace support::files

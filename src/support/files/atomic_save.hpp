#pragma once

// Replacing a file's content all at once: readers see the old content or the
// new, never a part. The bytes go to a fresh temporary file which one
// rename(2) then moves onto the target. Blocks on the file system.
//
// Where the file system allows it the temporary file is made without a name
// (O_TMPFILE) and named ".tmp"XXXXXX only once it holds every byte (synced,
// when asked), right before the rename: a process killed while it writes
// leaves no file behind, and one killed between the naming and the rename
// leaves a whole copy of the new content under that name. Elsewhere the file
// is created under its name from the start. ".tmp" files that are not this
// save's own are never touched: they may be another program's, in use.
//
// A target that is a regular file (links followed) keeps its permission
// bits: the temporary file takes them before it holds a byte, so a private
// file is neither replaced by a readable one nor copied into one on the way.
// A new target gets 0666 less the umask.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace support::files {

// create: the temporary file could not be made, or not given the target's
// mode; write: a write, or the close that ends them, failed.
enum class SaveStep { create, write, sync, rename };

struct SaveError {
  SaveStep step;
  std::string system_text;  // the operating system's wording
  // Where the temporary file was, or, while it had no name yet, the name it
  // was to get (it is removed by then). For a failed creation, the name
  // last tried, or the temporary folder when every name was taken
  // (create_unique_file_or_say_where).
  std::filesystem::path temporary_path;
};

struct SaveOptions {
  // Flush the data to the device (fsync) before the rename, so that after a
  // crash the target holds the old or the new content, not an empty file.
  bool sync = false;
};

// Writes `bytes` to a new ".tmp"XXXXXX file in `temporary_folder` and renames
// it onto `target`. The folder is a separate argument so that a caller can
// name the target's folder in another form (canonical, say) than the target;
// both must be on the same file system. On any failure the temporary file is
// removed and the target is left as it was.
std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options);

namespace detail {

// The calls that finish the temporary file, each answering 0 or -1 with
// errno set, as the system calls do. Tests put failing ones here: a failed
// sync or close must fail the save before the rename.
struct FileCalls {
  int (*sync)(int fd);
  int (*close)(int fd);
};

extern const FileCalls system_file_calls;

// Which temporary file save_replacing makes: `unnamed` where the file system
// can (falling back to a named one), `named` always, so that tests reach the
// fallback on a file system that has unnamed files.
enum class TemporaryFileKind { unnamed, named };

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options, TemporaryFileKind kind,
                                              const FileCalls& calls = system_file_calls);

}  // namespace detail

}  // namespace support::files

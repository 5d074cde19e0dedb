#include "support/files/atomic_save.hpp"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "support/files/random_name.hpp"
#include "support/files/unique_file.hpp"
#include "support/os_error.hpp"

namespace support::files {

namespace {

// 0 when every byte was written, otherwise the errno value.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int sync_data(int fd, const detail::FileCalls& calls) {
  int result = 0;
  do {
    result = calls.sync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0, or the errno value of a failed fchmod. Only the permission bits pass:
// set-user-ID and the like are not handed on to new content.
int take_target_mode(int fd, const std::filesystem::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return 0;
  int result = 0;
  do {
    result = ::fchmod(fd, existing.st_mode & 0777);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0, or the step that failed and its errno value.
struct Filled {
  SaveStep step = SaveStep::write;
  int error = 0;
};

// The temporary file takes the target's mode before it holds a byte: a named
// one is visible in the folder while it is written.
Filled fill(int fd, const std::filesystem::path& target, std::string_view bytes, SaveOptions options,
            const detail::FileCalls& calls) {
  if (const int error = take_target_mode(fd, target); error != 0) return {SaveStep::create, error};
  if (const int error = write_all(fd, bytes); error != 0) return {SaveStep::write, error};
  if (options.sync) {
    if (const int error = sync_data(fd, calls); error != 0) return {SaveStep::sync, error};
  }
  return {};
}

// The last steps of both ways, for a temporary file that has its name: from
// here on a failure removes that name.
std::expected<void, SaveError> close_and_rename(UniqueFile file, const std::filesystem::path& target,
                                                const detail::FileCalls& calls) {
  auto abandon = [&file](SaveStep step, std::string text) {
    std::filesystem::path temporary_path = file.path();
    (void)file.close();
    ::unlink(temporary_path.c_str());
    return std::unexpected(SaveError{step, std::move(text), std::move(temporary_path)});
  };
  // Some file systems report a failed write only when the file is closed, so
  // it is closed before the rename can put it in the target's place. The
  // descriptor is gone after close(2) even when it fails, so never retried.
  if (calls.close(file.release()) != 0) return abandon(SaveStep::write, support::os_error_text(errno));
  if (::rename(file.path().c_str(), target.c_str()) != 0) {
    return abandon(SaveStep::rename, support::os_error_text(errno));
  }
  return {};
}

std::expected<void, SaveError> save_through_named_file(const std::filesystem::path& temporary_folder,
                                                       const std::filesystem::path& target, std::string_view bytes,
                                                       SaveOptions options, const detail::FileCalls& calls) {
  auto created = create_unique_file_or_say_where(temporary_folder, temporary_name_prefix);
  if (!created) {
    auto [system_text, tried] = std::move(created).error();
    return std::unexpected(SaveError{SaveStep::create, std::move(system_text), std::move(tried)});
  }
  UniqueFile file = std::move(created).value();
  if (const Filled filled = fill(file.fd(), target, bytes, options, calls); filled.error != 0) {
    std::filesystem::path temporary_path = file.path();
    (void)file.close();
    ::unlink(temporary_path.c_str());
    return std::unexpected(SaveError{filled.step, support::os_error_text(filled.error), std::move(temporary_path)});
  }
  return close_and_rename(std::move(file), target, calls);
}

// The file gets its name only once it holds every byte, so a process killed
// before that leaves nothing behind; one killed between the naming and the
// rename leaves a whole copy of the new content.
std::expected<void, SaveError> save_through_unnamed_file(UniqueFile file, const std::filesystem::path& temporary_folder,
                                                         const std::filesystem::path& target, std::string_view bytes,
                                                         SaveOptions options, const detail::FileCalls& calls) {
  // Drawn before the file has it, so that an error text can say where the
  // file would have been.
  const std::string name = random_name(temporary_name_prefix);
  if (const Filled filled = fill(file.fd(), target, bytes, options, calls); filled.error != 0) {
    return std::unexpected(SaveError{filled.step, support::os_error_text(filled.error), temporary_folder / name});
  }
  auto named = name_unnamed_file(std::move(file), temporary_folder, name, temporary_name_prefix);
  if (!named) {
    auto [system_text, tried] = std::move(named).error();
    return std::unexpected(SaveError{SaveStep::create, std::move(system_text), std::move(tried)});
  }
  return close_and_rename(std::move(*named), target, calls);
}

}  // namespace

namespace detail {

const FileCalls system_file_calls = {.sync = ::fsync, .close = ::close};

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options, TemporaryFileKind kind, const FileCalls& calls) {
  if (kind == TemporaryFileKind::named) {
    return save_through_named_file(temporary_folder, target, bytes, options, calls);
  }
  auto unnamed = open_unnamed_file(temporary_folder);
  if (!unnamed) {
    return std::unexpected(
        SaveError{SaveStep::create, std::move(unnamed).error(), temporary_folder / random_name(temporary_name_prefix)});
  }
  if (!*unnamed) return save_through_named_file(temporary_folder, target, bytes, options, calls);
  return save_through_unnamed_file(std::move(**unnamed), temporary_folder, target, bytes, options, calls);
}

}  // namespace detail

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options) {
  return detail::save_replacing(temporary_folder, target, bytes, options, detail::TemporaryFileKind::unnamed);
}

}  // namespace support::files

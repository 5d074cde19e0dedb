#include "support/files/atomic_save.hpp"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "support/os_error.hpp"
#include "support/files/random_name.hpp"
#include "support/files/unique_file.hpp"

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

int sync_data(int fd) {
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0, or the step that failed and its errno value.
struct Filled {
  SaveStep step = SaveStep::write;
  int error = 0;
};

Filled fill(int fd, std::string_view bytes, SaveOptions options) {
  if (const int error = write_all(fd, bytes); error != 0) return {SaveStep::write, error};
  if (options.sync) {
    if (const int error = sync_data(fd); error != 0) return {SaveStep::sync, error};
  }
  return {};
}

// The last steps of both ways, for a temporary file that has its name: from
// here on a failure removes that name.
std::expected<void, SaveError> close_and_rename(UniqueFile file, const std::filesystem::path& target) {
  auto abandon = [&file](SaveStep step, std::string text) {
    std::filesystem::path temporary_path = file.path();
    (void)file.close();
    ::unlink(temporary_path.c_str());
    return std::unexpected(SaveError{step, std::move(text), std::move(temporary_path)});
  };
  // Some file systems report a failed write only when the file is closed.
  if (auto closed = file.close(); !closed) return abandon(SaveStep::write, std::move(closed).error());
  if (::rename(file.path().c_str(), target.c_str()) != 0) {
    return abandon(SaveStep::rename, support::os_error_text(errno));
  }
  return {};
}

std::expected<void, SaveError> save_through_named_file(const std::filesystem::path& temporary_folder,
                                                       const std::filesystem::path& target, std::string_view bytes,
                                                       SaveOptions options) {
  auto created = create_unique_file_or_say_where(temporary_folder, temporary_name_prefix);
  if (!created) {
    auto [system_text, tried] = std::move(created).error();
    return std::unexpected(SaveError{SaveStep::create, std::move(system_text), std::move(tried)});
  }
  UniqueFile file = std::move(created).value();
  if (const Filled filled = fill(file.fd(), bytes, options); filled.error != 0) {
    std::filesystem::path temporary_path = file.path();
    (void)file.close();
    ::unlink(temporary_path.c_str());
    return std::unexpected(SaveError{filled.step, support::os_error_text(filled.error), std::move(temporary_path)});
  }
  return close_and_rename(std::move(file), target);
}

// The file gets its name only once it holds every byte, so a process killed
// before that leaves nothing behind; one killed between the naming and the
// rename leaves a whole copy of the new content.
std::expected<void, SaveError> save_through_unnamed_file(UniqueFile file, const std::filesystem::path& temporary_folder,
                                                         const std::filesystem::path& target, std::string_view bytes,
                                                         SaveOptions options) {
  // Drawn before the file has it, so that an error text can say where the
  // file would have been.
  const std::string name = random_name(temporary_name_prefix);
  if (const Filled filled = fill(file.fd(), bytes, options); filled.error != 0) {
    return std::unexpected(SaveError{filled.step, support::os_error_text(filled.error), temporary_folder / name});
  }
  auto named = name_unnamed_file(std::move(file), temporary_folder, name, temporary_name_prefix);
  if (!named) {
    auto [system_text, tried] = std::move(named).error();
    return std::unexpected(SaveError{SaveStep::create, std::move(system_text), std::move(tried)});
  }
  return close_and_rename(std::move(*named), target);
}

}  // namespace

namespace detail {

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options, TemporaryFileKind kind) {
  if (kind == TemporaryFileKind::named) return save_through_named_file(temporary_folder, target, bytes, options);
  auto unnamed = open_unnamed_file(temporary_folder);
  if (!unnamed) {
    return std::unexpected(SaveError{SaveStep::create, std::move(unnamed).error(),
                                     temporary_folder / random_name(temporary_name_prefix)});
  }
  if (!*unnamed) return save_through_named_file(temporary_folder, target, bytes, options);
  return save_through_unnamed_file(std::move(**unnamed), temporary_folder, target, bytes, options);
}

}  // namespace detail

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target, std::string_view bytes,
                                              SaveOptions options) {
  return detail::save_replacing(temporary_folder, target, bytes, options, detail::TemporaryFileKind::unnamed);
}

}  // namespace support::files

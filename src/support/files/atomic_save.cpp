#include "support/files/atomic_save.hpp"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::expected<void, SaveError> save_replacing(const std::filesystem::path& temporary_folder,
                                              const std::filesystem::path& target,
                                              std::string_view bytes, SaveOptions options) {
  auto created = create_unique_file_or_say_where(temporary_folder, temporary_name_prefix);
  if (!created) {
    auto [system_text, tried] = std::move(created).error();
    return std::unexpected(SaveError{SaveStep::create, std::move(system_text), std::move(tried)});
  }
  UniqueFile file = std::move(created).value();

  auto abandon = [&file](SaveStep step, std::string text) {
    std::filesystem::path temporary_path = file.path();
    (void)file.close();
    ::unlink(temporary_path.c_str());
    return std::unexpected(SaveError{step, std::move(text), std::move(temporary_path)});
  };

  if (const int error = write_all(file.fd(), bytes); error != 0) {
    return abandon(SaveStep::write, support::os_error_text(error));
  }
  if (options.sync) {
    if (const int error = sync_data(file.fd()); error != 0) {
      return abandon(SaveStep::sync, support::os_error_text(error));
    }
  }
  // Some file systems report a failed write only when the file is closed.
  if (auto closed = file.close(); !closed) return abandon(SaveStep::write, std::move(closed).error());
  if (::rename(file.path().c_str(), target.c_str()) != 0) {
    return abandon(SaveStep::rename, support::os_error_text(errno));
  }
  return {};
}

}  // namespace support::files

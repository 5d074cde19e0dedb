/*
 * Gives one process a full disk of its own: mount_small_disk enters a private mount namespace and
 * mounts a small tmpfs over a folder, then fill_disk writes a filler file there until the kernel
 * reports no room. The mount must come first, since fill_disk writes into whatever filesystem
 * holds the folder.
 */
#include "small_disk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/private_mounts.hpp"
#include "support/os_error.hpp"

namespace saving_test {

namespace {

support::Status system_failure(const std::string& what) {
  // errno is read here, straight after the failing call, before anything else can change it.
  return support::fail(what + ": " + support::os_error_text(errno));
}

}  // namespace

support::Status mount_small_disk(const std::filesystem::path& folder) {
  TRY(test_support::enter_private_mount_namespace());
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, small_disk_options) != 0) return system_failure("mounting tmpfs");
  return support::ok();
}

support::Status fill_disk(const std::filesystem::path& folder) {
  const std::filesystem::path filler = folder / "filler";
  // O_EXCL makes an existing filler an error instead of a file written into again.
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return system_failure("creating the filler");
  const std::string block(4096, 'f');
  int error = 0;
  while (error == 0) {
    // Only a failed write stops the loop; the first errno is kept, and just ENOSPC counts as a
    // full disk, while any other, such as EFBIG under a file size limit, is returned as a failure.
    if (::write(fd, block.data(), block.size()) < 0) error = errno;
  }
  ::close(fd);
  if (error != ENOSPC) return support::fail("filling the disk: " + support::os_error_text(error));
  return support::ok();
}

}  // namespace saving_test

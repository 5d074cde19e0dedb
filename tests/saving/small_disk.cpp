#include "small_disk.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support/os_error.hpp"

namespace saving_test {

namespace {

support::Status write_text_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  if (!out) return support::fail("could not write " + path.string());
  return support::ok();
}

support::Status system_failure(const std::string& what) {
  return support::fail(what + ": " + support::os_error_text(errno));
}

// Without a mapping the user inside the namespace is the overflow user, who
// may mount but not create files on what it mounted.
support::Status map_this_user(uid_t uid, gid_t gid) {
  TRY(write_text_file("/proc/self/setgroups", "deny"));
  TRY(write_text_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"));
  return write_text_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

support::Status mount_small_disk(const std::filesystem::path& folder) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return system_failure("unshare(CLONE_NEWNS)");
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return system_failure("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
    TRY(map_this_user(uid, gid));
  }
  // The mount below must not reach the mount namespace we came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return system_failure("making / private");
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, small_disk_options) != 0) return system_failure("mounting tmpfs");
  return support::ok();
}

support::Status fill_disk(const std::filesystem::path& folder) {
  const std::filesystem::path filler = folder / "filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return system_failure("creating the filler");
  const std::string block(4096, 'f');
  int error = 0;
  while (error == 0) {
    if (::write(fd, block.data(), block.size()) < 0) error = errno;
  }
  ::close(fd);
  if (error != ENOSPC) return support::fail("filling the disk: " + support::os_error_text(error));
  return support::ok();
}

}  // namespace saving_test

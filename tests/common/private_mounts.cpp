#include "common/private_mounts.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include "support/os_error.hpp"

namespace test_support {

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

support::Status enter_private_mount_namespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return system_failure("unshare(CLONE_NEWNS)");
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return system_failure("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
    TRY(map_this_user(uid, gid));
  }
  // The mounts below must not reach the mount namespace we came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return system_failure("making / private");
  return support::ok();
}

support::Status mount_read_only(const std::filesystem::path& folder) {
  struct statvfs existing {};
  if (::statvfs(folder.c_str(), &existing) != 0) return system_failure("statvfs " + folder.string());
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return system_failure("bind-mounting " + folder.string());
  }
  // A bind mount takes MS_RDONLY only when it is remounted, and in a user
  // namespace the remount must keep the flags the mount came with.
  unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
  for (const auto& [kept, flag] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                   std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                   std::pair{ST_NODIRATIME, MS_NODIRATIME}, std::pair{ST_RELATIME, MS_RELATIME}}) {
    if ((existing.f_flag & static_cast<unsigned long>(kept)) != 0) flags |= static_cast<unsigned long>(flag);
  }
  if (::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0) {
    return system_failure("making " + folder.string() + " read-only");
  }
  return support::ok();
}

support::Status give_up_privileges_over_files() {
  if (::unshare(CLONE_NEWUSER) != 0) return system_failure("unshare(CLONE_NEWUSER)");
  return support::ok();
}

}  // namespace test_support

/*
 * Wraps a unique file in the workspace as a duplication ticket. create takes the file over, write
 * fills it with the destination, and name gives the bare file name for the request. The destructor
 * unlinks the file and then closes it, ignoring both results.
 */
#include "project_sessions/duplication/duplicate_ticket.hpp"

#include <unistd.h>

#include <cerrno>

#include "support/files/random_name.hpp"
#include "support/os_error.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

support::Result<DuplicateTicket> DuplicateTicket::create(const std::filesystem::path& workspace) {
  TRY_ASSIGN(auto file, support::files::create_unique_file(workspace, support::files::duplicate_name_prefix));
  return DuplicateTicket(std::move(file));
}

DuplicateTicket::~DuplicateTicket() {
  // A moved-from ticket holds no descriptor and owns nothing.
  if (file_.fd() < 0) return;
  ::unlink(file_.path().c_str());
  (void)file_.close();
}

// Loops until every byte is written, so partial writes continue and EINTR retries; any other error
// returns its errno text.
support::Status DuplicateTicket::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_.fd(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return support::fail(support::os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return support::ok();
}

support::Result<std::string> DuplicateTicket::name() const {
  // This is the random name that create_unique_file drew, without the workspace folder.
  std::string name = file_.path().filename().native();
  if (!support::text::is_valid_utf8(name)) return support::fail(invalid_ticket_text);
  return name;
}

}  // namespace project_sessions

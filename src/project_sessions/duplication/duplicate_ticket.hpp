#pragma once

// The ticket through which a duplication tells its runtime where the copy
// goes: a new file "duplicate-XXXXXX" in the session's workspace folder
// holding the destination's bytes. The runtime reads it while it serves the
// request, so the ticket stays open for the whole exchange; on every way out
// it is deleted (a failure to delete ignored) and then closed, deleting
// first so that no reader ever finds it closed but still there.
//
// Blocks on the file system: use it on the blocking pool.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/files/unique_file.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* invalid_ticket_text = "Invalid ticket";

class DuplicateTicket {
 public:
  // Never replaces an entry: another name is drawn on a clash. Fails with
  // the operating system's text (a workspace deleted with its session:
  // "No such file or directory").
  static support::Result<DuplicateTicket> create(const std::filesystem::path& workspace);

  DuplicateTicket(DuplicateTicket&&) noexcept = default;
  DuplicateTicket& operator=(DuplicateTicket&&) = delete;
  DuplicateTicket(const DuplicateTicket&) = delete;
  DuplicateTicket& operator=(const DuplicateTicket&) = delete;
  ~DuplicateTicket();

  // All of `bytes`, or the write error's text.
  support::Status write(std::string_view bytes);
  // The file's name alone, as text; "Invalid ticket" when it is not UTF-8.
  support::Result<std::string> name() const;

 private:
  explicit DuplicateTicket(support::files::UniqueFile file) : file_(std::move(file)) {}

  support::files::UniqueFile file_;
};

}  // namespace project_sessions

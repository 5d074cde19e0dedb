/*
 * Helpers for the save-step tests. SaveDialogApp pairs a headless application with a temporary
 * folder. Its choose, choose_address and cancel queue the answer of the next save dialog, and
 * save_dialogs_shown reads back the options each dialog showed. The free functions list, write and
 * read files as raw bytes. FileSizeLimit lowers this process's file-size soft limit while it
 * lives, and restores the old limit and SIGXFSZ handler on destruction.
 */
#include "save_dialog_app.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "common/headless/minimal_context.hpp"

namespace project_sessions_test {

using framework::dialogs::FileDialogKind;
using framework::dialogs::FilePath;

framework::Status SaveDialogApp::start() {
  return harness_.start(framework::Builder(), test_support::minimal_context({"launcher"}));
}

// Canonical, so a path built from it has no symbolic link or relative part left to resolve.
std::filesystem::path SaveDialogApp::folder() const { return std::filesystem::canonical(folder_.path()); }

void SaveDialogApp::choose(const std::filesystem::path& path) const {
  harness_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>(FilePath{path}));
}

void SaveDialogApp::choose_address(const std::string& address) const {
  harness_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>(FilePath{address}));
}

void SaveDialogApp::cancel() const {
  // An empty optional queues a cancel; choose and choose_address wrap their argument as a path
  // instead.
  harness_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>());
}

std::vector<framework::dialogs::FileDialogOptions> SaveDialogApp::save_dialogs_shown() const {
  return harness_.platform().file_dialogs_shown();
}

std::string outcome(const support::Result<bool>& result) {
  if (!result) return "error: " + result.error();
  return *result ? "true" : "false";
}

std::set<std::string> entry_names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode writes the bytes unchanged, and the temporary stream closes at the end of the
  // statement, so the content is on disk on return.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  saved_soft_ = limit.rlim_cur;
  // SIGXFSZ is ignored so a write past the limit fails with EFBIG instead of the signal ending the
  // process; only the soft limit is changed and saved.
  saved_handler_ = ::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_soft_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, saved_handler_);
}

}  // namespace project_sessions_test

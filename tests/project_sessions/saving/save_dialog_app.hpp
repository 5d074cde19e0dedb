#pragma once

// For the tests of the save steps (export_save_blocking, draft_save_blocking): an
// application on the headless platform whose save dialogs answer as a test
// scripts them, a folder of the test's, and what a folder holds.
//
//   SaveDialogApp app;
//   ASSERT_TRUE(app.start());
//   app.choose(app.folder() / "A.otf");
//   auto saved = export_save_blocking(app.app(), "otf", "A", "bytes");   // off the UI thread

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/temp_dir.hpp"
#include "common/text_forms.hpp"
#include "framework/dialogs/dialog_options.hpp"

namespace project_sessions_test {

class SaveDialogApp {
 public:
  framework::Status start();
  const framework::App& app() const { return harness_.app(); }
  // A canonical folder of the test's.
  std::filesystem::path folder() const;

  // The next save dialog answers this path, an address, or cancels.
  void choose(const std::filesystem::path& path) const;
  void choose_address(const std::string& address) const;
  void cancel() const;
  std::vector<framework::dialogs::FileDialogOptions> save_dialogs_shown() const;

 private:
  test_support::TempDir folder_;
  test_support::HeadlessApp harness_;
};

// A save step's result as text: "true", "false" or "error: <text>".
std::string outcome(const support::Result<bool>& result);

using test_support::literally;

std::set<std::string> entry_names(const std::filesystem::path& folder);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// Makes writes of this process fail past `bytes` with EFBIG ("File too
// large") while it lives; SIGXFSZ is ignored meanwhile. Limits are per
// process: only for tests that start no other program while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long saved_soft_;
  void (*saved_handler_)(int);
};

}  // namespace project_sessions_test

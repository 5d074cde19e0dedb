#pragma once

// An application on the headless platform (test_support::HeadlessShell) with the editor scheme as the
// shell registers it (its gate, the editor transport), a LocalSessionMap,
// and two workers, so that a relay holding a worker shows at once. Beside
// it, for the concurrency tests, a command and a scheme of another name
// that answer from tasks.
//
// Windows "launcher" and "launcher-1"; child web views editor-1, editor-2
// and editor-3, "editor-", cloud-x and Editor-1 in "launcher". Sessions
// around real stand-in runtimes are added by the test (add_session); every
// runtime still running is killed before the application ends.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "common/headless_shell/headless_shell.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/temp_dir.hpp"
#include "framework/scheme.hpp"
#include "project_sessions/local_session.hpp"

namespace editor_protocol_test {

using test_support::local_runtime::Json;

inline constexpr const char* other_scheme = "other-scheme";
inline constexpr const char* ping_command = "ping";

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A stand-in run for the project "<name>.ufo" (its records carry that key)
  // whose session names `editor`, kept in the map under `window`.
  void add_session(const std::string& window, const std::string& name, const framework::Label& editor);

  project_sessions::LocalSessionMap& sessions() const { return *sessions_; }

  // A request of `editor` under the editor scheme. Answered when the future is.
  std::future<framework::SchemeResponse> request(const framework::Label& webview, framework::SchemeRequest request);
  std::future<framework::SchemeResponse> get(const framework::Label& webview, const std::string& uri);

  // Bounded: waits for the answer, failing the test after a generous time.
  static framework::SchemeResponse answer_of(std::future<framework::SchemeResponse>& pending);

  // The stand-in's `request` records for a project name, in order.
  std::vector<Json> recorded(const std::string& name) const;
  // Polls until there are `count` of them; false after a generous bound.
  bool records_reach(const std::string& name, std::size_t count) const;

  std::future<framework::InvokeAnswer> ping();
  std::future<framework::SchemeResponse> other_scheme_request();

  test_support::HeadlessShell shell_;
  test_support::local_runtime::RuntimeControl control_;
  test_support::TempDir projects_;

 private:
  std::shared_ptr<project_sessions::LocalSessionMap> sessions_;
};

}  // namespace editor_protocol_test

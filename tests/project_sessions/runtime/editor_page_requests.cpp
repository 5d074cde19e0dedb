#include "editor_page_requests.hpp"

#include <chrono>

#include "common/headless/page_calls.hpp"
#include "window_vocabulary/editor_origin.hpp"

namespace project_sessions_test {

std::future<framework::SchemeResponse> editor_get(ProjectShell& shell, const framework::Label& editor,
                                                  const std::string& path) {
  auto pending = shell.platform().request(editor, window_vocabulary::editor_scheme,
                                          test_support::get_request("vanto-editor://localhost" + path));
  if (pending) return std::move(*pending);
  std::promise<framework::SchemeResponse> refused;
  refused.set_value({.status = 0, .headers = {}, .body = {}});
  return refused.get_future();
}

int status_of(std::future<framework::SchemeResponse>& pending) {
  if (pending.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return 0;
  return pending.get().status;
}

}  // namespace project_sessions_test

#include "hostile_page.hpp"

#include <atomic>
#include <fstream>
#include <thread>

namespace e2e {

using support::Json;

support::Result<Json> run_in_foreign_page(AppProcess& app, const std::string& webview, const std::string& body) {
  static std::atomic<int> next_test{1};
  const std::string test = "foreign-" + std::to_string(next_test++);
  const std::string script =
      "(async () => {\n"
      "  const report = (outcome) => fetch('e2e-scheme://localhost/report', { method: 'POST', body: "
      "JSON.stringify(Object.assign({ test: " +
      support::dump_json(test) +
      ", href: location.href }, outcome)) });\n"
      "  try {\n    const value = await (async () => {\n" +
      body +
      "\n    })();\n"
      "    await report({ value: value === undefined ? null : value });\n"
      "  } catch (error) {\n"
      "    await report({ error: error instanceof Error ? String(error) : error });\n"
      "  }\n})();";
  const std::size_t from = app.line_count();
  TRY(app.command({{"eval", script}, {"webview", webview}}));
  auto report = app.wait_for_json(
      [&test](const Json& line) { return line.contains("report") && line["report"].value("test", "") == test; },
      answer_limit, from);
  if (!report) return support::fail("the page did not report " + test);
  return (*report)["report"];
}

bool wait_for_url(AppProcess& app, const std::string& webview, const std::string& url) {
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  for (;;) {
    auto shown = app.command({{"url", webview}});
    if (shown && *shown == Json(url)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

support::Result<long> resident_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return support::fail("no status for process " + std::to_string(pid));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return support::fail("no VmRSS line for process " + std::to_string(pid));
}

}  // namespace e2e

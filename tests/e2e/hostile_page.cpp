/*
 * Runs a script body in a page that may not invoke commands and brings its outcome back through
 * the e2e scheme's /report address instead of the command bridge, and reads a process's resident
 * memory. start_in_foreign_page wraps the body in a script that posts {test, href, value} or
 * {test, href, error} and evals it in the web view. run_in_foreign_page notes the output's line
 * count, starts the body, then waits for the report line carrying that test's name. The names come
 * from one counter shared by every caller.
 */
#include "hostile_page.hpp"

#include <atomic>
#include <fstream>

namespace e2e {

using support::Json;

support::Result<std::string> start_in_foreign_page(AppProcess& app, const std::string& webview,
                                                   const std::string& body) {
  // Atomic and function-static, so names stay unique across calls and threads: the first call gets
  // "foreign-1", the next "foreign-2".
  static std::atomic<int> next_test{1};
  const std::string test = "foreign-" + std::to_string(next_test++);
  // While a navigation of the page's frame is under way the engine refuses
  // the page's loads: the report is sent again until it goes out, which is
  // once the navigation is over, or never when the page goes with it.
  const std::string script =
      "(async () => {\n"
      "  const report = async (outcome) => {\n"
      "    const body = JSON.stringify(Object.assign({ test: " +
      support::dump_json(test) +
      ", href: location.href }, outcome));\n"
      "    for (;;) {\n"
      "      try {\n"
      "        return await fetch('e2e-scheme://localhost/report', { method: 'POST', body });\n"
      "      } catch (refused) {\n"
      "        await new Promise((resolve) => setTimeout(resolve, 50));\n"
      "      }\n"
      "    }\n"
      "  };\n"
      "  try {\n    const value = await (async () => {\n" +
      body +
      "\n    })();\n"
      "    await report({ value: value === undefined ? null : value });\n"
      "  } catch (error) {\n"
      "    await report({ error: error instanceof Error ? String(error) : error });\n"
      "  }\n})();";
  // The eval command only delivers the script; its success says nothing of the body, whose outcome
  // arrives later as a report line.
  TRY(app.command({{"eval", script}, {"webview", webview}}));
  return test;
}

support::Result<Json> run_in_foreign_page(AppProcess& app, const std::string& webview, const std::string& body) {
  // Taken before the script starts, so a report that comes back before the wait begins is still
  // seen, while reports of earlier tests are not.
  const std::size_t from = app.line_count();
  TRY_ASSIGN(const std::string test, start_in_foreign_page(app, webview, body));
  // Only this test's name matches, so other pages' reports arriving meanwhile are passed over.
  auto report = app.wait_for_json(
      [&test](const Json& line) { return line.contains("report") && line["report"].value("test", "") == test; },
      answer_limit, from);
  // Also reached by a page that left before its report went out.
  if (!report) return support::fail("the page did not report " + test);
  return (*report)["report"];
}

support::Result<long> resident_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return support::fail("no status for process " + std::to_string(pid));
  for (std::string line; std::getline(status, line);) {
    // A line such as "VmRSS:   20480 kB" gives 20480: substr(6) drops the label, and std::stol
    // skips the blanks and stops at the unit.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return support::fail("no VmRSS line for process " + std::to_string(pid));
}

}  // namespace e2e

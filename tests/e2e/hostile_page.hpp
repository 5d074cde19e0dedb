#pragma once

// What the hostile-page tests share: running a script in a page that may not
// invoke commands (a page of another origin is refused every one, e2e_report
// included), the page-side helper that turns a call's outcome into a value,
// and the program's resident memory.

#include <string>

#include "harness/app_process.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace e2e {

// `settle(call)`: {value} when the call's promise resolves, {error: <text>}
// when it rejects or throws (an Error as its message, a string as it is).
inline constexpr const char* settle_js = R"js(
  const settle = async (call) => {
    try {
      return { value: await call() };
    } catch (error) {
      return { error: error instanceof Error ? error.message : error };
    }
  };
)js";

// Like AppProcess::run_in_page, but the outcome travels back through the
// e2e scheme's /report: {"test", "href", "value"} or {"test", "href",
// "error"}, href being the address of the page that ran the body.
support::Result<support::Json> run_in_foreign_page(AppProcess& app, const std::string& webview,
                                                   const std::string& body);
// Its first half: starts the body and gives the name of the test its report
// will carry. A page that goes before it has reported never reports.
support::Result<std::string> start_in_foreign_page(AppProcess& app, const std::string& webview,
                                                   const std::string& body);

// The process's resident set (VmRSS of /proc/<pid>/status), in KiB.
support::Result<long> resident_kib(int pid);

}  // namespace e2e

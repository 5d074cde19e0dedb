// The four global scripts, run in Node with a transport that records every
// invocation: the names and arguments each module sends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "configuration/generated_context.hpp"
#include "support/json.hpp"
#include "support/process/run.hpp"

namespace {

using support::Json;

// Returns the first node found in a PATH folder, searching /usr/bin when PATH is unset. If nothing
// is found it returns /usr/bin/node, so the run fails and the test reports it. An empty PATH entry
// tests for node in the working folder.
std::filesystem::path node_program() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const auto candidate = std::filesystem::path(folder) / "node";
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return "/usr/bin/node";
}

class GlobalScripts : public ::testing::Test {
 protected:
  // Each global script goes to its own file, numbered by its place in the list, and binary mode
  // writes the bytes unchanged.
  void SetUp() override {
    auto context = configuration::generated_context(configuration::EmbeddedAssets::compiled());
    ASSERT_TRUE(context) << context.error();
    for (std::size_t i = 0; i < context->global_scripts.size(); ++i) {
      scripts.push_back(folder / ("script-" + std::to_string(i) + ".js"));
      std::ofstream(scripts.back(), std::ios::binary) << context->global_scripts[i];
    }
    ASSERT_EQ(scripts.size(), 4u);
  }

  // The harness's report after running these scripts in order.
  Json run(const std::string& mode, const std::vector<std::filesystem::path>& chosen) {
    support::process::Command command;
    command.program = node_program();
    // The harness gets the mode first, then the script paths in the order they are to run.
    command.args = {VANTO_GLOBAL_SCRIPTS_HARNESS, mode};
    for (const auto& script : chosen) command.args.push_back(script.string());
    auto output = support::process::run_to_completion(command);
    EXPECT_TRUE(output) << output.error();
    // Returns null on a failed run, and on an unreadable report below, so the callers' object and
    // equality checks fail as well.
    if (!output) return nullptr;
    // A nonzero exit shows the harness's error output.
    EXPECT_EQ(output->status, 0) << output->stderr_bytes;
    auto report = support::parse_json(output->stdout_bytes);
    EXPECT_TRUE(report) << output->stdout_bytes;
    return report.value_or(nullptr);
  }

  test_support::TempDir folder;
  std::vector<std::filesystem::path> scripts;
};

TEST_F(GlobalScripts, EachModuleInvokesItsCommandsThroughTheTransport) {
  const Json report = run("calls", scripts);
  ASSERT_TRUE(report.is_object()) << report.dump();

  // The recording transport answers each call with "answer of " followed by the call's name, and
  // the report holds what four of the calls gave back.
  EXPECT_EQ(report["answers"], Json::parse(R"([
    "answer of open_project", "answer of check_updates", "answer of plugin:app|name",
    "answer of plugin:dialog|message"])"));

  // The full sequence the modules send, compared entry by entry. The unlisten call carries the
  // answer of listen as its event id, so answers flow back into later calls.
  const Json expected = Json::parse(R"([
    {"name": "open_project", "args": {"project": "/fonts/A.ufo"}},
    {"name": "check_updates", "args": {}},
    {"name": "plugin:app|name", "args": {}},
    {"name": "plugin:app|version", "args": {}},
    {"name": "plugin:app|identifier", "args": {}},
    {"name": "plugin:app|framework_version", "args": {}},
    {"name": "plugin:event|emit", "args": {"event": "saved", "payload": {"ok": true}}},
    {"name": "plugin:event|listen", "args": {"event": "saved", "target": {"kind": "Any"}, "handler": 1}},
    {"name": "plugin:event|unlisten", "args": {"event": "saved", "eventId": "answer of plugin:event|listen"}},
    {"name": "plugin:window|is_maximized", "args": {"label": "launcher"}},
    {"name": "plugin:window|title", "args": {}},
    {"name": "plugin:window|get_all_windows", "args": {}},
    {"name": "plugin:webview|get_all_webviews", "args": {}},
    {"name": "plugin:dialog|open", "args": {"title": "Open a font",
      "filters": [{"name": "UFO", "extensions": ["ufo"]}], "directory": true, "multiple": false}},
    {"name": "plugin:dialog|save", "args": {"title": "Export", "defaultPath": "/fonts/A.otf"}},
    {"name": "plugin:dialog|message", "args": {"message": "Replace the file?", "title": "Export",
      "kind": "warning", "buttons": ["Replace", "Cancel"]}},
    {"name": "plugin:dialog|message", "args": {"message": "Saved.", "title": "Export"}},
    {"name": "plugin:updater|check", "args": {}},
    {"name": "plugin:updater|download_and_install", "args": {}},
    {"name": "plugin:window-state|filename", "args": {}},
    {"name": "plugin:window-state|restore_state", "args": {"label": "launcher", "flags": 31}},
    {"name": "plugin:window-state|save_window_state", "args": {"flags": 31}}
  ])");
  // Fatal on a count mismatch so the indexing below stays in range, and the dump shows what was
  // recorded.
  ASSERT_EQ(report["invocations"].size(), expected.size()) << report["invocations"].dump(2);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(report["invocations"][i], expected[i]) << "invocation " << i;
  }
}

TEST_F(GlobalScripts, TheModulesJoinTheGlobalObjectOnlyWhenItExists) {
  EXPECT_EQ(run("modules", scripts), Json::parse(R"({"global": true,
              "modules": ["core", "app", "event", "window", "webview", "dialog", "updater", "windowState"]})"));
  // Without the first script, which creates the global object, the other three add no module and
  // the object stays absent.
  EXPECT_EQ(run("modules", {scripts[1], scripts[2], scripts[3]}), Json::parse(R"({"global": false, "modules": []})"));
}

}  // namespace

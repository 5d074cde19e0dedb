// The access list of built-in commands: which names are granted, and the
// framework's bridge applying it to launcher pages, project web views inside
// a launcher window, and remote pages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/page_calls.hpp"
#include "configuration/generated_context.hpp"
#include "framework/dialogs/dialog_facility.hpp"

namespace {

using configuration::EmbeddedAssets;
using framework::AccessContext;
using test_support::HeadlessApp;
using test_support::invoke_and_wait;

// The granted commands by family, written out here so that the compiled list
// is checked against them rather than against itself.
const std::map<std::string, std::vector<std::string>>& granted_by_family() {
  // std::map orders the families alphabetically; the ten lists hold 8, 2, 4, 5, 22, 8, 1, 12, 4
  // and 28 commands, 94 in all, the count the first test expects.
  static const std::map<std::string, std::vector<std::string>> granted{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "version", "framework_version"}},
      {"dialog", {"open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                  "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                  "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                  "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                  "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                  "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                  "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
  return granted;
}

// Builds full names such as "plugin:dialog|open". The sort is needed because the lists above are
// not all in order: app puts "framework_version" after "version". The tests compare whole vectors
// element by element.
std::vector<std::string> granted_names() {
  std::vector<std::string> names;
  for (const auto& [family, commands] : granted_by_family()) {
    for (const auto& command : commands) names.push_back("plugin:" + family + "|" + command);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Closed to every page; among them every one the launcher page might be
// tempted to use.
const std::vector<std::string> refused_names{
    "plugin:dialog|message",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
    "plugin:window-state|filename",
    "plugin:window-state|restore_state",
    "plugin:window-state|save_window_state",
    "plugin:app|app_hide",
    "plugin:app|app_show",
    "plugin:app|default_window_icon",
    "plugin:app|exit",
    "plugin:app|fetch_data_store_identifiers",
    "plugin:app|remove_data_store",
    "plugin:app|set_app_theme",
    "plugin:app|set_dock_visibility",
    "plugin:webview|clear_all_browsing_data",
    "plugin:webview|create_webview",
    "plugin:webview|create_webview_window",
    "plugin:webview|print",
    "plugin:webview|reparent",
    "plugin:webview|set_webview_focus",
    "plugin:webview|set_webview_size",
    "plugin:webview|set_webview_zoom",
    "plugin:webview|webview_close",
    "plugin:webview|webview_hide",
    "plugin:webview|webview_show",
    "plugin:window|set_title",
    "plugin:window|close",
    "plugin:window|show",
    "plugin:window|hide",
    "plugin:window|create",
    "plugin:window|destroy",
    "plugin:window|maximize",
    "plugin:window|toggle_maximize",
    "plugin:window|start_dragging",
    "plugin:window|set_size",
    "plugin:window|set_position",
    "plugin:window|set_focus",
    "plugin:window|minimize",
    "plugin:WINDOW|title",
    "plugin:window|Title",
};

// The exact text of a refusal. A granted command that fails for another reason, such as "not
// found", gives a different text, so it still counts as reaching the command.
std::string refusal(const std::string& name) { return "error: Command " + name + " not allowed by ACL"; }

TEST(AccessList, GrantsExactlyTheListedCommandsToLocalLauncherWebviews) {
  // The access list comes from the configuration generated from the compiled-in assets, the same
  // source the program uses.
  auto context = configuration::generated_context(EmbeddedAssets::compiled());
  ASSERT_TRUE(context) << context.error();
  const auto& list = context->access_list;

  std::vector<std::string> names;
  for (const auto& [name, entries] : list.allowed) names.push_back(name);
  // Checking both the count and the names catches an extra, missing or renamed grant.
  EXPECT_EQ(names.size(), 94u);
  EXPECT_EQ(names, granted_names());

  // Each grant has exactly one entry: local pages only, in web views labelled "launcher" or
  // matching "launcher-*". It has no window pattern, so a window's label alone grants nothing.
  for (const auto& [name, entries] : list.allowed) {
    SCOPED_TRACE(name);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].context.kind, AccessContext::Kind::local);
    EXPECT_EQ(entries[0].webview_patterns, (std::vector<std::string>{"launcher", "launcher-*"}));
    EXPECT_TRUE(entries[0].window_patterns.empty());
  }
  // The list has no deny entries, so the refusals checked below come from names that are missing
  // from allowed.
  EXPECT_TRUE(list.denied.empty());
  EXPECT_FALSE(list.app_commands_listed);
}

// The configured launcher window, a further launcher window, and a project
// web view "editor-1" inside the launcher window, as the program lays them out.
class AccessThroughTheBridge : public ::testing::Test {
 protected:
  // Adds a copy of the first configured window, labelled "launcher-1", so that two launcher
  // windows exist. The first window's config is kept in launcher_window as the template for the
  // label tests.
  void SetUp() override {
    auto context = configuration::generated_context(EmbeddedAssets::compiled());
    ASSERT_TRUE(context) << context.error();
    framework::WindowConfig further = context->config.windows.front();
    further.label = "launcher-1";
    context->config.windows.push_back(further);
    launcher_window = context->config.windows.front();

    framework::Builder builder;
    // Every command that passes the access check and reaches this handler answers "dispatched
    // <name> from <webview>". That lets the tests tell a dispatch apart from a refusal.
    builder.invoke_handler([](const framework::App&, framework::Invocation& invocation) {
      invocation.responder.resolve("dispatched " + invocation.name + " from " + invocation.webview);
      return true;
    });
    // Registers the scheme of the editor's URL, with an empty handler, so the child web view has a
    // scheme to load from.
    builder.register_scheme("vanto-editor", [](const framework::App&, const framework::Label&, framework::SchemeRequest,
                                               framework::SchemeResponder) {});
    // Installed so the dialog commands have a facility to answer them.
    builder.facility(std::make_unique<framework::dialogs::DialogFacility>());
    ASSERT_TRUE(harness.start(std::move(builder), std::move(*context)));

    auto launcher = harness.app().window("launcher");
    ASSERT_TRUE(launcher);
    framework::WebviewConfig editor;
    editor.label = "editor-1";
    editor.url = "vanto-editor://localhost/";
    // The child lives in the "launcher" window, so its window's label matches the grant while its
    // own label "editor-1" does not.
    ASSERT_TRUE(launcher->add_child(editor, {}, {}));
  }

  // Sends one command as if from the given web view and returns the answer as text. page_url, when
  // given, is the URL of the calling page, as the remote-page test uses it.
  std::string call(const std::string& webview, const std::string& name,
                   std::optional<std::string> page_url = std::nullopt) {
    return test_support::answer_text(harness.platform(), webview, name, std::move(page_url));
  }

  HeadlessApp harness;
  framework::WindowConfig launcher_window;
};

TEST_F(AccessThroughTheBridge, LauncherPagesReachEveryGrantedCommand) {
  for (const auto& webview : {"launcher", "launcher-1"}) {
    SCOPED_TRACE(webview);
    EXPECT_EQ(call(webview, "plugin:app|name"), "vanto.app");
    EXPECT_EQ(call(webview, "plugin:app|version"), "0.1.38");
    EXPECT_EQ(call(webview, "plugin:app|identifier"), "app.vanto.local.prototype");
    EXPECT_EQ(call(webview, "plugin:dialog|open"), "null");  // no file chosen
    EXPECT_EQ(call(webview, "plugin:dialog|save"), "null");
    // Granted, but served on other platforms only.
    EXPECT_EQ(call(webview, "plugin:window|activity_name"), "error: Command activity_name not found");
    // Only the refusal text counts as failure, because a granted command may still fail otherwise,
    // as activity_name does above.
    for (const auto& name : granted_names()) {
      SCOPED_TRACE(name);
      EXPECT_NE(call(webview, name), refusal(name));
    }
  }
}

TEST_F(AccessThroughTheBridge, CommandsOutsideTheGrantAreRefusedToLauncherPages) {
  for (const auto& webview : {"launcher", "launcher-1"}) {
    for (const auto& name : refused_names) {
      SCOPED_TRACE(std::string(webview) + " " + name);
      // The list includes "plugin:WINDOW|title" and "plugin:window|Title", case variants of the
      // granted "plugin:window|title", so names must match exactly, case included.
      EXPECT_EQ(call(webview, name), refusal(name));
    }
  }
}

// A project web view inside the launcher window matches no pattern, and its
// window's label does not help it: it reaches only the program's commands.
TEST_F(AccessThroughTheBridge, ProjectWebviewsReachOnlyTheProgramsCommands) {
  for (const auto& name : granted_names()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call("editor-1", name), refusal(name));
  }
  // Program commands are not held back by the plugin grants: both the project view and the
  // launcher reach the handler, and the answer names the calling web view.
  EXPECT_EQ(call("editor-1", "save_project_draft"), "dispatched save_project_draft from editor-1");
  EXPECT_EQ(call("launcher", "open_project"), "dispatched open_project from launcher");

  // The launcher page hidden behind the project keeps its grant.
  ASSERT_TRUE(harness.app().webview("launcher")->hide());
  EXPECT_EQ(call("launcher", "plugin:app|version"), "0.1.38");
}

TEST_F(AccessThroughTheBridge, RemotePagesAreRefusedEveryCommand) {
  for (const auto& webview : {"launcher", "launcher-1", "editor-1"}) {
    for (const auto& name :
         {"plugin:app|name", "plugin:dialog|open", "open_project", "save_project_draft", "check_updates"}) {
      SCOPED_TRACE(std::string(webview) + " " + name);
      // With the calling page set to a remote URL, program commands are refused as well as plugin
      // commands, whatever the web view's label.
      EXPECT_EQ(call(webview, name, "https://example.com"), refusal(name));
    }
  }
}

// "launcher-*" takes everything after the dash, nothing included; case and
// the dash itself matter.
TEST_F(AccessThroughTheBridge, LabelPatternsMatchWholeLabelsCaseSensitively) {
  // Each case copies the launcher template and changes only the label. "launcher-" passes because
  // the star may match an empty tail, while "launcher1" fails for lack of the dash.
  const std::vector<std::pair<std::string, bool>> cases{
      {"launcher-", true},  {"launcher-abc", true}, {"launcher-12", true}, {"Launcher", false}, {"LAUNCHER-1", false},
      {"launcherx", false}, {"launcher1", false},   {"xlauncher", false},  {"editor-2", false},
  };
  for (const auto& [label, granted] : cases) {
    SCOPED_TRACE(label);
    framework::WindowConfig window = launcher_window;
    window.label = label;
    ASSERT_TRUE(harness.app().create_window(window));
    // The call is addressed to the label itself, since the new window's web view shares it; the
    // labels are all distinct, so each case gets a fresh window.
    EXPECT_EQ(call(label, "plugin:app|version"), granted ? "0.1.38" : refusal("plugin:app|version"));
  }
}

}  // namespace

// From a page's invocation to its answer: the access list, the built-in
// "app" commands, the application's handler, and one answer per call.

#include "framework/command_bridge.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"

namespace {

using framework::AccessContext;
using framework::AccessEntry;
using framework::App;
using framework::Invocation;
using test_support::HeadlessApp;
using test_support::invoke_and_wait;
using test_support::minimal_context;

// The version command of the built-in "app" family, written as the "plugin:" prefix, then the
// family, a "|" and the command.
constexpr const char* version_command = "plugin:app|version";

// Matches local pages only, in any web view whose label matches one of the patterns; for example,
// {"launcher-*"} admits "launcher-1" and "launcher-" but not "Launcher-1".
AccessEntry local_for_webviews(std::vector<std::string> patterns) {
  AccessEntry entry;
  entry.context.kind = AccessContext::Kind::local;
  entry.webview_patterns = std::move(patterns);
  return entry;
}

// Takes "open_project", drops "forget", answers "twice" two times, throws on
// "explode"; leaves every other name alone.
bool project_commands(const App&, Invocation& invocation) {
  // Echoes the label of the calling web view, so a call from "main" answers {"opened":"main"}.
  if (invocation.name == "open_project") {
    invocation.responder.resolve(support::Json{{"opened", invocation.webview}});
  } else if (invocation.name == "forget") {
    // Dropped unanswered.
  } else if (invocation.name == "twice") {
    // Only the first resolve reaches the page, as the test's expected "first" shows; the second is
    // dropped.
    invocation.responder.resolve("first");
    invocation.responder.resolve("second");
  } else if (invocation.name == "explode") {
    // The thrown text returns to the page as an error that starts with "error: " and contains
    // "handler broke".
    throw std::runtime_error("handler broke");
  } else {
    // Declining sends the call on as unknown, and the page then sees "Command <name> not found".
    return false;
  }
  return true;
}

class CommandBridgeTest : public ::testing::Test {
 protected:
  // Application commands go to project_commands; the default empty list grants no built-in
  // command.
  void start(std::vector<std::string> windows, framework::AccessList list = {}) {
    auto context = minimal_context(std::move(windows));
    context.access_list = std::move(list);
    framework::Builder builder;
    builder.invoke_handler(project_commands);
    ASSERT_TRUE(harness.start(std::move(builder), std::move(context)));
  }

  // Gives the answer as text: a resolved value as it serialises, or "error: " followed by the
  // message; page_url sets the calling page's address, and without it the call counts as coming
  // from a local page.
  std::string call(const std::string& webview, const std::string& name,
                   std::optional<std::string> page_url = std::nullopt) {
    return test_support::answer_text(harness.platform(), webview, name, std::move(page_url));
  }

  HeadlessApp harness;
};

TEST_F(CommandBridgeTest, ApplicationCommandsGoToTheHandlerFromLocalPages) {
  start({"main"});
  EXPECT_EQ(call("main", "open_project"), R"({"opened":"main"})");
  EXPECT_EQ(call("main", "close_project"), "error: Command close_project not found");
  EXPECT_EQ(call("main", "open_project", "https://example.com"), "error: Command open_project not allowed by ACL");
  EXPECT_EQ(call("main", "open_project", "https://example.com/app://localhost"),
            "error: Command open_project not allowed by ACL");
}

TEST(LocalPages, AreOnlyThoseTheProgramServesItself) {
  const std::vector<std::string> schemes = {"app", "vanto-editor"};
  // A page is local only when its scheme is one of those listed and its host is exactly
  // "localhost"; a longer host, an http or https address on a localhost name, and unparsable or
  // empty text are all not local.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"app://localhost/index.html", true},
      {"app://localhost", true},
      {"vanto-editor://localhost/editor?x=1", true},
      {"other://localhost/", false},
      {"app://example.com/", false},
      {"app://localhost.example.com/", false},
      // The engine sends every *.localhost host to the loopback address,
      // where any local program may be listening.
      {"http://app.localhost/", false},
      {"http://app.localhost:8123/", false},
      {"https://vanto-editor.localhost/", false},
      {"http://localhost/", false},
      {"https://example.com/app://localhost", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(framework::is_local_page(url, schemes), local) << url;
}

TEST_F(CommandBridgeTest, EveryInvocationIsAnsweredExactlyOnce) {
  start({"main"});
  // A handler that claims the call but never answers yields an error naming the command.
  EXPECT_EQ(call("main", "forget"), "error: forget: the command ended without an answer");
  EXPECT_EQ(call("main", "twice"), "first");
  // Each call to "explode" gets its own error, so a throwing handler does not stop later calls
  // from being answered.
  EXPECT_THAT(call("main", "explode"), ::testing::HasSubstr("handler broke"));
  EXPECT_THAT(call("main", "explode"), ::testing::StartsWith("error: "));
}

TEST_F(CommandBridgeTest, BuiltInCommandsNeedTheAccessList) {
  framework::AccessList list;
  // Only "main" is granted version; the "other" web view, the ungranted name command and a remote
  // page are all refused with the ACL message.
  list.allowed[version_command] = {local_for_webviews({"main"})};
  start({"main", "other"}, list);
  EXPECT_EQ(call("main", version_command), test_support::test_version);
  EXPECT_EQ(call("other", version_command), "error: Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(call("main", "plugin:app|name"), "error: Command plugin:app|name not allowed by ACL");
  EXPECT_EQ(call("main", version_command, "https://example.com"),
            "error: Command plugin:app|version not allowed by ACL");
}

// A plugin name goes to the family before its first "|" with everything
// after it as the command, so "app|version|x" is no "version"; one without a
// "|" names no family's command at all, and never the application's.
TEST_F(CommandBridgeTest, PluginNamesSplitAtTheirFirstBar) {
  struct Case {
    const char* name;
    std::string answer;
  };
  // "plugin:app|version|x" gives family "app" and command "version|x"; "plugin:|version" has an
  // empty family, so "version" is not found; "plugin:app" has no bar, and the error names its
  // whole text.
  const Case cases[] = {
      {version_command, test_support::test_version},
      {"plugin:app|version|x", "error: Command version|x not found"},
      {"plugin:app", "error: Command plugin:app not found"},
      {"plugin:open_project", "error: Command plugin:open_project not found"},
      {"plugin:|version", "error: Command version not found"},
      {"plugin:app||version", "error: Command |version not found"},
  };
  framework::AccessList list;
  // Every name is granted, so these answers show lookup failures and not ACL refusals.
  for (const auto& c : cases) list.allowed[c.name] = {local_for_webviews({"main"})};
  start({"main"}, list);
  for (const auto& c : cases) EXPECT_EQ(call("main", c.name), c.answer) << c.name;
}

TEST_F(CommandBridgeTest, LabelPatternsMatchTheWholeLabelCaseSensitively) {
  framework::AccessList list;
  // The "*" also matches an empty rest, as "launcher-" shows, but the literal prefix must match in
  // full and in case, so "launcherx" and "Launcher-1" fail.
  list.allowed[version_command] = {local_for_webviews({"launcher-*"})};
  start({"main", "launcher-1", "launcher-", "Launcher-1", "launcherx"}, list);
  const std::vector<std::pair<std::string, bool>> cases{
      {"launcher-1", true}, {"launcher-", true}, {"Launcher-1", false}, {"launcherx", false}, {"main", false}};
  for (const auto& [webview, allowed] : cases) {
    SCOPED_TRACE(webview);
    EXPECT_EQ(call(webview, version_command),
              allowed ? std::string(test_support::test_version)
                      : std::string("error: Command plugin:app|version not allowed by ACL"));
  }
}

// A denial is weighed before any grant and applies wherever its context
// (local pages, or remote addresses matching its pattern) does.
TEST_F(CommandBridgeTest, ADenialInTheSameContextWinsOverAGrant) {
  // This denial covers remote https pages in every web view; "main" calls from a local page, so
  // the denial's context does not apply and the local grant holds.
  AccessEntry remote_denial;
  remote_denial.context = {.kind = AccessContext::Kind::remote, .remote_url_pattern = "https://*"};
  remote_denial.webview_patterns = {"*"};
  framework::AccessList list;
  list.allowed[version_command] = {local_for_webviews({"*"})};
  list.allowed["plugin:app|name"] = {local_for_webviews({"*"})};
  list.denied[version_command] = {remote_denial};
  // For the name command, the grant and the denial share the local context and "launcher-1"
  // matches both, so the denial wins.
  list.denied["plugin:app|name"] = {local_for_webviews({"launcher-*"})};
  start({"main", "launcher-1"}, list);
  EXPECT_EQ(call("main", version_command), test_support::test_version);
  EXPECT_EQ(call("launcher-1", "plugin:app|name"), "error: Command plugin:app|name not allowed by ACL");
}

}  // namespace

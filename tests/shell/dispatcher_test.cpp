/*
 * Exercises shell::dispatch_command as the invoke handler of a headless application whose setup
 * installs the project menus, with an empty resource folder and two web views, "launcher" and
 * "tool". Each test sends commands from one of these views and checks the answer's ok flag and
 * text. The tests cover how command names are matched, the order in which arguments are read, the
 * shared error for a missing session map, and the order of argument reading and caller checks. The
 * last test checks that concurrent task commands each get exactly one answer.
 */
#include "shell/dispatcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "common/temp_dir.hpp"
#include "project_menu/project_menu.hpp"

namespace {

using framework::Payload;
using framework::RawBytes;
using support::Json;
using test_support::HeadlessApp;
using test_support::invoke_and_wait;

class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh builder and application from SetUp, so no state carries over between
    // tests.
    framework::Builder builder;
    // An empty resource folder: the cloud site, among others, is not there.
    builder.resource_dir_for_tests(resources_.path());
    // The menus are installed in setup, so update_menu has menus to act on and a failure there
    // ends the start.
    builder.setup([](const framework::App& app) { return project_menu::install_menus(app); });
    // Every page invocation goes through the dispatcher under test.
    builder.invoke_handler(shell::dispatch_command);
    // The labels become the application's web views; "tool" serves as a caller that is not the
    // launcher.
    ASSERT_TRUE(harness_.start(std::move(builder), test_support::minimal_context({"launcher", "tool"})));
  }

  // Always invokes from "launcher" and waits for the answer.
  framework::InvokeAnswer call(const std::string& name, Payload payload) {
    auto answer = invoke_and_wait(harness_.platform(), "launcher", name, std::move(payload));
    // A call that gets no answer is recorded as a failure here, so the table loops keep going
    // instead of dereferencing an empty result.
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error());
    // The substitute answer is never ok, so a lost answer also fails the ok check.
    return answer ? *answer : framework::InvokeAnswer{false, "no answer"};
  }

  test_support::TempDir resources_;
  HeadlessApp harness_;
};

// One row of the dispatcher table: the command name, its payload, and the expected outcome.
struct Case {
  const char* what;
  const char* command;
  Payload payload;
  bool ok;
  std::string answer;  // the whole answer, or a part the error must contain
};

// The rows run in order on one application.
TEST_F(Dispatcher, MatchesNamesTakesArgumentsInOrderAndAnswersOnce) {
  const Json no_args = Json::object();
  const std::vector<Case> cases = {
      // Names are matched whole, with case.
      {"capitalised name", "Update_menu", no_args, false, "Command Update_menu not found"},
      {"trailing blank", "open_project ", no_args, false, "Command open_project  not found"},
      {"first word only", "open", no_args, false, "Command open not found"},
      {"too long", "choose_family_folders", no_args, false, "Command choose_family_folders not found"},
      // Required and optional arguments, first failure wins.
      {"missing enabled", "update_menu", Json{{"checked", 5}}, false,
       "invalid args `enabled` for command `update_menu`: command update_menu missing required key enabled"},
      {"number in enabled", "update_menu", Json{{"enabled", {"A", 1}}, {"checked", Json::array()}}, false,
       "invalid args `enabled` for command `update_menu`: invalid type: integer `1`, expected a string"},
      {"two empty lists reach the body", "update_menu", Json{{"enabled", Json::array()}, {"checked", Json::array()}},
       true, "null"},
      {"missing project despite valid optionals", "open_project",
       Json{{"charset", "latin"}, {"source", "/a.otf"}, {"destination", "new"}}, false,
       "invalid args `project` for command `open_project`: command open_project missing required key project"},
      // The body runs: the project's folder is looked for.
      {"null charset is none", "open_project", Json{{"project", "/p/A.ufo"}, {"charset", nullptr}}, false,
       "No such file or directory"},
      {"number charset", "open_project", Json{{"project", "/p/A.ufo"}, {"charset", 3}}, false,
       "invalid args `charset` for command `open_project`: invalid type: integer `3`, expected a string or null"},
      // The body runs: this application keeps no sessions.
      {"empty object for close", "close_project", no_args, false, "the session map is missing"},
      {"extra keys ignored", "project_destination", Json{{"project", "/dev/null/A.ufo"}, {"more", true}}, true, "new"},
      {"array instead of object: missing key", "open_cloud_project", Json::array({"abc"}), false,
       "invalid args `uid` for command `open_cloud_project`: command open_cloud_project missing required key uid"},
      // The body runs: this application's resources name no cloud site.
      {"array instead of object: no keys needed", "cloud_projects", Json::array({"abc"}), false,
       "No such file or directory"},
      {"byte body for a keyed command", "open_project", RawBytes{"\x01\x02"}, false,
       "invalid args `project` for command `open_project`: a byte body was sent"},
      {"byte body for a command without keys", "cloud_projects", RawBytes{"x"}, false, "No such file or directory"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.payload);
    EXPECT_EQ(answer.ok, c.ok) << c.what << ": " << answer.value.dump();
    // String answers are compared as their text; any other value is compared as its JSON dump, so
    // a body that returns nothing reads "null".
    const std::string text = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
    // Successes and "Command ... not found" texts are compared whole; the name is echoed exactly
    // as sent, so "open_project " gives two spaces. Other errors are checked by prefix only, since
    // body errors such as "No such file or directory" can carry more text.
    if (c.ok || std::string(c.answer).starts_with("Command ")) {
      EXPECT_EQ(text, c.answer) << c.what;
    } else {
      EXPECT_THAT(text, ::testing::StartsWith(c.answer)) << c.what;
    }
  }
}

// Every command that needs the session map tells an application that holds
// none in the one text, at once or as a task, before it does anything else.
TEST_F(Dispatcher, EveryCommandOfTheSessionMapTellsItsAbsenceAlike) {
  const Json no_args = Json::object();
  // The token is a run of 27 'a' characters, and every value in this set is well formed, so
  // parsing succeeds and the session map check is what fails.
  const Json export_args = {{"token", std::string(27, 'a')}, {"format", "otf"}, {"name", "A"}};
  const std::vector<std::pair<const char*, Json>> calls = {
      {"close_project", no_args},
      {"save_project_draft", Json{{"snapshot", "{}"}}},
      {"save_export", export_args},
      {"duplicate_project", Json{{"revision", "1"}}},
      {"open_original", no_args},
      {"choose_family_folder", no_args},
      {"remember_family", no_args},
      {"open_cloud_project", Json{{"uid", "abc"}}},
      {"install_update", Json{{"version", "1.0.0"}}},
  };
  // Each command is sent from the launcher with arguments it accepts.
  for (const auto& [command, arguments] : calls) {
    auto answer = call(command, arguments);
    EXPECT_FALSE(answer.ok) << command;
    // Every command must give the same exact text, whether it answers at once or as a task.
    EXPECT_EQ(answer.value, Json("the session map is missing")) << command;
  }
}

// Arguments are read before the caller is checked, in either run mode: a
// page that may not call a command still learns what was wrong with the call.
TEST_F(Dispatcher, AMalformedCallIsAnsweredAsSuchBeforeTheCallerIsRefused) {
  // One refusal row: a call from a page that may not use the command, with the whole expected
  // answer.
  struct Refusal {
    const char* what;
    const char* command;
    Json arguments;
    std::string answer;
  };
  const std::vector<Refusal> cases = {
      {"at once, missing key", "project_destination", Json::object(),
       "invalid args `project` for command `project_destination`: command project_destination missing required key "
       "project"},
      {"at once, well formed", "project_destination", Json{{"project", "/p/A.ufo"}}, "Launcher window required"},
      {"as a task, wrong type", "install_update", Json{{"version", 5}},
       "invalid args `version` for command `install_update`: invalid type: integer `5`, expected a string"},
      {"as a task, well formed", "install_update", Json{{"version", "1.0.0"}}, "Launcher window required"},
  };
  for (const auto& c : cases) {
    // Sent from "tool", which is not the launcher, so any well-formed call is refused.
    auto answer = invoke_and_wait(harness_.platform(), "tool", c.command, c.arguments);
    ASSERT_TRUE(answer.has_value()) << c.what;
    EXPECT_FALSE(answer->ok) << c.what;
    // Malformed rows expect the argument error, and well-formed rows expect the refusal, which
    // shows that arguments are read first.
    EXPECT_EQ(answer->value, Json(c.answer)) << c.what;
  }
}

TEST_F(Dispatcher, ABodysErrorTextReachesThePageUnchanged) {
  // A web view that is neither a launcher nor a project page is no menu source.
  auto answer = invoke_and_wait(harness_.platform(), "tool", "update_menu",
                                Json{{"enabled", Json::array()}, {"checked", Json::array()}});
  // The command's body runs and fails, and the dispatcher passes its text on.
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  // Compared whole: the body's error text must not be wrapped or prefixed.
  EXPECT_EQ(answer->value, Json("Unknown menu source"));
}

// Both save_export calls are pending at the same time, and each must resolve on its own.
TEST_F(Dispatcher, TaskCommandsRunIndependentlyAndEachIsAnsweredOnce) {
  std::vector<std::future<framework::InvokeAnswer>> pending;
  // The platform is invoked directly rather than through call, so both calls are sent before
  // either answer is awaited.
  for (int i = 0; i < 2; ++i) {
    auto future =
        harness_.platform().invoke("launcher", "save_export", Json{{"token", "t"}, {"format", "otf"}, {"name", "A"}});
    // An invocation the platform refuses gives no future at all.
    ASSERT_TRUE(future.has_value());
    pending.push_back(std::move(*future));
  }
  for (auto& future : pending) {
    // The 30-second bound turns a lost or doubled-up answer into a failure instead of a hang.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto answer = future.get();
    EXPECT_FALSE(answer.ok);
    // The token "t" is rejected, so both calls fail with the same text.
    EXPECT_EQ(answer.value, Json("Invalid export"));
  }
}

}  // namespace

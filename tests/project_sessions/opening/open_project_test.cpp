// open_project through the shell's dispatcher, against the stand-in runtime:
// the refusals, the four roads, bringing an open project forward, and what
// a start that is abandoned leaves behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/poisoned_lock.hpp"
#include "project_menu/window_menu.hpp"
#include "project_sessions/captured_stderr.hpp"
#include "project_sessions/family/sources_json.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime/launch_local_runtime.hpp"
#include "project_sessions/runtime_sessions.hpp"
#include "shell/update_state.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::Json;

constexpr const char* poisoned = "error: poisoned lock: another task failed inside";

std::string error(const std::string& text) { return "error: " + text; }

// The editor number of a label "editor-<n>".
unsigned long number_of(const std::string& editor) { return std::stoul(editor.substr(std::string("editor-").size())); }

using test_support::poison;

void set_installing(const framework::App& app, bool installing) {
  auto state = app.state<shell::SharedUpdateState>()->lock();
  ASSERT_TRUE(state.has_value());
  (*state)->installing = installing;
}

platform::headless::WindowRecord window_record(ProjectShell& shell, const framework::Label& window) {
  auto record = shell.platform().window(window);
  if (!record) throw std::runtime_error(record.error());
  return *record;
}

platform::headless::WebviewRecord webview_record(ProjectShell& shell, const framework::Label& webview) {
  auto record = shell.platform().webview(webview);
  if (!record) throw std::runtime_error(record.error());
  return *record;
}

std::vector<std::string> scripts_in(ProjectShell& shell, const framework::Label& webview) {
  return shell.platform().evaluated_scripts(webview).value_or(std::vector<std::string>{"no such web view"});
}

// The stand-in's record of the one run for `key`.
Json only_record(ProjectShell& shell, const std::string& event, const std::string& key) {
  auto found = shell.control().records({.event = event, .key = key});
  if (found.size() != 1) throw std::runtime_error(std::to_string(found.size()) + " " + event + " records for " + key);
  return found[0];
}

// The workspace a run was given: the folder of its family file.
fs::path workspace_of(const Json& start) {
  return fs::path(start["family_destination"].get<std::string>()).parent_path();
}

TEST(OpenProject, RefusesBadRequestsBeforeLookingAtSharedState) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, {"launcher", "launcher-", "launcher-1x", "editor-9", "cloud-abc", "tool"}));
  const fs::path projects = shell.projects();
  shell.make_ufo("Real.ufo");
  fs::create_directory_symlink(projects / "Real.ufo", projects / "Link.ufo");
  fs::create_directory_symlink(projects / "Gone.ufo", projects / "Dangling.ufo");
  fs::create_directories(projects / "Fam");
  fs::create_directories(projects / "Caps");
  const fs::path designspace = shell.make_file("Existing/Existing.designspace");
  shell.make_file("File.ufo");
  // A refusal that came later would find the map poisoned.
  poison(shell.map());

  struct Case {
    const char* what;
    const char* caller;
    fs::path project;
    Json options;
    std::string answer;
  };
  const std::string launcher_required = "Launcher window required";
  const Case cases[] = {
      {"no digits after the dash", "launcher-", (projects / "Real.ufo"), Json::object(), launcher_required},
      {"digits and more", "launcher-1x", (projects / "Real.ufo"), Json::object(), launcher_required},
      {"an editor page", "editor-9", (projects / "Real.ufo"), Json::object(), launcher_required},
      {"a cloud page", "cloud-abc", (projects / "Real.ufo"), Json::object(), launcher_required},
      {"another page", "tool", (projects / "Real.ufo"), Json::object(), launcher_required},
      {"a link where the destination was measured",
       "launcher",
       projects / "Link.ufo",
       {{"destination", "1"}},
       "The destination changed. Choose it again."},
      {"a broken link there",
       "launcher",
       projects / "Dangling.ufo",
       {{"destination", "new"}},
       "The destination changed. Choose it again."},
      {"a family folder that exists, empty",
       "launcher",
       projects / "Fam/Fam.designspace",
       {{"source", "/f.otf"}},
       "Choose a new family folder."},
      {"a family folder in a folder that does not exist",
       "launcher",
       projects / "None/Fam/Fam.designspace",
       {{"source", "/f.otf"}},
       "Choose a new family folder."},
      {"a relative family path",
       "launcher",
       "Fam/Fam.designspace",
       {{"source", "/f.otf"}},
       "Choose a new family folder."},
      {"a capital extension is a Designspace",
       "launcher",
       projects / "Caps/CAPS.DESIGNSPACE",
       {{"source", "/f.otf"}},
       "Choose a new family folder."},
      {"an import into a relative UFO takes the UFO road",
       "launcher",
       "Book.ufo",
       {{"source", "/f.otf"}},
       "Choose an absolute path to a .ufo folder."},
      {"a new UFO onto a Designspace",
       "launcher",
       designspace,
       {{"charset", "latin"}},
       "Choose a UFO destination for a new project."},
      {"a destination onto a Designspace",
       "launcher",
       designspace,
       {{"destination", "new"}},
       "Choose a UFO destination for a new project."},
      {"an import onto a Designspace is a family whose folder exists",
       "launcher",
       designspace,
       {{"source", "/f.otf"}},
       "Choose a new family folder."},
      {"a file at the UFO's place", "launcher", projects / "File.ufo", Json::object(),
       "A file already exists at the selected UFO path."},
      {"not a UFO", "launcher", "/fonts/Sans.otf", Json::object(), "Choose an absolute path to a .ufo folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shell.open(c.caller, c.project, c.options), error(c.answer));
  }
  // A request that passes every check reaches the lock.
  EXPECT_EQ(shell.open("launcher", projects / "Link.ufo"), poisoned);
  EXPECT_THAT(shell.control().records({.event = "start"}), testing::IsEmpty());
  EXPECT_THAT(children_of(shell.platform(), "launcher"), testing::IsEmpty());
}

// The destination was measured at the link itself, whatever separators end
// the path; a real folder so written goes on to the lock.
TEST(OpenProject, TrailingSeparatorsDoNotHideALinkWhereTheDestinationWasMeasured) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, {"launcher"}));
  const std::string projects = shell.projects().string();
  shell.make_ufo("Real.ufo");
  fs::create_directory_symlink(projects + "/Real.ufo", projects + "/Link.ufo");
  fs::create_directory_symlink(projects + "/Gone.ufo", projects + "/Dangling.ufo");
  // Any request that gets past the checks meets a poisoned map, and starts nothing.
  poison(shell.map());

  const std::string changed = error("The destination changed. Choose it again.");
  struct Case {
    std::string project;
    std::string answer;
  };
  const Case cases[] = {
      {projects + "/Link.ufo", changed},      {projects + "/Link.ufo/", changed},
      {projects + "/Link.ufo//", changed},    {projects + "/Link.ufo///", changed},
      {projects + "/Dangling.ufo/", changed}, {projects + "/Real.ufo/", poisoned},
      {projects + "/Real.ufo//", poisoned},   {"/", error("Choose an absolute path to a .ufo folder.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell.open("launcher", c.project, {{"destination", "1"}}), c.answer) << c.project;
  }
  EXPECT_THAT(shell.control().records({.event = "start"}), testing::IsEmpty());
}

// Each diagnostic line is written by a thread of its own, so the lines may
// come after the opens' answers and in any order among themselves.
void expect_diagnostic_lines(const CapturedStderr& errors, const std::vector<std::string>& expected) {
  const auto all_of_them = testing::UnorderedElementsAreArray(expected);
  (void)eventually([&] { return testing::Matches(all_of_them)(errors.lines()); });
  EXPECT_THAT(errors.lines(), all_of_them);
}

TEST(OpenProject, EachRoadStartsOneRuntimeAndPutsItsEditorIntoTheCallersWindow) {
  CapturedStderr errors;
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, {"launcher", "launcher-1", "launcher-2", "launcher-3", "launcher-4"}));
  const fs::path projects = shell.projects();
  const fs::path font = shell.make_file("Font.otf");

  struct Road {
    const char* what;
    const char* window;
    fs::path project;  // as the page sends it
    Json options;
    std::vector<std::string> options_given;  // what the runtime gets before --project
    std::string resolved;                    // the session's project, byte for byte
    std::string title;
  };
  const std::string family = projects.string() + "//Family/Family.designspace";
  const Road roads[] = {
      {"an existing UFO, found by its canonical path",
       "launcher",
       projects.string() + "//./Sans.ufo",
       Json::object(),
       {"--open-existing"},
       shell.make_ufo("Sans.ufo"),
       "Sans.ufo — Vanto Test"},
      {"an existing Designspace",
       "launcher-1",
       shell.make_file("Serif/Serif.designspace"),
       Json::object(),
       {"--open-existing"},
       projects / "Serif/Serif.designspace",
       "Serif.designspace — Vanto Test"},
      {"a new UFO",
       "launcher-2",
       projects / "New.ufo",
       {{"charset", "latin"}, {"destination", "new"}},
       {"--destination", "new", "--charset", "latin"},
       projects / "New.ufo",
       "New.ufo — Vanto Test"},
      {"a font into a new UFO",
       "launcher-3",
       projects / "Imported.ufo",
       {{"source", font.string()}, {"destination", "new"}},
       {"--destination", "new", "--import-file", font.string()},
       projects / "Imported.ufo",
       "Imported.ufo — Vanto Test"},
      {"a font into a new family, the path kept as sent",
       "launcher-4",
       family,
       {{"source", font.string()}},
       {"--import-file", font.string()},
       family,
       "Family.designspace — Vanto Test"},
  };
  std::vector<unsigned long> numbers;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_EQ(shell.open(road.window, road.project, road.options), "null");
    const std::string key = fs::path(road.resolved).filename().string();
    std::vector<std::string> argv = road.options_given;
    argv.insert(argv.end(), {"--project", road.resolved, "--port", "0", "--parent-stdin"});
    const Json start = only_record(shell, "start", key);
    EXPECT_EQ(start["argv"], Json(argv));

    const auto session = shell.session_in(road.window);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->project.native(), road.resolved);
    EXPECT_EQ(session->address, only_record(shell, "announced", key)["url"].get<std::string>());
    EXPECT_EQ(session->workspace, workspace_of(start));
    EXPECT_EQ(session->pid, start["pid"].get<int>());
    numbers.push_back(number_of(session->editor));

    EXPECT_THAT(children_of(shell.platform(), road.window), testing::ElementsAre(session->editor));
    const auto editor = webview_record(shell, session->editor);
    EXPECT_EQ(editor.url, "vanto-editor://localhost");
    EXPECT_TRUE(editor.visible);
    EXPECT_FALSE(webview_record(shell, road.window).visible);
    const auto window = window_record(shell, road.window);
    EXPECT_EQ(window.title, road.title);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.focused_webview, session->editor);
    EXPECT_EQ(menu_source_of(shell.app(), road.window), session->editor);
  }
  EXPECT_EQ(shell.sessions().size(), std::size(roads));
  for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[0] + i);

  // One diagnostic line per opened project, and nothing else of the shell's.
  std::vector<std::string> expected;
  for (const auto& announced : shell.control().records({.event = "announced"})) {
    expected.push_back("Vanto local diagnostic URL: " + announced["url"].get<std::string>());
  }
  expect_diagnostic_lines(errors, expected);
}

TEST(OpenProject, RefusesAWindowThatShowsACloudProjectOrHoldsAProject) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path sans = shell.make_ufo("Sans.ufo");
  const fs::path serif = shell.make_ufo("Serif.ufo");
  const fs::path mono = shell.make_ufo("Mono.ufo");
  ASSERT_EQ(shell.open("launcher-1", sans), "null");
  framework::WebviewConfig cloud;
  cloud.label = "cloud-abc";
  cloud.url = "app://localhost/index.html";
  ASSERT_TRUE(shell.app().window("launcher-2")->add_child(std::move(cloud), {0, 0}, {100, 100}));

  // The caller's window shows a cloud project: refused, even for a project
  // that would only be brought forward.
  EXPECT_EQ(shell.open("launcher-2", sans), error("Close the cloud project first."));
  EXPECT_EQ(shell.open("launcher-2", mono), error("Close the cloud project first."));
  // A cloud project in another window does not count.
  EXPECT_EQ(shell.open("launcher-3", mono), "null");
  // A window with a project of its own opens no second one...
  EXPECT_EQ(shell.open("launcher-1", serif), error("This window already has a project."));
  // ...but still brings forward one that another window holds, and a
  // project open anywhere is no destination for a new one.
  EXPECT_EQ(shell.open("launcher-1", mono), "null");
  EXPECT_TRUE(window_record(shell, "launcher-3").focused);
  EXPECT_EQ(shell.open("launcher-1", mono, {{"destination", "new"}}),
            error("This project is open. Choose a new destination."));

  EXPECT_EQ(shell.control().records({.event = "start"}).size(), 2u);
  EXPECT_EQ(shell.sessions().size(), 2u);
}

TEST(OpenProject, AnInstallingUpdateRefusesBeforeTheOpenProjectsAreRead) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path sans = shell.make_ufo("Sans.ufo");
  const fs::path serif = shell.make_ufo("Serif.ufo");
  ASSERT_EQ(shell.open("launcher-1", sans), "null");
  const fs::path workspace = shell.session_in("launcher-1")->workspace;
  std::ofstream(workspace / project_sessions::sources_file_name) << "{\"Bold\": 1}";
  const auto broken = project_sessions::read_sources_json(workspace);
  ASSERT_FALSE(broken.has_value());

  set_installing(shell.app(), true);
  const std::string installing = error("An update is installing. Open the project after restart.");
  EXPECT_EQ(shell.open("launcher-2", sans), installing);
  EXPECT_EQ(shell.open("launcher-2", serif), installing);
  set_installing(shell.app(), false);
  // The scan reads every open project's sources, and a broken file fails it.
  EXPECT_EQ(shell.open("launcher-2", serif), error(broken.error()));
  EXPECT_EQ(shell.open("launcher-2", sans), error(broken.error()));

  EXPECT_EQ(shell.control().records({.event = "start"}).size(), 1u);
  EXPECT_THAT(children_of(shell.platform(), "launcher-2"), testing::IsEmpty());
}

TEST(OpenProject, BringsAProjectOpenInAnotherWindowForward) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path sans = shell.make_ufo("Sans.ufo");
  ASSERT_EQ(shell.open("launcher-1", sans), "null");
  const framework::Label editor = shell.session_in("launcher-1")->editor;
  // Window 1 as the user may have left it: minimized, its launcher page
  // showing and driving the menu; window 2 focused.
  const framework::App& app = shell.app();
  ASSERT_TRUE(app.webview("launcher-1")->show());
  ASSERT_TRUE(app.webview(editor)->hide());
  project_menu::set_menu_source(app, "launcher-1", "launcher-1");
  ASSERT_TRUE(shell.platform().minimize("launcher-1"));
  ASSERT_TRUE(shell.platform().focus("launcher-2"));
  const auto caller_before = window_record(shell, "launcher-2");

  // The same folder, written another way.
  EXPECT_EQ(shell.open("launcher-2", shell.projects().string() + "//Sans.ufo"), "null");

  const auto window = window_record(shell, "launcher-1");
  EXPECT_FALSE(window.minimized);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(window.focused_webview, editor);
  EXPECT_FALSE(webview_record(shell, "launcher-1").visible);
  EXPECT_TRUE(webview_record(shell, editor).visible);
  EXPECT_EQ(menu_source_of(app, "launcher-1"), editor);
  EXPECT_THAT(scripts_in(shell, editor), testing::IsEmpty());
  // The caller's window is left as it was, but for the focus it gave up.
  const auto caller_after = window_record(shell, "launcher-2");
  EXPECT_EQ(caller_after.title, caller_before.title);
  EXPECT_EQ(caller_after.minimized, caller_before.minimized);
  EXPECT_TRUE(webview_record(shell, "launcher-2").visible);
  EXPECT_THAT(children_of(shell.platform(), "launcher-2"), testing::IsEmpty());
  EXPECT_EQ(menu_source_of(app, "launcher-2"), "launcher-2");
  EXPECT_EQ(shell.control().records({.event = "start"}).size(), 1u);

  // A session whose editor is gone cannot be brought forward.
  ASSERT_TRUE(app.webview(editor)->close());
  EXPECT_EQ(shell.open("launcher-2", sans), error("Editor unavailable"));
}

TEST(OpenProject, AMasterOfAnOpenFamilyBringsTheFamilyForwardAndSelectsTheMaster) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path family = shell.make_file("Fam/Fam.designspace");
  const fs::path folder = family.parent_path();
  // The first entry with the path counts; its key reaches the page as JSON.
  shell.control().behave("Fam.designspace", {{"sources",
                                              {{"Bold \"Italic\" \u00e9", (folder / "Bold.ufo").string()},
                                               {"Alias", (folder / "Bold.ufo").string()},
                                               {"Regular", (folder / "Regular.ufo").string()}}}});
  ASSERT_EQ(shell.open("launcher-1", family), "null");
  const framework::Label editor = shell.session_in("launcher-1")->editor;

  EXPECT_EQ(shell.open("launcher-2", folder / "Bold.ufo"), "null");
  EXPECT_THAT(
      scripts_in(shell, editor),
      testing::ElementsAre("window.dispatchEvent(new CustomEvent('select-project-master',{detail:\"Bold \\\"Italic\\\" "
                           "\u00e9\"}))"));
  EXPECT_EQ(shell.open("launcher-3", folder.string() + "//Regular.ufo"), "null");
  EXPECT_EQ(scripts_in(shell, editor).back(),
            "window.dispatchEvent(new CustomEvent('select-project-master',{detail:\"Regular\"}))");
  // The family's own path is no master: it only comes forward.
  EXPECT_EQ(shell.open("launcher-2", family), "null");
  EXPECT_EQ(scripts_in(shell, editor).size(), 2u);
  EXPECT_TRUE(window_record(shell, "launcher-1").focused);
  EXPECT_EQ(shell.control().records({.event = "start"}).size(), 1u);
}

TEST(OpenProject, AnAbandonedStartLeavesNothingAndUsesAnEditorNumberOnlyOnceItWasTaken) {
  CapturedStderr errors;
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path bold = shell.make_ufo("Bold.ufo");
  ASSERT_EQ(shell.open("launcher", bold), "null");
  const unsigned long first = number_of(shell.session_in("launcher")->editor);

  // A new family one of whose masters is open: its runtime announces, and is
  // then stopped gently.
  shell.control().behave("NewFam.designspace", {{"sources", {{"Bold", bold.string()}}}});
  EXPECT_EQ(shell.open("launcher-1", shell.projects() / "NewFam/NewFam.designspace",
                       {{"source", shell.make_file("Font.otf").string()}}),
            error("A master is already open in another project. Close that document before opening the family."));
  const Json conflicted = only_record(shell, "start", "NewFam.designspace");
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = conflicted["pid"].get<int>()}));
  const auto ended = shell.control().wait_for({.event = "exit", .pid = conflicted["pid"].get<int>()});
  ASSERT_TRUE(ended);
  EXPECT_EQ((*ended)["reason"], "stdin_eof");
  EXPECT_FALSE(fs::exists(workspace_of(conflicted)));

  // The editor web view cannot be added: the runtime is killed.
  shell.platform().fail("add_child_webview", "launcher-1", "no room for a web view");
  EXPECT_EQ(shell.open("launcher-1", shell.make_ufo("Serif.ufo")), error("no room for a web view"));
  const Json refused = only_record(shell, "start", "Serif.ufo");
  EXPECT_TRUE(only_record(shell, "announced", "Serif.ufo").is_object());
  EXPECT_TRUE(eventually([&] { return !process_running(refused["pid"].get<int>()); }));
  EXPECT_THAT(shell.control().records({.event = "stdin_eof", .key = "Serif.ufo"}), testing::IsEmpty());
  EXPECT_FALSE(fs::exists(workspace_of(refused)));

  EXPECT_THAT(children_of(shell.platform(), "launcher-1"), testing::IsEmpty());
  EXPECT_TRUE(webview_record(shell, "launcher-1").visible);
  EXPECT_EQ(menu_source_of(shell.app(), "launcher-1"), "launcher-1");
  EXPECT_EQ(window_record(shell, "launcher-1").title, "launcher-1");
  EXPECT_EQ(shell.sessions().size(), 1u);

  // The conflict used no number, the failed web view one.
  ASSERT_EQ(shell.open("launcher-1", shell.make_ufo("Mono.ufo")), "null");
  EXPECT_EQ(number_of(shell.session_in("launcher-1")->editor), first + 2);

  // Diagnostic lines only for the two projects that opened.
  const std::string line = "Vanto local diagnostic URL: ";
  expect_diagnostic_lines(errors, {line + only_record(shell, "announced", "Bold.ufo")["url"].get<std::string>(),
                                   line + only_record(shell, "announced", "Mono.ufo")["url"].get<std::string>()});
}

TEST(OpenProject, APoisonedLockIsTheAnswer) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path sans = shell.make_ufo("Sans.ufo");
  poison(*shell.app().state<shell::SharedUpdateState>());
  EXPECT_EQ(shell.open("launcher", sans), poisoned);
  EXPECT_TRUE(shell.sessions().empty());
  poison(shell.map());
  EXPECT_EQ(shell.open("launcher", sans), poisoned);
  EXPECT_THAT(shell.control().records({.event = "start"}), testing::IsEmpty());
}

// The wait for the announce line is 45 seconds; seen through a stand-in for
// the waiting, which notes the limit the launch gives it and waits on the
// channel with a patience of its own, so that no test waits 45 seconds.
TEST(OpenProject, WaitsFortyFiveSecondsForTheAnnounceLine) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  struct Limits {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::duration> seen;
  };
  const auto limits = std::make_shared<Limits>();
  auto settings = std::make_shared<project_sessions::LaunchSettings>();
  settings->wait_for_announcement = [limits](project_sessions::AnnounceReceiver& announced,
                                             std::chrono::steady_clock::duration limit) {
    {
      const std::lock_guard lock(limits->mutex);
      limits->seen.push_back(limit);
    }
    return announced.wait_for(std::chrono::seconds(30));
  };
  ASSERT_TRUE(shell.app().manage(settings));

  ASSERT_EQ(shell.open("launcher", shell.make_ufo("Sans.ufo")), "null");

  const std::lock_guard lock(limits->mutex);
  EXPECT_EQ(limits->seen, std::vector<std::chrono::steady_clock::duration>{std::chrono::seconds(45)});
}

// A shorter wait held by the application is the one open_project keeps
// (what a launch leaves when its wait runs out: launch_announce_test).
TEST(OpenProject, GivesUpOnTheAnnounceLineWhenTheWaitRunsOut) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  shell.control().behave("Silent.ufo", {{"announce", {{"delay_ms", 60000}}}});
  ASSERT_TRUE(shell.app().manage(
      std::make_shared<project_sessions::LaunchSettings>(project_sessions::LaunchSettings{.announce_wait = 300ms})));

  EXPECT_EQ(shell.open("launcher", shell.make_ufo("Silent.ufo")),
            error("The local process did not report its address within 45 seconds."));

  EXPECT_TRUE(shell.sessions().empty());
  EXPECT_THAT(children_of(shell.platform(), "launcher"), testing::IsEmpty());
}

}  // namespace
}  // namespace project_sessions_test

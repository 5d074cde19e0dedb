// duplicate_project through the shell's dispatcher: projects opened with
// open_project against the stand-in runtime, which records what it was sent
// (the ticket's bytes read while it serves the request) and makes the copy.
// Dialogs answer from the headless platform's script. Launcher windows of
// the test are numbered past those the duplicates open.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/poisoned_lock.hpp"
#include "common/text_forms.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime_sessions.hpp"
#include "window_vocabulary/labels.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FileDialogOptions;
using framework::dialogs::FilePath;
using support::Json;
using testing::IsEmpty;

// The shell starts with these three window labels. Most tests open their project in home.
// "launcher" and "launcher-902" hold no project, so they serve as callers the command must refuse.
const std::vector<framework::Label> test_windows = {"launcher", "launcher-901", "launcher-902"};
constexpr const char* home = "launcher-901";

// Failed commands answer with their message after "error: ", so expected refusals are built here.
// For example, error("Local editor required") gives "error: Local editor required".
std::string error(const std::string& text) { return "error: " + text; }

using test_support::hex_of;

// Wraps a picked path as a dialog answer. An empty optional stands for a cancelled dialog instead,
// as the cancellation test scripts it.
FileAnswer chosen(const fs::path& path) { return std::optional<FilePath>(FilePath{path}); }

// The entries of the workspace that are tickets.
std::vector<std::string> tickets_in(const fs::path& workspace) {
  // Collects the names starting "duplicate-", the prefix each ticket carries. An empty result
  // after a command shows that its ticket was removed, whatever the outcome.
  std::vector<std::string> tickets;
  // With the error_code overload, a workspace that no longer exists ends the loop at once instead
  // of throwing, and the result is just empty.
  std::error_code gone;
  for (const auto& entry : fs::directory_iterator(workspace, gone)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("duplicate-")) tickets.push_back(name);
  }
  return tickets;
}

// Test fixture owning one started ProjectShell. Its helpers open and close projects, script the
// save dialog and run duplicate_project from a chosen caller. They also read back the dialogs
// shown, the requests a runtime recorded and the launcher windows that appeared.
class Duplicates {
 public:
  Duplicates() {
    // Throwing here fails the test that builds the fixture before any of its steps run.
    if (!shell_.start(2, test_windows)) throw std::runtime_error("the shell did not start");
  }

  ProjectShell& shell() { return shell_; }
  platform::headless::HeadlessPlatform& platform() { return shell_.platform(); }

  // Opens <projects>/<relative> (a UFO folder, or a Designspace file when it
  // ends so) in the window.
  SessionView open(const std::string& relative, const framework::Label& window = home) {
    // Only the two spellings ".designspace" and ".DesignSpace" make a file. Any other name, other
    // casings included, is made as a UFO folder; "Caps/Caps.DesignSpace" thus becomes a file
    // inside Caps.
    const fs::path project = relative.ends_with(".designspace") || relative.ends_with(".DesignSpace")
                                 ? shell_.make_file(relative)
                                 : shell_.make_ufo(relative);
    const std::string answer = shell_.open(window, project);
    // The shell answers the text "null" for a successful open. Any other answer is its error, and
    // the test ends with it.
    if (answer != "null") throw std::runtime_error("could not open " + relative + ": " + answer);
    // value() throws when the window holds no session after an open that reported success, which
    // fails the test.
    return shell_.session_in(window).value();
  }
  void close(const SessionView& session) {
    // Sessions are closed through their editor label, which frees home for the next case's
    // project.
    if (shell_.close(session.editor) != "null") throw std::runtime_error("could not close " + session.editor);
  }

  // The answer must be set up before the command runs, since the dialog is shown inside
  // duplicate_project. Tests script one answer for each dialog they expect, several in a row when
  // several calls follow.
  void answer_dialog(FileAnswer answer) { platform().script_file_dialog(FileDialogKind::save_file, std::move(answer)); }

  std::string duplicate(const framework::Label& caller, Json revision = "rev-1") {
    // The revision is taken as Json rather than as text, so a test can also send a number and
    // reach the command's argument check.
    return shell_.call(caller, "duplicate_project", {{"revision", std::move(revision)}});
  }

  // Returns every dialog shown since the shell started. Tests compare its size before and after a
  // call to see whether that call showed one.
  std::vector<FileDialogOptions> dialogs() { return platform().file_dialogs_shown(); }
  std::vector<Json> requests(const SessionView& session) {
    // Only the records of the session's own runtime process, matched by its pid, so requests to
    // other projects' runtimes are not counted.
    return shell_.control().records({.event = "request", .pid = session.pid});
  }

  // The launcher windows opened since `before`, with their start scripts.
  std::vector<framework::Label> windows_since(const std::vector<framework::Label>& before) {
    std::vector<framework::Label> opened;
    for (const auto& label : platform().windows()) {
      // Labels are compared against the snapshot, so the copy's window is whatever label is new
      // after the call.
      if (std::ranges::find(before, label) == before.end()) opened.push_back(label);
    }
    return opened;
  }
  std::vector<std::string> start_scripts(const framework::Label& window) {
    auto page = platform().webview(window);
    // A missing page yields the single entry "no page", so a Contains check fails with a readable
    // value instead of reading an absent page.
    return page ? page->init_scripts : std::vector<std::string>{"no page"};
  }

 private:
  ProjectShell shell_;
};

std::string start_script_for(const fs::path& project) {
  // Builds the script a launcher window gets when told to open a project. The path goes through
  // Json's dump, so it is quoted and escaped as JSON text, which matters for paths such as
  // "Elsewhere Grüß".
  return "window.__vantoStart = {\"action\":null,\"project\":" + Json(project.string()).dump() + "};";
}

TEST(DuplicateProject, TheRuntimeCopiesTheProjectAndTheCopyOpensInANewLauncherWindow) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  struct Case {
    std::string project;       // under projects
    std::string start_folder;  // under projects; "" for projects itself
    std::string suggested;
    std::string destination;  // under projects
    std::string opened;       // under projects
  };
  // For a UFO, the dialog suggests "<name> Copy.ufo", and the copy opens where it was saved. For a
  // Designspace, it suggests the family folder's name plus " Copy", and the copy opens at
  // <destination>/<last part>.designspace. So "Deep/Caps Copy" opens "Deep/Caps Copy/Caps
  // Copy.designspace", in lower case even for a ".DesignSpace" original. The second case shows
  // that the destination need not follow the suggestion.
  const Case cases[] = {
      {"Sans.ufo", "", "Sans Copy.ufo", "Sans Copy.ufo", "Sans Copy.ufo"},
      {"Nested/Serif.ufo", "Nested", "Serif Copy.ufo", "Elsewhere Gr\u00fc\u00df", "Elsewhere Gr\u00fc\u00df"},
      {"Fam/Fam.designspace", "", "Fam Copy", "Fam Copy", "Fam Copy/Fam Copy.designspace"},
      {"Caps/Caps.DesignSpace", "", "Caps Copy", "Deep/Caps Copy", "Deep/Caps Copy/Caps Copy.designspace"},
  };
  // The fourth case saves into Deep, which must already exist as the destination's parent.
  fs::create_directories(projects / "Deep");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    const SessionView session = duplicates.open(c.project);
    duplicates.answer_dialog(chosen(projects / c.destination));
    // Snapshots are taken per case, because copy windows from earlier cases stay open and the list
    // of shown dialogs keeps growing.
    const auto windows_before = duplicates.platform().windows();
    const auto dialogs_before = duplicates.dialogs().size();

    // A revision with quotes and a non-ASCII letter must reach the runtime unchanged, as the
    // If-Match value checked below.
    ASSERT_EQ(duplicates.duplicate(session.editor, "W/\"r\u00e9v 7\""), "null");

    const auto dialogs = duplicates.dialogs();
    ASSERT_EQ(dialogs.size(), dialogs_before + 1);
    const FileDialogOptions& shown = dialogs.back();
    EXPECT_EQ(shown.kind, FileDialogKind::save_file);
    EXPECT_EQ(shown.title, "Duplicate Project");
    // The dialog starts in the folder above the project's own folder or file. That is
    // projects/Nested for "Nested/Serif.ufo", but projects itself for "Fam/Fam.designspace", whose
    // family folder Fam is what the copy repeats.
    EXPECT_EQ(shown.directory, c.start_folder.empty() ? projects : projects / c.start_folder);
    EXPECT_EQ(shown.file_name, c.suggested);
    EXPECT_THAT(shown.filters, IsEmpty());
    // No parent is set, so the dialog is not attached to any window.
    EXPECT_EQ(shown.parent, std::nullopt);

    // What the runtime was sent, and the ticket as it found it meanwhile.
    const auto requests = duplicates.requests(session);
    ASSERT_EQ(requests.size(), 1u);
    const Json& request = requests.front();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["target"], "/api/duplicate");
    EXPECT_THAT(request["header_lines"].get<std::vector<std::string>>(),
                testing::IsSupersetOf({"If-Match: W/\"r\u00e9v 7\"", "Content-Type: application/json"}));
    // The body names only the ticket. The destination travels as the ticket file's bytes, which
    // the runtime read while serving the request. They are compared in hex, so a non-ASCII
    // destination is checked byte for byte.
    const std::string ticket = request["ticket"].get<std::string>();
    EXPECT_THAT(ticket, testing::MatchesRegex("duplicate-[A-Za-z0-9]{6}"));
    EXPECT_EQ(request["body"], "{\"ticket\":\"" + ticket + "\"}");
    EXPECT_EQ(request["ticket_exists"], true);
    EXPECT_EQ(request["ticket_hex"], hex_of((projects / c.destination).string()));
    // By the time the command has answered, its ticket file is gone from the workspace.
    EXPECT_THAT(tickets_in(session.workspace), IsEmpty());

    // The copy's window, asked to open the copy; the caller as it was.
    const auto opened = duplicates.windows_since(windows_before);
    // Exactly one new window appears: a launcher whose start script opens the copy and which takes
    // the focus.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(window_vocabulary::is_launcher_label(opened.front())) << opened.front();
    EXPECT_THAT(duplicates.start_scripts(opened.front()), testing::Contains(start_script_for(projects / c.opened)));
    EXPECT_TRUE(fs::exists(projects / c.opened));
    EXPECT_EQ(duplicates.platform().focused_window(), opened.front());
    // The caller's session stays as it was, with the same project and editor, and is not switched
    // to the copy.
    const auto after = duplicates.shell().session_in(home);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->project, session.project);
    EXPECT_EQ(after->editor, session.editor);
    // Closing frees home for the next case, while the copy's window stays open.
    duplicates.close(session);
  }
}

TEST(DuplicateProject, TheNameSuggestedForAProjectOfALongNameCanBeAccepted) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  struct Case {
    std::string project;  // under projects, its name 255 bytes
    std::string opened;   // under projects
  };
  // Both originals have 255-byte names, and the suggestion shortens the stem to keep the copy's
  // names at that length. 251 'u' plus ".ufo" becomes 246 'u' plus " Copy.ufo" (246 + 9 = 255).
  // For 243 'f' plus ".designspace", the folder becomes 238 'f' plus " Copy" (243 bytes), and the
  // file inside it 243 + 12 = 255 bytes.
  const std::string ufo_copy = std::string(246, 'u') + " Copy.ufo";
  const std::string family_copy = std::string(238, 'f') + " Copy";
  const Case cases[] = {
      {std::string(251, 'u') + ".ufo", ufo_copy},
      // The family's folder is made, and its Designspace file too.
      {"Long/" + std::string(243, 'f') + ".designspace", family_copy + "/" + family_copy + ".designspace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    const SessionView session = duplicates.open(c.project);
    // The user keeps what the dialog suggests.
    duplicates.platform().script_file_dialog(FileDialogKind::save_file, [](const FileDialogOptions& options) {
      // Rebuilds the suggested path from the options the shell passed. value_or("") keeps an
      // absent field from throwing.
      return chosen(options.directory.value_or("") / options.file_name.value_or(""));
    });
    const auto windows_before = duplicates.platform().windows();

    // Uses the default revision, since only the outcome and the opened copy are checked here.
    EXPECT_EQ(duplicates.duplicate(session.editor), "null");
    EXPECT_TRUE(fs::exists(projects / c.opened));
    const auto opened = duplicates.windows_since(windows_before);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_THAT(duplicates.start_scripts(opened.front()), testing::Contains(start_script_for(projects / c.opened)));
    duplicates.close(session);
  }
}

TEST(DuplicateProject, OnlyTheEditorOfItsWindowsSessionIsAnswered) {
  Duplicates duplicates;
  const SessionView session = duplicates.open("Sans.ufo");
  // "editor-9999" is a child of home's window, named like an editor but not the session's editor.
  // "cloud-abc" sits in launcher-902, which holds no project.
  framework::WebviewConfig other;
  other.label = "editor-9999";
  other.url = "app://localhost/index.html";
  ASSERT_TRUE(duplicates.shell().app().window(home)->add_child(other, {0, 0}, {10, 10}));
  framework::WebviewConfig cloud = other;
  cloud.label = "cloud-abc";
  ASSERT_TRUE(duplicates.shell().app().window("launcher-902")->add_child(cloud, {0, 0}, {10, 10}));

  // Each of these callers gets the same refusal: launcher pages with and without a project, plain
  // "launcher", the editor-named stray page and the cloud page.
  for (const framework::Label caller : {home, "launcher-902", "launcher", "editor-9999", "cloud-abc"}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(duplicates.duplicate(caller), error("Local editor required"));
  }
  // The page's argument is checked before anything else.
  EXPECT_THAT(duplicates.shell().call(session.editor, "duplicate_project"),
              testing::StartsWith("error: invalid args `revision`"));
  EXPECT_THAT(duplicates.duplicate(session.editor, Json(7)), testing::StartsWith("error: invalid args `revision`"));
  // None of these calls showed a dialog or sent a request.
  EXPECT_THAT(duplicates.dialogs(), IsEmpty());
  EXPECT_THAT(duplicates.requests(session), IsEmpty());

  // With the session map poisoned, taking its lock fails, and the lock's message is the answer,
  // still before any dialog is shown.
  test_support::poison(duplicates.shell().map());
  EXPECT_EQ(duplicates.duplicate(session.editor), error("poisoned lock: another task failed inside"));
  EXPECT_THAT(duplicates.dialogs(), IsEmpty());
}

TEST(DuplicateProject, ACancelledDialogOrATakenDestinationSendsNothing) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const SessionView session = duplicates.open("Sans.ufo");
  const auto windows_before = duplicates.platform().windows();

  // A cancelled dialog ends the command with "null", and nothing else happens.
  duplicates.answer_dialog(std::optional<FilePath>());
  EXPECT_EQ(duplicates.duplicate(session.editor), "null");

  const fs::path file = duplicates.shell().make_file("Taken.ufo");
  const fs::path folder = duplicates.shell().make_ufo("Folder.ufo");
  fs::create_directory_symlink(folder, projects / "Link.ufo");
  // A file, a UFO folder, a link to that folder and the open project itself all count as taken.
  // The link counts because the folder it points to exists.
  for (const fs::path& taken : {file, folder, projects / "Link.ufo", projects / "Sans.ufo"}) {
    SCOPED_TRACE(taken.string());
    duplicates.answer_dialog(chosen(taken));
    EXPECT_EQ(duplicates.duplicate(session.editor), error("Choose a new name for the duplicate."));
  }
  // An answer that is an address rather than a local path is refused with its own message.
  duplicates.answer_dialog(std::optional<FilePath>(FilePath{std::string("https://example.com/Sans.ufo")}));
  EXPECT_EQ(duplicates.duplicate(session.editor), error("URL is not a valid path"));
  // Makes show_file_dialog fail in any window, and its failure text becomes the answer.
  duplicates.platform().fail("show_file_dialog", std::nullopt, "the dialog broke");
  EXPECT_EQ(duplicates.duplicate(session.editor), error("the dialog broke"));

  // Every one shown but the one that broke.
  EXPECT_EQ(duplicates.dialogs().size(), 6u);
  // None of these refusals reached the runtime, left a ticket or opened a window.
  EXPECT_THAT(duplicates.requests(session), IsEmpty());
  EXPECT_THAT(tickets_in(session.workspace), IsEmpty());
  EXPECT_THAT(duplicates.windows_since(windows_before), IsEmpty());

  // A link to nothing counts as free: the runtime is asked, and answers
  // that it could not copy onto it.
  fs::create_directory_symlink(projects / "Nothing", projects / "Dangling.ufo");
  duplicates.answer_dialog(chosen(projects / "Dangling.ufo"));
  EXPECT_EQ(duplicates.duplicate(session.editor), error("The stand-in runtime could not make the copy."));
  const auto requests = duplicates.requests(session);
  ASSERT_EQ(requests.size(), 1u);
  // The ticket carries the link's own path, not the place it points to.
  EXPECT_EQ(requests.front()["ticket_text"], (projects / "Dangling.ufo").string());
  // The ticket is removed even when the runtime reports a failure.
  EXPECT_THAT(tickets_in(session.workspace), IsEmpty());
}

TEST(DuplicateProject, WhatTheRuntimeAnswersBesidesSuccessIsTheAnswer) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  struct Case {
    int status;
    std::string body;
    std::string answer;
  };
  // When the status is not a success, an "error" member that is a string becomes the answer. Any
  // other body, such as a number, an array, null or a bare string, gives "Duplication failed.".
  // Redirect statuses count as failures. The body is parsed as JSON regardless of the status, so
  // an empty or broken body gives the parser's message even with 200 or 201. For example, "{} {}"
  // fails at column 4, where the second value starts.
  const Case cases[] = {
      {409, R"({"error":"The copy was refused."})", "The copy was refused."},
      {500, R"({"error":"Disk full","code":28})", "Disk full"},
      {400, R"({"error":5})", "Duplication failed."},
      {400, R"({"message":"no error member"})", "Duplication failed."},
      {422, R"(["error"])", "Duplication failed."},
      {503, "null", "Duplication failed."},
      {404, R"("error")", "Duplication failed."},
      // A redirect is a failure and is not followed.
      {302, R"({"error":"Moved elsewhere."})", "Moved elsewhere."},
      {301, "{}", "Duplication failed."},
      {300, "{}", "Duplication failed."},
      // The body must be JSON whatever the status.
      {200, "", "EOF while parsing a value at line 1 column 0"},
      {500, "", "EOF while parsing a value at line 1 column 0"},
      {201, " \n\t", "EOF while parsing a value at line 2 column 1"},
      {200, "copied", "syntax error while parsing value - invalid literal; last read: 'c' at line 1 column 1"},
      {409, R"({"error":"cut)",
       "syntax error while parsing value - invalid string: missing closing quote; last read: '\"cut' at line 1 "
       "column 14"},
      {200, "{} {}", "syntax error while parsing value - unexpected '{'; expected end of input at line 1 column 4"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // Each case gets its own project (D1.ufo, D2.ufo and so on). behave sets the runtime's answer
    // per project name, before that project is opened.
    const std::string name = "D" + std::to_string(++run) + ".ufo";
    duplicates.shell().control().behave(name, {{"duplicate", {{"status", c.status}, {"body", c.body}}}});
    const SessionView session = duplicates.open(name);
    // The destination is "Copy of D1.ufo" and so on, which is free in every case.
    const fs::path destination = projects / ("Copy of " + name);
    duplicates.answer_dialog(chosen(destination));
    const auto windows_before = duplicates.platform().windows();

    EXPECT_EQ(duplicates.duplicate(session.editor), error(c.answer));
    // One request was sent, and the failure still removed the ticket and opened no window.
    EXPECT_EQ(duplicates.requests(session).size(), 1u);
    EXPECT_THAT(tickets_in(session.workspace), IsEmpty());
    EXPECT_THAT(duplicates.windows_since(windows_before), IsEmpty());
    duplicates.close(session);
  }
}

TEST(DuplicateProject, FailuresOnTheWayToTheRuntimeLeaveNoTicket) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const SessionView session = duplicates.open("Sans.ufo");

  // A destination the runtime could not be told in UTF-8.
  duplicates.answer_dialog(chosen(projects / "Bad\xFF.ufo"));
  // Refused before a ticket is written or a request is sent, as the checks below show.
  EXPECT_EQ(duplicates.duplicate(session.editor), error("Unsupported destination"));
  // A revision that cannot stand as a header value never leaves the client.
  duplicates.answer_dialog(chosen(projects / "Copy.ufo"));
  // A carriage return and line feed inside the revision are refused when the If-Match header is
  // built.
  EXPECT_EQ(duplicates.duplicate(session.editor, "7\r\nX-Injected: yes"),
            error("The value of header \"If-Match\" contains a line break or NUL character."));
  EXPECT_THAT(duplicates.requests(session), IsEmpty());
  EXPECT_THAT(tickets_in(session.workspace), IsEmpty());

  // A runtime that has gone.
  kill_if_running(session.pid);
  ASSERT_TRUE(eventually([&] { return !process_running(session.pid); }));
  duplicates.answer_dialog(chosen(projects / "Copy.ufo"));
  // The URL as the error names it: the session's address followed by api/duplicate.
  const std::string url = duplicates.shell().session_in(home)->address + "api/duplicate";
  EXPECT_THAT(duplicates.duplicate(session.editor),
              testing::StartsWith(error("error sending request for url (" + url + "): ")));
  EXPECT_THAT(tickets_in(session.workspace), IsEmpty());
  // The failed send left no ticket behind and made no copy.
  EXPECT_FALSE(fs::exists(projects / "Copy.ufo"));
}

TEST(DuplicateProject, ACopyWhoseWindowCannotOpenIsNamedAndStays) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const SessionView sans = duplicates.open("Sans.ufo");
  const SessionView fam = duplicates.open("Fam/Fam.designspace", "launcher-902");

  // Window creation is made to fail, so the copy's window cannot open. The answer then names where
  // the copy was saved.
  duplicates.platform().fail("create_window", std::nullopt, "no room for another window");
  duplicates.answer_dialog(chosen(projects / "Sans Copy.ufo"));
  EXPECT_EQ(duplicates.duplicate(sans.editor), error("The copy was saved at " + (projects / "Sans Copy.ufo").string() +
                                                     ". Could not open its window: no room for another window"));
  // The copy itself stays on disk as a folder, and its ticket is gone.
  EXPECT_TRUE(fs::is_directory(projects / "Sans Copy.ufo"));
  EXPECT_THAT(tickets_in(sans.workspace), IsEmpty());

  // A family copy whose folder has no name: the runtime's copy stays where
  // it put it, and nothing opens.
  const auto windows_before = duplicates.platform().windows();
  // "Made/.." names projects itself once Made exists, so the destination counts as taken. Made is
  // created after the answer is scripted but before the call, which is when the check runs.
  duplicates.answer_dialog(chosen(projects / "Made" / ".."));
  fs::create_directories(projects / "Made");
  EXPECT_EQ(duplicates.duplicate(fam.editor), error("Choose a new name for the duplicate."));
  // "Gone/.." does not exist, so it passes the taken check and reaches the runtime. A destination
  // whose last part is ".." gives no family folder name, so the shell answers "Invalid family
  // folder".
  duplicates.answer_dialog(chosen(projects / "Gone" / ".."));
  EXPECT_EQ(duplicates.duplicate(fam.editor), error("Invalid family folder"));
  EXPECT_THAT(duplicates.windows_since(windows_before), IsEmpty());
  EXPECT_THAT(tickets_in(fam.workspace), IsEmpty());
}

TEST(DuplicateProject, AProjectClosedWhileTheDialogIsOpenHasNoWorkspaceForItsTicket) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const SessionView session = duplicates.open("Sans.ufo");
  // The session goes while the dialog is open, as a close would take it;
  // the map is free then, or the dialog answers nothing.
  duplicates.platform().script_file_dialog(FileDialogKind::save_file, [&](const FileDialogOptions&) -> FileAnswer {
    // try_lock fails if the command still holds the map during the dialog, and that case becomes
    // the dialog's failure answer.
    auto sessions = duplicates.shell().map().try_lock();
    if (!sessions || !*sessions) return support::fail("the map was held during the dialog");
    (***sessions).erase(home);
    return chosen(projects / "Copy.ufo");
  });
  // The ticket cannot be written into the removed workspace, so the operating system's message is
  // the answer.
  EXPECT_EQ(duplicates.duplicate(session.editor), error("No such file or directory"));
  EXPECT_FALSE(fs::exists(session.workspace));
  EXPECT_THAT(duplicates.requests(session), IsEmpty());
}

TEST(DuplicateProject, TwoDuplicationsAtOnceUseTwoTickets) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const fs::path release = projects / "release";
  // The runtime holds each duplicate request for Sans.ufo until the release file exists, so both
  // calls are in flight at once.
  duplicates.shell().control().behave("Sans.ufo", {{"duplicate", {{"hold_until", release.string()}}}});
  const SessionView session = duplicates.open("Sans.ufo");
  duplicates.answer_dialog(chosen(projects / "A.ufo"));
  duplicates.answer_dialog(chosen(projects / "B.ufo"));
  const auto windows_before = duplicates.platform().windows();

  // start_call returns a future, which lets the second call start before the first has answered.
  auto first = duplicates.shell().start_call(session.editor, "duplicate_project", {{"revision", "1"}});
  auto second = duplicates.shell().start_call(session.editor, "duplicate_project", {{"revision", "2"}});
  // Both requests are held by the runtime, each with its ticket in place.
  ASSERT_TRUE(eventually([&] { return duplicates.requests(session).size() == 2; }));
  // Two tickets sit in the workspace together, so each call wrote its own file.
  EXPECT_EQ(tickets_in(session.workspace).size(), 2u);
  // Writing one byte creates the release file and lets the runtime answer both requests.
  std::ofstream(release).put('x');

  // The wait is bounded, so a call that never answers fails the test instead of stalling it.
  ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(answer_text(first.get()), "null");
  EXPECT_EQ(answer_text(second.get()), "null");
  const auto requests = duplicates.requests(session);
  // The tickets differ, and each carried one of the two destinations, in whichever order the calls
  // ran.
  EXPECT_NE(requests[0]["ticket"], requests[1]["ticket"]);
  std::vector<std::string> destinations = {requests[0]["ticket_text"], requests[1]["ticket_text"]};
  EXPECT_THAT(destinations,
              testing::UnorderedElementsAre((projects / "A.ufo").string(), (projects / "B.ufo").string()));
  // Each success opened its own window, and both tickets are gone.
  EXPECT_EQ(duplicates.windows_since(windows_before).size(), 2u);
  EXPECT_THAT(tickets_in(session.workspace), IsEmpty());
}

TEST(DuplicateProject, DuplicationsWaitingForTheMapHoldNoWorker) {
  Duplicates duplicates;
  const fs::path projects = duplicates.shell().projects();
  const SessionView session = duplicates.open("Sans.ufo");
  const fs::path font = duplicates.shell().make_file("Font.otf");
  std::ofstream(font) << "single\r\n";
  constexpr int more_than_the_workers = 3;
  std::vector<std::future<framework::InvokeAnswer>> waiting;
  {
    // As an open holds it while its runtime announces.
    auto held_map = duplicates.shell().map().lock();
    ASSERT_TRUE(held_map);
    for (int i = 0; i < more_than_the_workers; ++i) {
      // One scripted answer per call, each with its own destination.
      duplicates.answer_dialog(chosen(projects / ("Copy " + std::to_string(i) + ".ufo")));
      waiting.push_back(duplicates.shell().start_call(session.editor, "duplicate_project", {{"revision", "1"}}));
    }
    // A command started after them still finds a worker.
    EXPECT_EQ(duplicates.shell().call("launcher", "import_kind", {{"source", font.string()}}), "single");
    // wait_for(0s) reports a timeout, so none of them finished while the map was held.
    for (auto& pending : waiting) EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
  }
  // Leaving the block released the map, and each waiting call then completes and makes its copy.
  for (auto& pending : waiting) {
    ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer_text(pending.get()), "null");
  }
  for (int i = 0; i < more_than_the_workers; ++i)
    EXPECT_TRUE(fs::exists(projects / ("Copy " + std::to_string(i) + ".ufo"))) << i;
}

}  // namespace
}  // namespace project_sessions_test

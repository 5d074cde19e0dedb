// choose_family_folder, remember_family and open_original through the shell's
// dispatcher, on projects opened with open_project against the stand-in
// runtime.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "family_shell.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FilePath;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(FamilyCommands, OnlyTheEditorOfTheWindowsSessionIsAnswered) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  // The project is opened in launcher-1, while launcher-2 stays without a project.
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  // A folder is chosen and saved, so that only the caller can be refused.
  make_saved_family(shell.projects() / "Fam");
  write_family_file(session, (shell.projects() / "Fam").string());
  // editor-99 shares the project's window without being its editor, and editor-98 is in the window
  // without a project.
  add_page(shell, "launcher-1", "editor-99");
  add_page(shell, "launcher-1", "cloud-abc");
  add_page(shell, "launcher-2", "editor-98");

  struct Command {
    std::string name;
    std::string refusal;
  };
  // The first two commands refuse with "Active editor required". open_original answers every
  // refused caller with "Original UFO unavailable." instead.
  const Command commands[] = {
      {"choose_family_folder", "Active editor required"},
      {"remember_family", "Active editor required"},
      {"open_original", "Original UFO unavailable."},
  };
  // The launcher page of the project's window, one of a window without a
  // project, a cloud page and another editor of the project's window, an
  // editor page in a window without a project.
  const framework::Label callers[] = {"launcher-1", "launcher-2", "cloud-abc", "editor-99", "editor-98"};
  const auto windows_before = shell.platform().windows();
  for (const Command& command : commands) {
    for (const framework::Label& caller : callers) {
      SCOPED_TRACE(command.name + " from " + caller);
      EXPECT_EQ(shell.call(caller, command.name), error(command.refusal));
    }
  }
  // The project's own editor, before it has adopted a family.
  EXPECT_EQ(shell.call(session.editor, "open_original"), error("Original UFO unavailable."));

  // The refusals changed nothing: no dialog was shown and no window opened. The project, the
  // family file and the window title stay the same, and no script reached the launcher page.
  EXPECT_THAT(shell.platform().file_dialogs_shown(), IsEmpty());
  EXPECT_EQ(shell.platform().windows(), windows_before);
  EXPECT_EQ(shell.session_in("launcher-1")->project, session.project);
  EXPECT_EQ(family_text_of(session), (shell.projects() / "Fam").string());
  EXPECT_EQ(window_title(shell, "launcher-1"), "Sans.ufo — Vanto Test");
  EXPECT_THAT(scripts_in(shell, "launcher-1"), IsEmpty());

  // With the map poisoned, both the editor and a launcher page get the poisoned answer, and still
  // no dialog or window follows.
  poison(shell.map());
  for (const Command& command : commands) {
    for (const framework::Label& caller : {session.editor, framework::Label("launcher-2")}) {
      SCOPED_TRACE(command.name + " from " + caller);
      EXPECT_EQ(shell.call(caller, command.name), poisoned_text);
    }
  }
  EXPECT_THAT(shell.platform().file_dialogs_shown(), IsEmpty());
  EXPECT_EQ(shell.platform().windows(), windows_before);
}

TEST(ChooseFamilyFolder, AsksWithTheTitleAndTheProjectsStemAndNothingElse) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const fs::path designspace = shell.make_file("Fam/Fam.designspace");
  const SessionView sans = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const SessionView fam = open_project_in(shell, "launcher-2", designspace);

  // Nothing scripted: each dialog is cancelled.
  EXPECT_EQ(shell.call(sans.editor, "choose_family_folder"), "false");
  EXPECT_EQ(shell.call(fam.editor, "choose_family_folder"), "false");

  const auto shown = shell.platform().file_dialogs_shown();
  ASSERT_EQ(shown.size(), 2u);
  // The suggestion is the stem of the project's file name: Sans from Sans.ufo, Fam from
  // Fam.designspace.
  const char* suggested[] = {"Sans", "Fam"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].kind, FileDialogKind::save_file);
    EXPECT_EQ(shown[i].title, "Save Designspace and masters in a new folder");
    EXPECT_EQ(shown[i].file_name, suggested[i]);
    EXPECT_THAT(shown[i].filters, IsEmpty());
    // No start folder is set, unlike in the duplicate dialog.
    EXPECT_EQ(shown[i].directory, std::nullopt);
    EXPECT_EQ(shown[i].parent, std::nullopt);
  }
  // A cancel leaves no family file, which is read back as "absent".
  EXPECT_EQ(family_text_of(sans), "absent");
}

TEST(ChooseFamilyFolder, RecordsOnlyANewPathExactlyAndKeepsItThroughRefusals) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path projects = shell.projects();
  const fs::path first = projects / "Sans Family";
  const fs::path shorter = projects / "S";
  // Paths for the refusal steps: a live link to the project, a link to nothing and a plain file.
  fs::create_symlink(projects / "Sans.ufo", projects / "Live link");
  fs::create_symlink(projects / "nowhere", projects / "Broken link");
  std::ofstream(projects / "A file") << "x";

  struct Step {
    std::string what;
    std::optional<FileAnswer> answer;  // none: cancelled
    std::string reply;
    std::string recorded;  // the family file afterwards
  };
  // The steps run in order on one session, each reading the family file afterwards. The fourth
  // step replaces ".../Sans Family" with the shorter ".../S", so the file must hold exactly the
  // new path with no tail of the old one. Every refusal leaves ".../S" in place, and only the
  // dangling link is accepted after it.
  const Step steps[] = {
      {"cancelled before any choice", std::nullopt, "false", "absent"},
      {"a new folder", FileAnswer(FilePath{first}), "true", first.string()},
      {"cancelled", std::nullopt, "false", first.string()},
      {"a shorter one replaces it whole", FileAnswer(FilePath{shorter}), "true", shorter.string()},
      {"an existing folder", FileAnswer(FilePath{projects / "Sans.ufo"}), error("Choose a new family folder."),
       shorter.string()},
      {"an existing file", FileAnswer(FilePath{projects / "A file"}), error("Choose a new family folder."),
       shorter.string()},
      {"a link to something", FileAnswer(FilePath{projects / "Live link"}), error("Choose a new family folder."),
       shorter.string()},
      {"a path that is not UTF-8", FileAnswer(FilePath{projects / "S\xFF"}), error("Invalid folder name"),
       shorter.string()},
      {"an address that is no path", FileAnswer(FilePath{std::string("https://example.com/Fam")}),
       error("URL is not a valid path"), shorter.string()},
      {"the dialog failing", FileAnswer(support::fail("the dialog broke")), error("the dialog broke"),
       shorter.string()},
      {"a broken link counts as free", FileAnswer(FilePath{projects / "Broken link"}), "true",
       (projects / "Broken link").string()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A step without an answer cancels the dialog.
    if (step.answer) {
      shell.platform().script_file_dialog(FileDialogKind::save_file, *step.answer);
    } else {
      cancel_save_dialog(shell);
    }
    EXPECT_EQ(shell.call(session.editor, "choose_family_folder"), step.reply);
    EXPECT_EQ(family_text_of(session), step.recorded);
  }
  // Nothing was made, and the session did not change.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(shorter));
  EXPECT_FALSE(fs::exists(projects / "nowhere"));
  EXPECT_EQ(shell.session_in("launcher-1")->project, session.project);
  // No temporary file stayed beside the family file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(session.workspace)) names.push_back(entry.path().filename());
  EXPECT_THAT(names, ElementsAre("family"));
}

TEST(ChooseFamilyFolder, ASessionThatEndsWhileTheDialogIsOpenGetsTheWritesError) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  platform::headless::HeadlessPlatform& platform = shell.platform();
  const fs::path chosen = shell.projects() / "Fam";
  // While the dialog is open the user closes the project's window, and the
  // session goes with it; then the dialog answers.
  platform.script_file_dialog(FileDialogKind::save_file, [&](const framework::dialogs::FileDialogOptions&) {
    // The map is free while the dialog is open.
    EXPECT_TRUE(shell.map().try_lock().has_value());
    // Destroying launcher-1 ends the session. The wait lets its workspace be removed before the
    // dialog answers.
    EXPECT_TRUE(platform.destroy("launcher-1"));
    EXPECT_TRUE(eventually([&] { return !fs::exists(session.workspace); }));
    return FileAnswer(FilePath{chosen});
  });
  // Writing the family file into the removed workspace fails, and the operating system's message
  // is the answer.
  EXPECT_EQ(shell.call(session.editor, "choose_family_folder"), error("No such file or directory"));
  EXPECT_FALSE(shell.session_in("launcher-1"));
  // No folder was made at the chosen path.
  EXPECT_FALSE(fs::exists(chosen));
}

TEST(RememberFamily, RefusalsChangeNothing) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path projects = shell.projects();
  make_saved_family(projects / "Fam");
  fs::create_directories(projects / "Other");
  std::ofstream(projects / "Other" / "Another.designspace") << "<designspace/>\n";
  // A directory named Folded.designspace, rather than a file, inside the Folded folder.
  fs::create_directories(projects / "Folded" / "Folded.designspace");
  fs::create_directories(projects / "Broken");
  // Broken/Broken.designspace is a link to nothing.
  fs::create_symlink(projects / "nowhere", projects / "Broken" / "Broken.designspace");

  struct Case {
    std::string what;
    std::optional<std::string> family;  // none: no family file
    std::string reply;
  };
  const std::string not_saved = error("The family has not been saved.");
  const std::string invalid = error("Invalid family folder");
  // A missing family file gives the error of reading it. An empty path, the root or a path ending
  // in ".." is invalid, and bytes that are not UTF-8 fail the read. Any other path must hold a
  // file named after its folder with .designspace. A trailing line break or space is kept as part
  // of the path, so those cases name folders that do not exist.
  const Case cases[] = {
      {"no folder chosen yet", std::nullopt, error("No such file or directory")},
      {"an empty family file", "", invalid},
      {"the root", "/", invalid},
      {"a path ending in ..", (projects / "Fam" / "..").string(), invalid},
      {"not UTF-8", (projects / "Fam\xFF").string(), error("stream did not contain valid UTF-8")},
      {"a folder that was never made", (projects / "Missing").string(), not_saved},
      {"a folder holding another Designspace", (projects / "Other").string(), not_saved},
      {"a folder named like the Designspace", (projects / "Folded").string(), not_saved},
      {"a broken link named like it", (projects / "Broken").string(), not_saved},
      {"a line break is part of the path", (projects / "Fam").string() + "\n", not_saved},
      {"a space is part of the path", (projects / "Fam").string() + " ", not_saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a freshly written family file, or from none.
    fs::remove(family_file_of(session));
    if (c.family) write_family_file(session, *c.family);
    EXPECT_EQ(shell.call(session.editor, "remember_family"), c.reply);
    // A refusal leaves the family file exactly as it was written.
    EXPECT_EQ(family_text_of(session), c.family.value_or("absent"));
  }
  EXPECT_EQ(shell.session_in("launcher-1")->project, session.project);
  // No refusal set an original, changed the title or sent a script.
  EXPECT_EQ(shell.call(session.editor, "open_original"), error("Original UFO unavailable."));
  EXPECT_EQ(window_title(shell, "launcher-1"), "Sans.ufo — Vanto Test");
  EXPECT_THAT(scripts_in(shell, "launcher-1"), IsEmpty());
}

// The session's original, copied out.
std::optional<fs::path> original_in(ProjectShell& shell, const framework::Label& window) {
  auto sessions = shell.map().lock();
  if (!sessions) return fs::path("poisoned");
  return (*sessions)->at(window).original;
}

TEST(RememberFamily, SwitchesTheProjectTitlesTheWindowAndTellsTheLauncherPage) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path projects = shell.projects();
  // make_saved_family returns the path of the family's Designspace file, which is what the project
  // becomes.
  const fs::path fam = make_saved_family(projects / "Fam");
  // The second family's folder is written with a detour and a trailing
  // separator; its Designspace is a link to a file.
  fs::create_directories(projects / "detour");
  fs::create_directories(projects / "Book");
  fs::create_symlink(fam, projects / "Book" / "Book.designspace");
  // The project path expected for Book keeps the detour as written and only adds the Designspace's
  // name.
  const fs::path book = projects / "detour/../Book/Book.designspace";

  write_family_file(session, (projects / "Fam").string());
  // On success, the project becomes the family's Designspace and the old UFO becomes the original.
  // The title follows, and the launcher page gets one created script while the editor page gets
  // none.
  EXPECT_EQ(shell.call(session.editor, "remember_family"), "null");
  EXPECT_EQ(shell.session_in("launcher-1")->project, fam);
  EXPECT_EQ(original_in(shell, "launcher-1"), session.project);
  EXPECT_EQ(window_title(shell, "launcher-1"), "Fam.designspace — Vanto Test");
  EXPECT_THAT(scripts_in(shell, "launcher-1"), ElementsAre(created_script(fam)));
  EXPECT_THAT(scripts_in(shell, session.editor), IsEmpty());

  // A second family: the first one becomes the original; the path stays as
  // the family file wrote it.
  write_family_file(session, (projects / "detour/../Book/").string());
  EXPECT_EQ(shell.call(session.editor, "remember_family"), "null");
  // Compared through native(), so the path text must match exactly, detour included.
  EXPECT_EQ(shell.session_in("launcher-1")->project.native(), book.native());
  // The original is now the first family, not the UFO the session began with.
  EXPECT_EQ(original_in(shell, "launcher-1"), fam);
  EXPECT_EQ(window_title(shell, "launcher-1"), "Book.designspace — Vanto Test");
  EXPECT_THAT(scripts_in(shell, "launcher-1"), ElementsAre(created_script(fam), created_script(book)));

  // The runtime, its editor and its address are the same.
  const SessionView after = shell.session_in("launcher-1").value();
  // The switch keeps the same runtime, editor and address, adds no page and sends the runtime no
  // request.
  EXPECT_EQ(after.pid, session.pid);
  EXPECT_EQ(after.editor, session.editor);
  EXPECT_EQ(after.address, session.address);
  EXPECT_THAT(children_of(shell.platform(), "launcher-1"), ElementsAre(session.editor));
  EXPECT_THAT(shell.control().records({.event = "request"}), IsEmpty());
}

TEST(RememberFamily, AFailedNoticeOrTitleKeepsTheSwitch) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", shell.make_ufo("Sans.ufo"));
  const fs::path fam = make_saved_family(shell.projects() / "Fam");
  write_family_file(session, (shell.projects() / "Fam").string());

  // evaluate_script fails in launcher-1, so the created notice cannot be sent, and its error is
  // the answer.
  shell.platform().fail("evaluate_script", "launcher-1", "the page is gone");
  EXPECT_EQ(shell.call(session.editor, "remember_family"), error("the page is gone"));
  // The switch, the original and the title were already in place when the notice failed.
  EXPECT_EQ(shell.session_in("launcher-1")->project, fam);
  EXPECT_EQ(original_in(shell, "launcher-1"), session.project);
  EXPECT_EQ(window_title(shell, "launcher-1"), "Fam.designspace — Vanto Test");

  // A title that cannot be set is no failure; the notice goes out.
  const fs::path book = make_saved_family(shell.projects() / "Book");
  write_family_file(session, (shell.projects() / "Book").string());
  // With set_title failing, the command still answers "null".
  shell.platform().fail("set_title", "launcher-1", "no title");
  EXPECT_EQ(shell.call(session.editor, "remember_family"), "null");
  EXPECT_EQ(shell.session_in("launcher-1")->project, book);
  EXPECT_EQ(original_in(shell, "launcher-1"), fam);
  // The title stays the one set for Fam.
  EXPECT_EQ(window_title(shell, "launcher-1"), "Fam.designspace — Vanto Test");
  // Only Book's notice is listed, since Fam's notice never reached the page.
  EXPECT_THAT(scripts_in(shell, "launcher-1"), ElementsAre(created_script(book)));
}

}  // namespace
}  // namespace project_sessions_test

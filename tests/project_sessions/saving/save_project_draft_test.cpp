// save_project_draft through the shell's dispatcher, with projects opened by
// open_project against the stand-in runtime and save dialogs answered by the
// headless platform.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "common/poisoned_lock.hpp"
#include "framework/dialogs/dialog_options.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "save_dialog_app.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FileDialogOptions;
using framework::dialogs::FilePath;
using support::Json;

FileAnswer chosen(const fs::path& path) { return std::optional<FilePath>(FilePath{path}); }

std::string draft(ProjectShell& shell, const framework::Label& caller, const std::string& snapshot) {
  return shell.call(caller, "save_project_draft", Json{{"snapshot", snapshot}});
}

TEST(SaveProjectDraft, WritesTheSnapshotWhereChosenAndAnswersFalseOnCancel) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  const fs::path target = shell.projects() / "Sans draft.json";
  shell.platform().script_file_dialog(FileDialogKind::save_file, chosen(target));
  shell.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>());

  EXPECT_EQ(draft(shell, session.editor, "{\"glyphs\":[]}"), "true");
  EXPECT_EQ(read_file(target), "{\"glyphs\":[]}");
  EXPECT_EQ(draft(shell, session.editor, "second"), "false");
  EXPECT_EQ(read_file(target), "{\"glyphs\":[]}");

  const auto shown = shell.platform().file_dialogs_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].file_name, "Sans.vanto-draft.json");
  EXPECT_EQ(entry_names(shell.projects()), (std::set<std::string>{"Sans draft.json", "Sans.ufo"}));
}

// A write that fails (past the file-size limit here) reaches the page as
// the system's text; the draft already at the chosen path stays as it was.
TEST(SaveProjectDraft, AFailedWriteReachesThePageAndKeepsTheDraftThere) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  const fs::path target = shell.projects() / "Sans draft.json";
  write_file(target, "the draft before");
  shell.platform().script_file_dialog(FileDialogKind::save_file, chosen(target));

  std::string answer;
  {
    const FileSizeLimit limit(4096);
    answer = draft(shell, session.editor, std::string(64 * 1024, 'x'));
  }

  EXPECT_EQ(answer, "error: File too large");
  EXPECT_EQ(read_file(target), "the draft before");
  EXPECT_EQ(entry_names(shell.projects()), (std::set<std::string>{"Sans draft.json", "Sans.ufo"}));
}

TEST(SaveProjectDraft, RefusesEveryCallerButTheWindowsEditorWithoutADialog) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  for (const auto& caller : refused_callers(shell, "launcher-1", "launcher-2")) {
    EXPECT_EQ(draft(shell, caller, "{}"), "error: Active editor required") << caller;
  }
  EXPECT_THAT(shell.call(session.editor, "save_project_draft", Json{{"snapshot", 1}}),
              testing::StartsWith("error: invalid args `snapshot` for command `save_project_draft`"));
  test_support::poison(shell.map());
  EXPECT_EQ(draft(shell, session.editor, "{}"), "error: poisoned lock: another task failed inside");
  EXPECT_THAT(shell.platform().file_dialogs_shown(), testing::IsEmpty());
}

// The dialog shows with the map free; the project closes while it is open;
// the draft is still written, and still refused inside the UFO.
TEST(SaveProjectDraft, GoesOnWithItsCopyWhenTheProjectClosesWhileTheDialogIsOpen) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  auto map_was_free = std::make_shared<std::vector<bool>>();
  auto close_and_choose = [&shell, map_was_free](const fs::path& target) {
    return [&shell, map_was_free, target](const FileDialogOptions&) -> FileAnswer {
      auto sessions = shell.map().try_lock();
      map_was_free->push_back(sessions.has_value() && sessions->has_value());
      if (sessions && *sessions) {
        auto gone = (**sessions)->extract("launcher-1");
        sessions.reset();
        if (gone) project_sessions::stop_local_session(gone.mapped());
      }
      return chosen(target);
    };
  };
  const fs::path outside = shell.projects() / "Sans.vanto-draft.json";
  shell.platform().script_file_dialog(FileDialogKind::save_file, close_and_choose(outside));

  EXPECT_EQ(draft(shell, session.editor, "kept"), "true");
  EXPECT_EQ(read_file(outside), "kept");
  EXPECT_FALSE(shell.session_in("launcher-1"));
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = session.pid}));

  // Opened again, and closed again while the dialog is open.
  const SessionView again = open_project_in(shell, "launcher-1", "Sans.ufo");
  fs::create_directories(again.project / "glyphs");
  shell.platform().script_file_dialog(FileDialogKind::save_file,
                                      close_and_choose(again.project / "glyphs" / "draft.json"));
  EXPECT_EQ(draft(shell, again.editor, "refused"), "error: Save the draft outside the UFO folder.");
  EXPECT_TRUE(fs::is_empty(again.project / "glyphs"));

  EXPECT_EQ(*map_was_free, (std::vector<bool>{true, true}));
}

// While another holds the map (an open waits up to 45 s under it), drafts
// and exports waiting for it hold no worker: a command that needs none is
// still answered.
TEST(SaveProjectDraft, DraftsAndExportsWaitingForTheMapHoldNoWorker) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  const Json export_arguments = {{"token", "AbCdEfGhIjKlMnOpQrStUvWx-_0"}, {"format", "otf"}, {"name", "A"}};
  std::vector<std::future<framework::InvokeAnswer>> waiting;
  std::future<framework::InvokeAnswer> needing_no_map;
  {
    auto held = shell.map().lock();
    ASSERT_TRUE(held);
    for (int i = 0; i < 3; ++i) {
      waiting.push_back(shell.start_call(session.editor, "save_project_draft", Json{{"snapshot", "{}"}}));
      waiting.push_back(shell.start_call(session.editor, "save_export", export_arguments));
    }
    needing_no_map =
        shell.start_call(session.editor, "save_export", Json{{"token", "t"}, {"format", "otf"}, {"name", "A"}});
    ASSERT_EQ(needing_no_map.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "every worker waits for the map";
    EXPECT_EQ(answer_text(needing_no_map.get()), "error: Invalid export");
    for (auto& call : waiting) EXPECT_EQ(call.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
  // The dialogs are cancelled (none scripted); the exports find nothing
  // prepared under their token.
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const std::string answer = answer_text(waiting[i].get());
    if (i % 2 == 0) {
      EXPECT_EQ(answer, "false");
    } else {
      EXPECT_THAT(answer, testing::StartsWith("error: HTTP status client error (404 Not Found)"));
    }
  }
}

}  // namespace
}  // namespace project_sessions_test

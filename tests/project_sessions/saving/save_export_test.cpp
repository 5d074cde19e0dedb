// save_export through the shell's dispatcher: projects opened by open_project
// against the stand-in runtime, which serves the prepared exports; save
// dialogs answered by the headless platform.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "common/poisoned_lock.hpp"
#include "framework/dialogs/dialog_options.hpp"
#include "project_sessions/editor_callers.hpp"
#include "save_dialog_app.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FilePath;
using support::Json;
using test_support::local_runtime::RecordFilter;

// 27 characters: letters of both cases, a digit, "-" and "_".
const std::string token = "AbCdEfGhIjKlMnOpQrStUvWx-_0";

// Builds the three arguments save_export takes; format and name default to a valid pair.
Json export_arguments(const std::string& token_text, const std::string& format = "otf",
                      const std::string& name = "Sans") {
  return Json{{"token", token_text}, {"format", format}, {"name", name}};
}

class SaveExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shell_.start()); }

  // Opens <name> with these prepared exports ({token: {status, body, ...}}).
  SessionView open_with_exports(const std::string& name, Json downloads) {
    // The prepared downloads are registered under the project name before that project is opened.
    shell_.control().behave(name, {{"download", std::move(downloads)}});
    return open_project_in(shell_, "launcher-1", name);
  }

  std::string save_export(const framework::Label& caller, Json arguments) {
    return shell_.call(caller, "save_export", std::move(arguments));
  }

  void choose(const fs::path& target) {
    shell_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>(FilePath{target}));
  }

  std::size_t dialogs_shown() const { return shell_.platform().file_dialogs_shown().size(); }

  std::vector<Json> download_requests(const SessionView& session) const {
    // Only request records of this session's process, so no other project's traffic is counted.
    return shell_.control().records({.event = "request", .pid = session.pid});
  }

  ProjectShell shell_;
};

// Both a launcher and an editor page are refused, although the caller map is poisoned, which a
// later test shows failing an editor's call. So the export is checked before the caller. The
// format is compared exactly: uppercase, a trailing space, empty or an unknown name fails. The
// token length is checked, and a dot, a slash or a non-ASCII letter is refused whether 27 is
// counted in bytes or in characters.
TEST_F(SaveExport, RefusesAnInvalidExportBeforeLookingAtTheCaller) {
  const std::vector<Json> invalid = {
      export_arguments(token, "OTF"),
      export_arguments(token, "otf "),
      export_arguments(token, ""),
      export_arguments(token, "woff3"),
      export_arguments(token.substr(1)),             // 26
      export_arguments(token + "a"),                 // 28
      export_arguments(token.substr(1) + "."),       // 27 with a dot
      export_arguments(token.substr(2) + "\u00e9"),  // 27 bytes with a non-ASCII letter
      export_arguments(token.substr(1) + "\u00e9"),  // 27 characters with it
      export_arguments(token.substr(1) + "/"),
  };
  add_page(shell_, "launcher-1", "editor-900");
  test_support::poison(shell_.map());
  for (const Json& arguments : invalid) {
    SCOPED_TRACE(arguments.dump());
    for (const framework::Label caller : {"launcher-1", "editor-900"}) {
      EXPECT_EQ(save_export(caller, arguments), "error: Invalid export");
    }
  }
  // A missing name is not an invalid export but an argument error from decoding the call.
  EXPECT_THAT(save_export("launcher-1", Json{{"token", token}, {"format", "otf"}}),
              testing::StartsWith("error: invalid args `name` for command `save_export`"));
  EXPECT_EQ(dialogs_shown(), 0u);
}

// Every caller from refused_callers is refused. With the map poisoned, even the editor's call
// fails. Neither reaches the runtime or a dialog, as the empty request log and the dialog count
// show.
TEST_F(SaveExport, RefusesEveryCallerButTheWindowsEditorWithoutADownloadOrDialog) {
  const SessionView session = open_with_exports("Sans.ufo", {{token, {{"body", "font"}}}});
  for (const auto& caller : refused_callers(shell_, "launcher-1", "launcher-2")) {
    EXPECT_EQ(save_export(caller, export_arguments(token)), "error: Active editor required") << caller;
  }
  test_support::poison(shell_.map());
  EXPECT_EQ(save_export(session.editor, export_arguments(token)), "error: poisoned lock: another task failed inside");
  EXPECT_THAT(download_requests(session), testing::IsEmpty());
  EXPECT_EQ(dialogs_shown(), 0u);
}

// Any status below 400 counts as success, and its body is saved as it arrived. The hex body must
// land as exactly the bytes of font, the 302 answer saves its own body, and an entry with no
// fields saves an empty file. Each save answers null.
TEST_F(SaveExport, DownloadsFromItsRuntimeAndSavesWhatAnyStatusBelow400Brings) {
  const std::string font("OTTO\0\x01\x02\xff", 8);
  const SessionView session =
      open_with_exports("Sans.ufo", {{token, {{"body_hex", "4f54544f000102ff"}}},
                                     {"moved-moved-moved-moved-mov", {{"status", 302}, {"body", "moved body"}}},
                                     {"empty-empty-empty-empty-emp", Json::object()}});
  struct Case {
    std::string token;
    fs::path target;
    std::string bytes;
  };
  const Case cases[] = {
      {token, shell_.projects() / "Sans.otf", font},
      {"moved-moved-moved-moved-mov", shell_.projects() / "Moved.otf", "moved body"},
      {"empty-empty-empty-empty-emp", shell_.projects() / "Empty.otf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    choose(c.target);
    EXPECT_EQ(save_export(session.editor, export_arguments(c.token)), "null");
    EXPECT_EQ(read_file(c.target), c.bytes);
  }

  const auto requests = download_requests(session);
  ASSERT_EQ(requests.size(), std::size(cases));
  // Requests are recorded in the order the cases ran, so requests[i] is the download for cases[i].
  // The single header line is Host on the loopback address.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i]["method"], "GET");
    EXPECT_EQ(requests[i]["target"], "/api/download/" + cases[i].token);
    EXPECT_EQ(requests[i]["body"], "");
    // Nothing of its own: no Accept, no body headers.
    EXPECT_EQ(requests[i]["header_lines"].size(), 1u) << requests[i]["header_lines"].dump();
    EXPECT_THAT(requests[i]["header_lines"][0].get<std::string>(), testing::StartsWith("Host: 127.0.0.1:"));
  }
  EXPECT_EQ(dialogs_shown(), std::size(cases));
}

// A token missing from the prepared table answers 404. Each status from 400 to 599 becomes an
// error whose text names the status class, code, reason ("<unknown status code>" for 599) and full
// URL. No dialog opens, since the download fails first.
TEST_F(SaveExport, AStatusFrom400To599IsTheClientsTextAndNoDialog) {
  const SessionView session =
      open_with_exports("Sans.ufo", {{"status-400-status-400-statu", {{"status", 400}}},
                                     {"status-418-status-418-statu", {{"status", 418}, {"body", "teapot"}}},
                                     {"status-500-status-500-statu", {{"status", 500}}},
                                     {"status-599-status-599-statu", {{"status", 599}}}});
  const std::string address = session.address + "api/download/";
  struct Case {
    std::string token;
    std::string text;
  };
  const Case cases[] = {
      {token, "HTTP status client error (404 Not Found) for url (" + address + token + ")"},
      {"status-400-status-400-statu",
       "HTTP status client error (400 Bad Request) for url (" + address + "status-400-status-400-statu)"},
      {"status-418-status-418-statu",
       "HTTP status client error (418 I'm a teapot) for url (" + address + "status-418-status-418-statu)"},
      {"status-500-status-500-statu",
       "HTTP status server error (500 Internal Server Error) for url (" + address + "status-500-status-500-statu)"},
      {"status-599-status-599-statu",
       "HTTP status server error (599 <unknown status code>) for url (" + address + "status-599-status-599-statu)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(save_export(session.editor, export_arguments(c.token)), "error: " + c.text);
  }
  EXPECT_EQ(dialogs_shown(), 0u);
}

// crash_after_ms 0 makes the project's process exit at once. Waiting for its exit event means the
// call only starts once the process is gone, so the error is a sending failure for the full
// download URL.
TEST_F(SaveExport, AGoneRuntimeIsASendingFailureAndNoDialog) {
  shell_.control().behave("Gone.ufo", {{"crash_after_ms", 0}});
  const SessionView session = open_project_in(shell_, "launcher-1", "Gone.ufo");
  ASSERT_TRUE(shell_.control().wait_for({.event = "exit", .pid = session.pid}));

  EXPECT_THAT(save_export(session.editor, export_arguments(token)),
              testing::StartsWith("error: error sending request for url (" + session.address + "api/download/" + token +
                                  "): "));
  EXPECT_EQ(dialogs_shown(), 0u);
}

// No dialog answer is scripted, yet every call answers null and writes nothing, the same null a
// successful save returns. The name passes through the export filter before the dialog. Dots, "/"
// and ":" go, "..." and spaces leave nothing so "Font" is used, and 150 letters are cut to 100 by
// the filter, well under the file-name limit.
TEST_F(SaveExport, FiltersTheNameForTheDialogAndAnswersNullOnCancel) {
  const SessionView session = open_with_exports("Sans.ufo", {{token, {{"body", "font"}}}});
  struct Case {
    std::string format;
    std::string name;
    std::string file_name;
  };
  const Case cases[] = {
      {"otf", "  My Font [Bold], Version 1.0  ", "My Font [Bold], Version 10.otf"},
      {"woff2", "...", "Font.woff2"},
      {"woff2", "   ", "Font.woff2"},
      {"ttf", "\u0915\u093f/\u4e2d:A", "\u0915\u093f\u4e2dA.ttf"},
      {"zip", std::string(150, 'a'), std::string(100, 'a') + ".zip"},
      {"woff", "Sans", "Sans.woff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(save_export(session.editor, export_arguments(token, c.format, c.name)), "null");
  }
  const auto shown = shell_.platform().file_dialogs_shown();
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].title, "Save exported font");
    EXPECT_EQ(shown[i].file_name, cases[i].file_name);
    EXPECT_EQ(shown[i].filters.at(0).extensions, std::vector<std::string>{cases[i].format});
  }
  // Only the project remains in the folder, so no cancelled save wrote a file.
  EXPECT_EQ(entry_names(shell_.projects()), std::set<std::string>{"Sans.ufo"});
}

// A directory at the target makes the final rename fail; a missing folder makes creating the
// temporary file fail. Either text reaches the page after "error: " with nothing added. The
// directory stays empty and no temporary file is left in the projects folder.
TEST_F(SaveExport, ASaveFailureReachesThePageUnchangedAndLeavesNothingBehind) {
  const SessionView session = open_with_exports("Sans.ufo", {{token, {{"body", "font"}}}});
  fs::create_directory(shell_.projects() / "Sans.otf");
  choose(shell_.projects() / "Sans.otf");
  EXPECT_EQ(save_export(session.editor, export_arguments(token)),
            "error: failed to persist temporary file: Is a directory");
  choose(shell_.projects() / "missing" / "Sans.otf");
  EXPECT_THAT(save_export(session.editor, export_arguments(token)),
              testing::MatchesRegex("error: No such file or directory at path \"" +
                                    literally((shell_.projects() / "missing").string()) + "/\\.tmp[A-Za-z0-9]{6}\""));
  EXPECT_EQ(entry_names(shell_.projects()), (std::set<std::string>{"Sans.otf", "Sans.ufo"}));
  EXPECT_TRUE(fs::is_empty(shell_.projects() / "Sans.otf"));
}

// A write that fails (past the file-size limit here) reaches the page as
// the system's text and the temporary file's path; the file already at the
// chosen path keeps its content.
TEST_F(SaveExport, AFailedWriteReachesThePageAndKeepsTheFileThere) {
  // 64 KiB against a 4096-byte limit, so writing the temporary file fails with EFBIG. The limit
  // lives only in the block around the call.
  const SessionView session = open_with_exports("Sans.ufo", {{token, {{"body", std::string(64 * 1024, 'x')}}}});
  write_file(shell_.projects() / "Sans.otf", "the export before");
  choose(shell_.projects() / "Sans.otf");

  std::string answer;
  {
    const FileSizeLimit limit(4096);
    answer = save_export(session.editor, export_arguments(token));
  }

  EXPECT_THAT(answer, testing::MatchesRegex("error: File too large at path \"" + literally(shell_.projects().string()) +
                                            "/\\.tmp[A-Za-z0-9]{6}\""));
  // The old export is untouched and the temporary file is gone.
  EXPECT_EQ(read_file(shell_.projects() / "Sans.otf"), "the export before");
  EXPECT_EQ(entry_names(shell_.projects()), (std::set<std::string>{"Sans.otf", "Sans.ufo"}));
}

}  // namespace
}  // namespace project_sessions_test

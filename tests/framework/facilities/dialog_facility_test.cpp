/*
 * Checks the dialog facility's three page commands against the headless platform, which answers
 * each dialog from what the test scripted and records the options of every dialog shown. SetUp
 * builds an application with only the DialogFacility, and its access list grants open, save and
 * message to the "main" web view. The call helper sends "plugin:dialog|<command>" from "main",
 * checks the answer's ok flag against what is expected and returns the value, so each test scripts
 * an answer, calls, then inspects what was shown.
 */
#include "framework/dialogs/dialog_facility.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "framework/app.hpp"
#include "framework/dialogs/dialogs.hpp"

namespace {

using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FileDialogOptions;
using framework::dialogs::FileFilter;
using framework::dialogs::FilePath;
using support::Json;
using test_support::HeadlessApp;
using test_support::invoke_and_wait;

framework::Context context_granting_dialogs() {
  auto context = test_support::minimal_context({"main"});
  // One entry per dialog command, each limited to the "main" web view; the rest of the access list
  // stays as minimal_context made it.
  for (const char* command : {"plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message"}) {
    framework::AccessEntry entry;
    entry.webview_patterns = {"main"};
    context.access_list.allowed[command] = {entry};
  }
  return context;
}

class DialogCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::Builder builder;
    builder.facility(std::make_unique<framework::dialogs::DialogFacility>());
    ASSERT_TRUE(harness_.start(std::move(builder), context_granting_dialogs()));
  }

  // If the invocation itself fails, the test fails and null is returned; otherwise ok is compared
  // with expect_ok, the value is printed on a mismatch, and the value is returned either way so
  // that a refusal's text can be checked.
  Json call(const std::string& command, Json args, bool expect_ok = true) {
    auto answer = invoke_and_wait(harness_.platform(), "main", "plugin:dialog|" + command, std::move(args));
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error());
    if (!answer) return nullptr;
    EXPECT_EQ(answer->ok, expect_ok) << answer->value.dump();
    return answer->value;
  }

  HeadlessApp harness_;
};

TEST_F(DialogCommands, OpenShowsTheFiltersAndAnswersThePathOrNull) {
  // The script is used once: the second, identical call finds nothing scripted and answers null.
  harness_.platform().script_file_dialog(
      FileDialogKind::open_file, FileAnswer(std::optional<FilePath>(FilePath{std::filesystem::path("/f/A.ufo")})));
  Json args = {{"title", "Open"},
               {"filters", Json::array({{{"name", "Fonts"}, {"extensions", {"ufo", "designspace"}}}})},
               {"defaultPath", "/start"}};
  EXPECT_EQ(call("open", args), Json("/f/A.ufo"));
  EXPECT_EQ(call("open", args), Json(nullptr));  // nothing scripted: cancelled

  // Both calls showed a dialog, so two are recorded; the first one's defaultPath became its
  // directory and its filters passed through in order.
  auto shown = harness_.platform().file_dialogs_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, FileDialogKind::open_file);
  EXPECT_EQ(shown[0].title, "Open");
  EXPECT_EQ(shown[0].filters, (std::vector<FileFilter>{{"Fonts", {"ufo", "designspace"}}}));
  EXPECT_EQ(shown[0].directory, std::filesystem::path("/start"));
}

TEST_F(DialogCommands, DirectoryAndMultipleChooseAFolderAndAnswerAList) {
  harness_.platform().script_file_dialog(FileDialogKind::pick_folder,
                                         FileAnswer(std::optional<FilePath>(FilePath{std::filesystem::path("/fam")})));
  // "directory" turns open into a folder picker, and "multiple" makes the answer an array even
  // when there is one folder.
  EXPECT_EQ(call("open", {{"directory", true}, {"multiple", true}}), Json::array({"/fam"}));
}

TEST_F(DialogCommands, SaveSuggestsTheNameOfTheDefaultPath) {
  // The answer is built from the options the dialog received, so "/out/Sans.otf" coming back shows
  // that save split the default path into directory "/out" and file name "Sans.otf".
  harness_.platform().script_file_dialog(FileDialogKind::save_file, [](const FileDialogOptions& options) -> FileAnswer {
    return std::optional<FilePath>(FilePath{*options.directory / *options.file_name});
  });
  EXPECT_EQ(call("save", {{"defaultPath", "/out/Sans.otf"}}), Json("/out/Sans.otf"));
}

TEST_F(DialogCommands, ALocationThatIsNoPathAndADialogErrorAreRefusedWithTheirText) {
  harness_.platform().script_file_dialog(FileDialogKind::save_file,
                                         FileAnswer(std::optional<FilePath>(FilePath{std::string("smb://host/x")})));
  // A location that is not a file URL is refused with ok false and this text; a file URL becomes
  // its path, with %20 decoded to a space; a dialog failure passes its own text back.
  EXPECT_EQ(call("save", Json::object(), false), Json("URL is not a valid path"));
  harness_.platform().script_file_dialog(
      FileDialogKind::save_file, FileAnswer(std::optional<FilePath>(FilePath{std::string("file:///tmp/a%20b")})));
  EXPECT_EQ(call("save", Json::object()), Json("/tmp/a b"));
  harness_.platform().script_file_dialog(FileDialogKind::open_file, FileAnswer(support::fail("no display")));
  EXPECT_EQ(call("open", Json::object(), false), Json("no display"));
}

TEST_F(DialogCommands, MessageAnswersThePressedButtonOrNullWhenDismissed) {
  harness_.platform().script_message_dialog(std::optional<std::string>("Discard"));
  // The text of the pressed button is the answer; the second call has nothing scripted and answers
  // null, as if it were dismissed.
  EXPECT_EQ(
      call("message",
           {{"title", "Unsaved"}, {"message", "Discard?"}, {"kind", "warning"}, {"buttons", {"Discard", "Keep"}}}),
      Json("Discard"));
  EXPECT_EQ(call("message", {{"message", "Hello"}}), Json(nullptr));
  auto shown = harness_.platform().message_dialogs_shown();
  ASSERT_EQ(shown.size(), 2u);
  // The "warning" kind and the buttons reach the dialog, in their order.
  EXPECT_EQ(shown[0].kind, framework::dialogs::MessageKind::warning);
  EXPECT_THAT(shown[0].buttons, ::testing::ElementsAre("Discard", "Keep"));
}

TEST_F(DialogCommands, ABlockingDialogCallOnTheUiThreadIsRefusedInsteadOfHanging) {
  const auto& app = harness_.app();
  // run_on_ui passes back the dialog call's result, here a refusal instead of a wait that could
  // not end.
  auto answer = app.run_on_ui([&app] { return app.dialogs().message({}); });
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "a dialog cannot wait for its answer on the UI thread");
}

}  // namespace

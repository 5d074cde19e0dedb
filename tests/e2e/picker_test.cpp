// The project picker on the GTK platform, driven by keyboard and mouse: the
// launcher page asks pick_project, the native question and file choosers
// appear, and the page gets the answer.

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

constexpr const char* question_title = "^Open Project$";
constexpr const char* folder_chooser_title = "^Choose a UFO or family folder$";
constexpr const char* designspace_chooser_title = "^Open File$";
constexpr const char* choice_title = "^Choose the Designspace to open$";

class PickerTest : public RunningAppTest {
 protected:
  // The launcher page asks for a project; its answer is reported later
  // under `report`.
  void pick(const std::string& report) {
    auto sent = app_->command({{"eval",
                                "window.__vantoIpc.invoke('pick_project', {})"
                                ".then((value) => window.__vantoIpc.invoke('e2e_report', { test: " +
                                    support::dump_json(report) +
                                    ", value }),"
                                    "      (error) => window.__vantoIpc.invoke('e2e_report', { test: " +
                                    support::dump_json(report) + ", error }));"},
                               {"webview", "launcher"}});
    ASSERT_TRUE(sent) << sent.error();
  }

  // {"test", "value"} or {"test", "error"}; none when no answer came.
  std::optional<Json> answer(const std::string& report) {
    auto line = app_->wait_for_json(
        [&](const Json& json) { return json.contains("report") && json["report"].value("test", "") == report; });
    if (!line) return std::nullopt;
    return (*line)["report"];
  }

  // Brings the window to the front with the keyboard's focus.
  void activate(const std::string& id) { ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id})); }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"key", "--clearmodifiers"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_TRUE(x().run_tool("xdotool", args));
  }

  // Opens the question and waits until it is painted, with the focus.
  std::string open_question(const std::string& report) {
    pick(report);
    const std::string id = wait_for_window(question_title);
    EXPECT_FALSE(id.empty()) << "no question";
    if (id.empty()) return id;
    activate(id);
    EXPECT_TRUE(wait_for_painted_window(id, 16));
    return id;
  }

  // The shell writes nothing of its own to standard error; GTK's file
  // chooser must find its settings and everything it needs without a word.
  void expect_quiet() { EXPECT_EQ(app_->error_output(), ""); }

  // Types a location into the file chooser and accepts it, as a person would
  // right after the chooser opened.
  void type_location(const std::string& id, const std::filesystem::path& location) {
    activate(id);
    ASSERT_TRUE(wait_for_painted_window(id, 16));
    keys({"ctrl+l"});
    ASSERT_TRUE(x().run_tool("xdotool", {"type", "--delay", "20", location.string()}));
    keys({"Return"});
  }
};

TEST_F(PickerTest, EscapeOnTheQuestionAnswersNull) {
  ASSERT_FALSE(open_question("escape").empty());
  screenshot("picker-question");
  keys({"Escape"});
  auto outcome = answer("escape");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (Json{{"test", "escape"}, {"value", nullptr}}));
  EXPECT_TRUE(windows_named(question_title).empty());
}

// The focus starts on the first button and Tab walks the buttons in their
// order: Choose Folder, Choose Designspace, Cancel.
TEST_F(PickerTest, TheQuestionsButtonsComeInTheirOrderTheFirstFocused) {
  struct Press {
    int tabs;
    const char* shows;  // the window the button opens; none for Cancel
  };
  const std::vector<Press> presses = {{0, folder_chooser_title}, {1, designspace_chooser_title}, {2, nullptr}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.tabs);
    const std::string report = "tabs-" + std::to_string(press.tabs);
    ASSERT_FALSE(open_question(report).empty());
    for (int i = 0; i < press.tabs; ++i) keys({"Tab"});
    keys({"space"});
    if (press.shows != nullptr) {
      const std::string chooser = wait_for_window(press.shows);
      ASSERT_FALSE(chooser.empty()) << "no " << press.shows;
      if (press.tabs == 1) {
        ASSERT_TRUE(wait_for_painted_window(chooser, 16));
        screenshot("picker-designspace-chooser");
      }
      activate(chooser);
      keys({"Escape"});
    }
    auto outcome = answer(report);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (Json{{"test", report}, {"value", nullptr}}));
  }
}

TEST_F(PickerTest, AFolderWithoutDesignspaceIsRefusedWithItsSentence) {
  const auto folder = temp_ / "home" / "Plain Folder";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "notes.txt") << "no project";

  ASSERT_FALSE(open_question("plain").empty());
  keys({"space"});
  const std::string chooser = wait_for_window(folder_chooser_title);
  ASSERT_FALSE(chooser.empty()) << "no folder chooser";
  ASSERT_TRUE(wait_for_painted_window(chooser, 16));
  screenshot("picker-folder-chooser");
  ASSERT_NO_FATAL_FAILURE(type_location(chooser, folder));
  auto outcome = answer("plain");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (Json{{"test", "plain"},
                            {"error",
                             "This folder contains no Designspace. Choose a UFO or the folder containing the "
                             ".designspace file."}}));
  expect_quiet();
}

// The choice opens in the picked folder: a name typed there without a
// folder is found in it.
TEST_F(PickerTest, SeveralDesignspaceFilesAreChosenAmongInThePickedFolder) {
  const auto family = temp_ / "home" / "Family";
  std::filesystem::create_directories(family);
  for (const char* name : {"A.DESIGNSPACE", "b.designspace", "notes.txt"}) std::ofstream(family / name) << "x";

  ASSERT_FALSE(open_question("family").empty());
  keys({"space"});
  const std::string chooser = wait_for_window(folder_chooser_title);
  ASSERT_FALSE(chooser.empty()) << "no folder chooser";
  ASSERT_NO_FATAL_FAILURE(type_location(chooser, family));
  const std::string choice = wait_for_window(choice_title);
  ASSERT_FALSE(choice.empty()) << "no choice among the Designspace files";
  activate(choice);
  ASSERT_TRUE(wait_for_painted_window(choice, 16));
  // For a person to look at: both Designspace files listed, whatever the
  // case of their extension, and notes.txt not.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  screenshot("picker-designspace-choice");
  ASSERT_NO_FATAL_FAILURE(type_location(choice, "b.designspace"));
  auto outcome = answer("family");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, (Json{{"test", "family"}, {"value", (family / "b.designspace").string()}}));
  expect_quiet();
}

// The questions have no parent: the launcher window takes clicks and its
// page's commands while two of them are open.
TEST_F(PickerTest, TheLauncherStaysUsableWhileTwoQuestionsAreOpen) {
  ASSERT_NO_FATAL_FAILURE(pick("first"));
  ASSERT_FALSE(wait_for_window(question_title).empty());
  ASSERT_NO_FATAL_FAILURE(pick("second"));
  std::vector<std::string> questions;
  for (auto deadline = std::chrono::steady_clock::now() + answer_limit;
       questions.size() < 2 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    questions = windows_named(question_title);
  }
  ASSERT_EQ(questions.size(), 2u) << "the second picker did not open beside the first";
  // Side by side rather than one over the other, for the picture.
  ASSERT_TRUE(x().run_tool("xdotool", {"windowmove", "--sync", questions[1], "700", "120"}));

  auto echoed = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', { still: 'here' });");
  ASSERT_TRUE(echoed) << echoed.error();
  EXPECT_EQ((*echoed)["value"], (Json{{"still", "here"}}));

  // A click on the launcher's page, away from both questions, reaches it.
  const std::string launcher = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(launcher.empty());
  auto page = x_facts(launcher);
  ASSERT_TRUE(page) << page.error();
  const int click_x = page->x + 20;
  const int click_y = page->y + page->height - 20;
  for (const auto& id : questions) {
    auto box = x_facts(id);
    ASSERT_TRUE(box) << box.error();
    ASSERT_FALSE(click_x >= box->x && click_x < box->x + box->width && click_y >= box->y &&
                 click_y < box->y + box->height)
        << "a question covers the spot to click";
  }
  auto listening =
      app_->command({{"eval",
                      "document.addEventListener('pointerdown', () => window.__vantoIpc.invoke('e2e_report', { test: "
                      "'click' }), { once: true }); window.__vantoIpc.invoke('e2e_report', { test: 'listening' });"},
                     {"webview", "launcher"}});
  ASSERT_TRUE(listening) << listening.error();
  ASSERT_TRUE(answer("listening"));
  screenshot("picker-two-questions");
  ASSERT_TRUE(
      x().run_tool("xdotool", {"mousemove", "--sync", std::to_string(click_x), std::to_string(click_y), "click", "1"}));
  EXPECT_TRUE(answer("click")) << "the launcher page got no click while the questions were open";

  for (const auto& id : questions) {
    activate(id);
    keys({"Escape"});
  }
  for (const char* report : {"first", "second"}) {
    auto outcome = answer(report);
    ASSERT_TRUE(outcome) << report;
    EXPECT_EQ(*outcome, (Json{{"test", report}, {"value", nullptr}}));
  }
}

}  // namespace
}  // namespace e2e

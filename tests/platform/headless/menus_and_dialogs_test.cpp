// Menu bars and dialogs of the headless platform.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "platform_fixture.hpp"

namespace headless_test {
namespace {

namespace dialogs = framework::dialogs;
namespace menu = framework::menu;
using dialogs::FileDialogKind;
using dialogs::FilePath;

menu::BarModel file_bar() {
  std::vector<menu::Entry> entries{
      {menu::Item{
          .id = "open", .text = "Open", .enabled = true, .checked = std::nullopt, .accelerator = "CmdOrCtrl+O"}},
      {menu::Separator{}},
      {menu::Item{
          .id = "close", .text = "Close", .enabled = false, .checked = std::nullopt, .accelerator = std::nullopt}},
  };
  return *menu::BarModel::build("file-bar", {menu::Submenu{.text = "File", .entries = entries, .enabled = true}});
}

class MenuTest : public HeadlessPlatformTest {
 protected:
  void SetUp() override {
    start();
    ASSERT_TRUE(create("plain"));
    ASSERT_TRUE(create("main"));
    ASSERT_TRUE(ui([&] { return platform.show_menu_bar("main", &bar); }));
    events.clear_log();
  }

  menu::BarModel bar = file_bar();
};

TEST_F(MenuTest, AChoiceReachesTheEventsOnlyForAnEnabledItemOfTheFocusedWindowsBar) {
  EXPECT_EQ(platform.menu_bar("main"), &bar);
  EXPECT_EQ(platform.window("main")->menu_bar_id, "file-bar");
  EXPECT_EQ(platform.menu_bar("plain"), nullptr);

  EXPECT_TRUE(platform.choose_menu_item("open"));
  EXPECT_EQ(platform.choose_menu_item("close"), support::fail("menu item is disabled: close"));
  EXPECT_EQ(platform.choose_menu_item("save"), support::fail("menu item not found: save"));
  ASSERT_TRUE(platform.focus("plain"));
  EXPECT_EQ(platform.choose_menu_item("open"), support::fail("the window `plain` shows no menu bar"));
  ASSERT_TRUE(platform.unfocus_all());
  EXPECT_EQ(platform.choose_menu_item("open"), support::fail("no window has focus"));

  EXPECT_EQ(events.log(),
            (std::vector<std::string>{"menu open", "focus_lost main", "focus_gained plain", "focus_lost plain"}));
}

TEST_F(MenuTest, ItemChangesAreLoggedAndStatesReadFromTheShownBar) {
  ASSERT_TRUE(bar.set_enabled("close", true));
  ui([&] { platform.menu_item_changed(bar, "close"); });
  auto changes = platform.menu_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].bar_id, "file-bar");
  EXPECT_EQ(changes[0].item_id, "close");
  EXPECT_TRUE(changes[0].state.enabled);

  EXPECT_EQ(platform.menu_item_state("main", "close"), (menu::ItemState{.enabled = true, .checked = std::nullopt}));
  EXPECT_TRUE(platform.choose_menu_item("close"));
  EXPECT_EQ(platform.menu_item_state("plain", "close"), support::fail("the window `plain` shows no menu bar"));

  ASSERT_TRUE(ui([&] { return platform.show_menu_bar("main", nullptr); }));
  EXPECT_EQ(platform.window("main")->menu_bar_id, std::nullopt);
  EXPECT_EQ(platform.choose_menu_item("close"), support::fail("the window `main` shows no menu bar"));
}

// Shows the dialog on the loop and waits for its answer, noting whether the
// answer came while show was still running.
template <class Answer, class Options>
Answer show(platform::headless::HeadlessPlatform& platform, const Options& options, bool& answered_during_show) {
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  auto showing = std::make_shared<bool>(true);  // the answer may come after this frame is gone
  platform.on_loop([&] {
    auto done = [answer, showing, &answered_during_show](Answer given) {
      if (*showing) answered_during_show = true;
      answer->set_value(std::move(given));
    };
    if constexpr (std::is_same_v<Options, dialogs::MessageDialogOptions>) {
      platform.show_message_dialog(options, done);
    } else {
      platform.show_file_dialog(options, done);
    }
    *showing = false;
  });
  return future.get();
}

TEST_F(HeadlessPlatformTest, MessageDialogsAnswerFromTheScriptInOrderAndLater) {
  start();
  platform.script_message_dialog(std::optional<std::string>("Save"));
  platform.script_message_dialog([](const dialogs::MessageDialogOptions& options) { return options.buttons.back(); });

  const dialogs::MessageDialogOptions unsaved{.title = "Unsaved changes",
                                              .text = "Save before closing?",
                                              .kind = dialogs::MessageKind::warning,
                                              .buttons = {"Save", "Discard"},
                                              .parent = "main"};
  bool early = false;
  EXPECT_EQ(show<dialogs::MessageAnswer>(platform, unsaved, early), "Save");
  EXPECT_EQ(show<dialogs::MessageAnswer>(platform, unsaved, early), "Discard");
  EXPECT_EQ(show<dialogs::MessageAnswer>(platform, unsaved, early), std::nullopt);  // nothing scripted
  EXPECT_FALSE(early);

  auto shown = platform.message_dialogs_shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Unsaved changes");
  EXPECT_EQ(shown[2].parent, "main");
}

TEST_F(HeadlessPlatformTest, FileDialogsHaveAQueuePerKind) {
  start();
  platform.script_file_dialog(FileDialogKind::open_file,
                              std::optional<FilePath>(FilePath{std::filesystem::path("/fonts/a.vanto")}));
  platform.script_file_dialog(
      FileDialogKind::save_file, [](const dialogs::FileDialogOptions& options) -> dialogs::FileAnswer {
        return std::optional<FilePath>(FilePath{options.directory.value_or("/") / options.file_name.value_or("none")});
      });

  bool early = false;
  const dialogs::FileDialogOptions save{.kind = FileDialogKind::save_file,
                                        .title = "Export",
                                        .filters = {{"Fonts", {"otf", "ttf"}}},
                                        .directory = std::filesystem::path("/exports"),
                                        .file_name = "Sans.otf",
                                        .parent = std::nullopt};
  auto saved = show<dialogs::FileAnswer>(platform, save, early);
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->into_path(), std::filesystem::path("/exports/Sans.otf"));

  dialogs::FileDialogOptions pick;
  pick.kind = FileDialogKind::pick_folder;
  auto folder = show<dialogs::FileAnswer>(platform, pick, early);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, std::nullopt);  // nothing scripted: cancelled

  dialogs::FileDialogOptions open;
  open.kind = FileDialogKind::open_file;
  auto opened = show<dialogs::FileAnswer>(platform, open, early);
  ASSERT_TRUE(opened && *opened);
  EXPECT_EQ((*opened)->into_path(), std::filesystem::path("/fonts/a.vanto"));
  EXPECT_FALSE(early);

  auto shown = platform.file_dialogs_shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].filters, (std::vector<dialogs::FileFilter>{{"Fonts", {"otf", "ttf"}}}));
  EXPECT_EQ(shown[1].kind, FileDialogKind::pick_folder);
}

}  // namespace
}  // namespace headless_test

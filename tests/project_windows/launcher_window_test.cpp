// open_launcher_window on the headless platform: what a new launcher window
// copies, the size and maximized state it takes from the focused window, its
// start script, and its failures.

#include "project_windows/launcher_window.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "launcher_fixture.hpp"
#include "project_windows/label_counters.hpp"

namespace project_windows_test {
namespace {

using platform::headless::FailureMode;
using platform::headless::HeadlessPlatform;

// One row of the size table: a trace label, the steps taken before the open, and the logical
// width, height and maximized flag the new window must get.
struct SizeCase {
  const char* what;
  // Acts on the declared windows "launcher" (focused at first) and "other".
  std::function<void(const framework::App&, HeadlessPlatform&)> arrange;
  // Compared with EXPECT_EQ, so a fractional case such as 901 / 1.5 must give exactly the double
  // the code under test derives from 901 physical pixels at scale 1.5.
  double width;
  double height;
  bool maximized;
};

// A fatal ASSERT here returns only from this helper. The calling test stops only where the call is
// wrapped in ASSERT_NO_FATAL_FAILURE, as the arrange step is in the loop below.
void ok(const support::Status& status) { ASSERT_EQ(text_of(status), "ok"); }

// Sets the scale before the size, and the size is given in logical units. For example, scale 2
// with 450x350 gives the 900x700 physical pixels that the first case names.
void sized(HeadlessPlatform& platform, const Label& window, double scale, double width, double height) {
  ok(platform.set_scale_factor(window, scale));
  ok(platform.resize(window, width, height));
}

// Maximizes through the framework's window handle rather than through a call on the headless
// platform.
void maximized(const framework::App& app, const Label& window) { ok(app.window(window)->maximize()); }

TEST(LauncherWindow, TakesTheSizeAndMaximizedStateOfTheFocusedWindow) {
  // Read down the table: size and maximized state come from the focused window as physical size
  // over scale. A failed focus, size or scale query falls back to the declared 1100x760. A failed
  // maximized query only clears the flag.
  const std::vector<SizeCase> cases = {
      {"900x700 pixels at scale 2", [](auto&, auto& platform) { sized(platform, "launcher", 2, 450, 350); }, 450, 350,
       false},
      {"901 pixels at scale 1.5 keep their fraction",
       [](auto& app, auto& platform) {
         // 901 / 1.5 is about 600.67 logical units. The physical 901x700 is checked next, and the
         // expected size keeps the fraction rather than rounding to 600 or 601.
         sized(platform, "launcher", 1.5, 901 / 1.5, 700 / 1.5);
         ASSERT_EQ(app.window("launcher")->inner_size(), (framework::PhysicalSize{901, 700}));
       },
       901 / 1.5, 700 / 1.5, false},
      {"no window focused: as declared, even beside a maximized one",
       [](auto& app, auto& platform) {
         // Maximized but, once everything is unfocused, ignored. The expected declared 1100x760,
         // not maximized, shows that the state is read only from a focused window.
         sized(platform, "launcher", 1, 500, 400);
         maximized(app, "launcher");
         ok(platform.unfocus_all());
       },
       1100, 760, false},
      {"the focused window among others",
       [](auto&, auto& platform) {
         // With "other" focused, 640x480 shows the size comes from whichever window has focus, not
         // from the first declared one.
         sized(platform, "other", 1, 640, 480);
         ok(platform.focus("other"));
       },
       640, 480, false},
      {"a failed focus query is passed over",
       [](auto&, auto& platform) {
         sized(platform, "other", 1, 640, 480);
         ok(platform.focus("other"));
         // The launcher window cannot answer but is not the focused one. The expected 640x480
         // shows that a failed answer is skipped and the search goes on to find "other".
         platform.fail("is_focused", "launcher", "no answer", FailureMode::until_cleared);
       },
       640, 480, false},
      {"the focused window's failed focus query: as declared",
       [](auto& app, auto& platform) {
         sized(platform, "launcher", 1, 500, 400);
         maximized(app, "launcher");
         // Now the focused window is the one that cannot answer, so no window counts as focused
         // and its maximized state is dropped along with its size.
         platform.fail("is_focused", "launcher", "no answer", FailureMode::until_cleared);
       },
       1100, 760, false},
      {"focused and maximized",
       [](auto& app, auto& platform) {
         sized(platform, "launcher", 1, 500, 400);
         maximized(app, "launcher");
       },
       500, 400, true},
      {"failed size query: declared size, maximized all the same",
       [](auto& app, auto& platform) {
         sized(platform, "launcher", 1, 500, 400);
         maximized(app, "launcher");
         // The size query fails while the maximized query still answers. Size and flag are taken
         // separately, giving the declared size with maximized true.
         platform.fail("inner_size", "launcher", "no size", FailureMode::until_cleared);
       },
       1100, 760, true},
      {"failed scale query: declared size",
       [](auto&, auto& platform) {
         // Scale 2 with 250x200 logical units. Without the scale the physical size cannot be
         // converted, so the declared size is used.
         sized(platform, "launcher", 2, 250, 200);
         platform.fail("scale_factor", "launcher", "no scale", FailureMode::until_cleared);
       },
       1100, 760, false},
      {"failed maximized query: not maximized, size kept",
       [](auto& app, auto& platform) {
         sized(platform, "launcher", 1, 500, 400);
         maximized(app, "launcher");
         // Only the flag is lost. The 500x400 from the size queries is still taken.
         platform.fail("is_maximized", "launcher", "no state", FailureMode::until_cleared);
       },
       500, 400, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh application per case, so focus changes and until_cleared failures from one case
    // never reach the next.
    LauncherApp launcher;  // an application for each case
    ASSERT_NO_FATAL_FAILURE(launcher.start(launcher_context({"other"})));
    // Focused before the arrange step, so a case that leaves focus alone takes its numbers from
    // "launcher".
    ok(launcher.platform().focus("launcher"));
    ASSERT_NO_FATAL_FAILURE(c.arrange(launcher.app(), launcher.platform()));

    // The window list before the open. opened_since compares against it to pick out the window the
    // open created.
    const auto before = launcher.platform().windows();
    ok(launcher.open());
    auto opened = launcher.opened_since(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->width, c.width);
    EXPECT_EQ(opened->height, c.height);
    EXPECT_EQ(opened->maximized, c.maximized);
  }
}

TEST(LauncherWindow, CopiesTheFirstDeclaredWindowWithItsOwnLabelTitleAndPage) {
  LauncherApp launcher;
  framework::Context context = launcher_context({"other"});
  // The first declared window is the template that the new window copies its placement and flags
  // from.
  framework::WindowConfig& declared = context.config.windows.front();
  declared.title = "Declared title";
  declared.url = framework::PageUrl::app_page("elsewhere.html");
  declared.x = 40;
  declared.y = 30;
  declared.decorations = false;
  declared.resizable = false;
  context.config.product_name = "Fontwerk";
  ASSERT_NO_FATAL_FAILURE(launcher.start(std::move(context)));

  const auto before = launcher.platform().windows();
  ok(launcher.open());
  auto opened = launcher.opened_since(before);
  ASSERT_TRUE(opened);
  // The copy gets a numbered label of its own rather than the declared label "launcher".
  EXPECT_THAT(opened->label, ::testing::MatchesRegex("launcher-[0-9]+"));
  // The title is the product name, not the declared "Declared title".
  EXPECT_EQ(opened->title, "Fontwerk");
  EXPECT_EQ(opened->x, 40);
  EXPECT_EQ(opened->y, 30);
  EXPECT_FALSE(opened->decorations);
  EXPECT_FALSE(opened->resizable);
  EXPECT_TRUE(opened->visible);
  auto page = launcher.platform().webview(opened->label);
  ASSERT_TRUE(page) << page.error();
  // The page is the app's index.html, not the declared elsewhere.html.
  EXPECT_EQ(page->url, launcher.platform().app_page_url("index.html"));
}

TEST(LauncherWindow, TitleIsTheProductNameWithoutTheLaunchersVantoRule) {
  struct Case {
    std::optional<std::string> product_name;
    const char* title;
  };
  // A product name is used as it is, even the bare "vanto". Only a missing name gives "vanto.app".
  const Case cases[] = {{"Fontwerk", "Fontwerk"}, {std::nullopt, "vanto.app"}, {"vanto", "vanto"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    LauncherApp launcher;
    framework::Context context = launcher_context();
    context.config.product_name = c.product_name;
    ASSERT_NO_FATAL_FAILURE(launcher.start(std::move(context)));
    const auto before = launcher.platform().windows();
    ok(launcher.open());
    auto opened = launcher.opened_since(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title, c.title);
  }
}

TEST(LauncherWindow, StartScriptIsCompactJsonAfterTheGlobalScripts) {
  LauncherApp launcher;
  framework::Context context = launcher_context();
  // Each new window must get this global script first and its own start script after it.
  context.global_scripts = {"/* global */"};
  ASSERT_NO_FATAL_FAILURE(launcher.start(std::move(context)));
  struct Case {
    std::optional<std::string> action;
    std::optional<std::filesystem::path> project;
    std::string script;
  };
  // Traced: the C++ literal "C:\\Fonts\\A.ufo" holds single backslashes, and in the JSON each
  // becomes \\. A missing action or project is written as null, not left out.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, R"(window.__vantoStart = {"action":null,"project":null};)"},
      {std::nullopt, "C:\\Fonts\\A.ufo", R"(window.__vantoStart = {"action":null,"project":"C:\\Fonts\\A.ufo"};)"},
      // Only '"', '\' and U+0000 to U+001F are escaped: '/', DEL and "é" stay as they are.
      {"Import Font\u2026", "/fonts/a\\b\"c \u00e9\t\x01\x1f/\x7f.ufo",
       "window.__vantoStart = {\"action\":\"Import Font\u2026\","
       "\"project\":\"/fonts/a\\\\b\\\"c \u00e9\\t\\u0001\\u001f/\x7f.ufo\"};"},
  };
  // One application serves all cases. A new snapshot each time keeps earlier windows out of the
  // comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto before = launcher.platform().windows();
    ok(launcher.open(c.action, c.project));
    auto opened = launcher.opened_since(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(launcher.init_scripts(opened->label), (std::vector<std::string>{"/* global */", c.script}));
  }
}

TEST(LauncherWindow, APathThatIsNotUtf8OpensNoWindow) {
  LauncherApp launcher;
  ASSERT_NO_FATAL_FAILURE(launcher.start());
  // 0xFF never occurs in UTF-8; ED A0 80 would be an unpaired surrogate.
  for (const char* path : {"/fonts/\xFF.ufo", "/fonts/\xED\xA0\x80.ufo"}) {
    const auto before = launcher.platform().windows();
    // The error comes back as this exact text, and no window is created for it.
    EXPECT_EQ(text_of(launcher.open(std::nullopt, path)), "path contains invalid UTF-8 characters");
    EXPECT_THAT(launcher.windows_since(before), ::testing::IsEmpty());
  }
}

TEST(LauncherWindow, TheNewWindowIsFocusedAndShowsTheLauncherBar) {
  LauncherApp launcher;
  framework::Context context = launcher_context();
  // Not focused by its creation: only the explicit focus step can focus it.
  context.config.windows.front().focus = false;
  ASSERT_NO_FATAL_FAILURE(launcher.start(std::move(context)));
  // "launcher" is focused first, so the check below shows focus moving to the new window.
  ok(launcher.platform().focus("launcher"));

  const auto before = launcher.platform().windows();
  ok(launcher.open());
  auto opened = launcher.opened_since(before);
  ASSERT_TRUE(opened);
  EXPECT_EQ(launcher.platform().focused_window(), opened->label);
  auto bar = launcher.platform().menu_bar(opened->label);
  ASSERT_TRUE(bar) << bar.error();
  ASSERT_NE(*bar, nullptr);
  // The new window shows the menu bar whose id is "launcher".
  EXPECT_EQ((*bar)->id(), "launcher");
}

TEST(LauncherWindow, FrameworkErrorsComeBackUnchanged) {
  LauncherApp launcher;
  ASSERT_NO_FATAL_FAILURE(launcher.start());

  // With no label the failure hits whichever window is created. Given without a FailureMode, it is
  // used up by this one open, because the next open does create a window.
  launcher.platform().fail("create_window", std::nullopt, "the toolkit refused the window");
  auto before = launcher.platform().windows();
  EXPECT_EQ(text_of(launcher.open()), "the toolkit refused the window");
  EXPECT_THAT(launcher.windows_since(before), ::testing::IsEmpty());

  // The window is built before the focus fails, and stays open.
  launcher.platform().fail("focus_window", std::nullopt, "the window manager said no");
  before = launcher.platform().windows();
  EXPECT_EQ(text_of(launcher.open()), "the window manager said no");
  // Exactly one window is left behind although the open answered with the focus error.
  EXPECT_EQ(launcher.windows_since(before).size(), 1u);
}

TEST(LauncherWindow, ConcurrentCallsOpenWindowsWithDistinctLabels) {
  LauncherApp launcher;
  ASSERT_NO_FATAL_FAILURE(launcher.start());
  const auto before = launcher.platform().windows();
  constexpr int count = 6;
  std::vector<std::future<framework::InvokeAnswer>> answers;
  for (int i = 0; i < count; ++i) {
    // invoke returns a future without waiting. All six calls are issued before any is awaited, so
    // they can overlap.
    auto answer = launcher.platform().invoke("launcher", "new_project_window");
    ASSERT_TRUE(answer) << answer.error();
    answers.push_back(std::move(*answer));
  }
  for (auto& answer : answers) {
    // The 30-second bound makes a hang fail the test instead of blocking it.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answer.get().value, support::Json(nullptr));
  }
  // Six new windows are expected. The test reads that count as proof that no two concurrent calls
  // clashed on a label.
  EXPECT_EQ(launcher.windows_since(before).size(), static_cast<std::size_t>(count));
}

TEST(EditorLabels, ConcurrentTakersGetDistinctNumbers) {
  constexpr int threads = 8;
  constexpr int per_thread = 5000;
  std::vector<std::vector<Label>> taken(threads);
  {
    std::vector<std::jthread> takers;
    for (int t = 0; t < threads; ++t) {
      // Each thread appends only to its own vector, so the test itself needs no lock.
      takers.emplace_back([&taken, t] {
        for (int i = 0; i < per_thread; ++i) taken[t].push_back(project_windows::next_editor_label());
      });
    }
  }
  std::set<Label> distinct;
  for (const auto& labels : taken) {
    for (const auto& label : labels) {
      // Numbers start at 1 and have no leading zero.
      EXPECT_THAT(label, ::testing::MatchesRegex("editor-[1-9][0-9]*"));
      distinct.insert(label);
    }
  }
  // 8 threads x 5000 takes = 40000 labels, all of which must differ.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threads * per_thread));
}

}  // namespace
}  // namespace project_windows_test

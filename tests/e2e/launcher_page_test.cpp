// The embedded launcher page in the real program, driven as a person would:
// menu shortcuts, the native dialogs by keyboard, the page's buttons. Each
// road reaches its editor against the stand-in runtime, and closing the
// project brings the page back with the next action performed.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "cloud/bearer_credential.hpp"
#include "common/cloud_service/cloud_service.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "e2e_fixture.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;
using test_support::local_runtime::RuntimeControl;

// Anchored, with the dot escaped, so only a window of exactly this name matches; Ctrl+N's second
// launcher window counts under it too.
const std::string launcher_name = "^vanto\\.app$";
// The only token the service accepts, printed by the runtime's cloud-login turn; the listing
// request's credential is checked against it.
const std::string cloud_token(64, 'c');
// The cloud editor's address for the first listed project, uid "abc"; close_project needs it as
// that web view's page URL.
const std::string cloud_page = "vanto-cloud://localhost/edit/abc";
// Compared whole with the status text, so any change to the page's wording shows here.
const std::string no_designspace =
    "This folder contains no Designspace. Choose a UFO or the folder containing the .designspace file.";

class LauncherPageTest : public E2eTest {
 protected:
  // Everything the program reads at launch is prepared before start(): the runtime folder, the
  // control's environment, the cloud resources and the window state.
  void SetUp() override {
    E2eTest::SetUp();
    // Nothing is built on a failed base setup, and the program is not started.
    if (HasFatalFailure()) return;
    const auto location = test_support::local_runtime::make_runtime_folder(temp_ / "runtime");
    // A charset list with one entry and an empty table; the create test waits for the page's
    // charset select to be filled and picks this entry.
    std::ofstream(location.charsets / "meta.json") << R"({"latin-ext": {"title": "Latin Extended"}})";
    std::ofstream(location.charsets / "latin-ext.tsv") << "";
    // The control's variable and folder go to the program, so the runtime it launches is seen and
    // steered through control_ (wait_for, records, behave).
    const auto [control_name, control_folder] = control_.environment();
    // Filled before start(), which launches the program; the resource folder is the one
    // prepare_cloud fills below.
    app_environment_ = {"VANTO_LOCAL_RUNTIME=" + location.runtime.string(), control_name + "=" + control_folder,
                        "VANTO_E2E_RESOURCE_DIR=" + (temp_ / "resources").string()};
    ASSERT_NO_FATAL_FAILURE(prepare_cloud());
    ASSERT_NO_FATAL_FAILURE(seed_empty_window_state());
    ASSERT_NO_FATAL_FAILURE(start());
  }

  // The runtime's cloud side among the program's resources (the site is the
  // stand-in service, which lists two projects) and a sign-in that succeeds.
  void prepare_cloud() {
    const auto internal = temp_ / "resources" / "local-runtime/vanto-local/_internal";
    fs::create_directories(internal / "editor-assets");
    // The site the runtime's cloud side talks to is this service; its port comes back in the cloud
    // editor's cable address.
    std::ofstream(internal / "desktop-site") << service_.site_url() << "\n";
    std::ofstream(internal / "editor-assets" / "index.html")
        << R"(<!doctype html><html><head><meta name="desktop-cable-url" content="">)"
        << "<title>Cloud editor</title></head><body><h1>Cloud editor</h1></body></html>";
    service_.accept_token(cloud_token);
    service_.set_projects(Json::array({{{"uid", "abc"}, {"name", "Sans Cloud"}, {"access", "owner"}},
                                       {{"uid", "d-e_F9"}, {"name", "Mono Cloud"}, {"access", "view"}}}));
    // One turn that prints the token and a newline; the cloud test checks that exactly one such
    // turn was recorded, so the sign-in is not repeated.
    control_.behave("cloud-login", {{"turns", Json::array({{{"stdout", cloud_token + "\n"}}})}});
  }

  // Also called after a restart, so it replaces app_ and window_ with the new process's.
  void start() {
    app_ = start_app();
    ASSERT_TRUE(app_);
    window_ = wait_for_window(launcher_name);
    ASSERT_FALSE(window_.empty());
    // Keystrokes go to the active window, so the launcher must be active and focused before any
    // press().
    ASSERT_NO_FATAL_FAILURE(activate(window_));
    ASSERT_TRUE(wait_until_focused("launcher")) << "the launcher window never became focused";
  }

  // --sync returns only once the window is active, so the next keystroke goes to it.
  void activate(const std::string& id) { ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id})); }
  // --clearmodifiers releases held modifiers for the stroke, so a shortcut is sent as written.
  void press(const std::string& keys) { ASSERT_TRUE(x().run_tool("xdotool", {"key", "--clearmodifiers", keys})); }

  bool wait_until_focused(const std::string& window) { return app_->wait_until_focused(window); }

  // Three distinct results: the body's value, {"error": …} when it threw, or the string "no
  // outcome" with a failed expectation when the run itself failed.
  Json in_page(const std::string& webview, const std::string& body) {
    auto outcome = app_->run_in_page(webview, body);
    EXPECT_TRUE(outcome) << outcome.error();
    if (!outcome) return Json("no outcome");
    if (outcome->contains("error")) return Json{{"error", (*outcome)["error"]}};
    return outcome->value("value", Json());
  }

  // Waits in the launcher page until `condition` holds, then gives `result`;
  // null when it never held.
  Json page_once(const std::string& condition, const std::string& result) {
    // The loop runs in the page and checks every 50 ms; with a limit of 5000 ms that is about 100
    // checks before it gives null.
    return in_page("launcher", "const until = Date.now() + " +
                                   std::to_string(std::chrono::milliseconds(page_wait_limit).count()) +
                                   ";\n"
                                   "while (!(" +
                                   condition +
                                   ")) {\n"
                                   "  if (Date.now() > until) return null;\n"
                                   "  await new Promise((resolve) => setTimeout(resolve, 50));\n"
                                   "}\n"
                                   "return " +
                                   result + ";");
  }

  // Json(id).dump() writes the id as a quoted, escaped string literal for the script.
  void click(const std::string& id) {
    ASSERT_EQ(in_page("launcher", "document.getElementById(" + Json(id).dump() + ").click(); return true;"),
              Json(true));
  }

  // A failed query becomes {"failed": why}, which equals no expected list, so wait_for_webviews
  // keeps polling instead of stopping.
  Json query(const std::string& command, const std::string& label) {
    auto answer = app_->command({{command, label}});
    return answer ? *answer : Json{{"failed", answer.error()}};
  }

  // Compared as a whole list, order included: an open editor gives ["editor-1", "launcher"], the
  // editor ahead of the launcher.
  bool wait_for_webviews(const Json& expected) {
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    while (query("webviews", "launcher") != expected) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // A native dialog, active and painted.
  std::string dialog(const std::string& title) {
    // Keys are sent only once the dialog is active and painted; an empty id means it never
    // appeared and the caller stops.
    const std::string id = wait_for_window(title);
    EXPECT_FALSE(id.empty()) << "no window " << title;
    if (id.empty()) return id;
    activate(id);
    EXPECT_TRUE(wait_for_painted_window(id, 16));
    return id;
  }

  // Types a location into a file chooser and accepts it.
  void type_location(const std::string& title, const fs::path& location) {
    ASSERT_FALSE(dialog(title).empty());
    // Ctrl+L opens the file chooser's location entry, so a whole path can be typed and accepted
    // with Return.
    press("ctrl+l");
    ASSERT_TRUE(x().run_tool("xdotool", {"type", "--delay", "20", location.string()}));
    press("Return");
  }

  // Ctrl+O, "Choose Folder", then the folder typed in.
  void pick_folder(const fs::path& folder) {
    press("ctrl+o");
    ASSERT_FALSE(dialog("^Open Project$").empty());
    // Space presses the question's focused button, which must be the folder choice for the next
    // dialog to appear.
    press("space");
    ASSERT_NO_FATAL_FAILURE(type_location("^Choose a UFO or family folder$", folder));
  }

  // The runtime started for the project named `key`, with the editor in
  // place and the page hidden behind it.
  Json editor_for(const std::string& key, const std::string& editor) {
    // The start event whose key is the project's file name; its argv is what the tests compare.
    const auto started = control_.wait_for({.event = "start", .key = key});
    EXPECT_TRUE(started) << "no runtime for " << key;
    EXPECT_TRUE(wait_for_webviews(Json::array({editor, "launcher"}))) << query("webviews", "launcher");
    // The page hears of its success after the editor is in place.
    EXPECT_EQ(page_once("document.visibilityState === 'hidden' && document.getElementById('status').textContent === ''",
                        "true"),
              Json(true))
        << status();
    // Json() when the runtime never started, so argv comparisons fail instead of reading a missing
    // record.
    return started ? (*started)["argv"] : Json();
  }

  // close_project from the project's page, as the editor does it; the page
  // is visible again afterwards.
  void close_project(const std::string& editor, const Json& next,
                     const std::string& page_url = "vanto-editor://localhost/") {
    // Counted before the invoke, so the "invoked" line waited for is this call's own.
    const std::size_t from = app_->line_count();
    // A null `next` sends {}; "Open Project…" sends {"next": "Open Project…"}, which the page
    // performs once it is shown again.
    const Json args = next.is_null() ? Json::object() : Json{{"next", next}};
    auto delivered = app_->command(
        {{"invoke", {{"webview", editor}, {"page_url", page_url}, {"name", "close_project"}, {"args", args}}}});
    ASSERT_TRUE(delivered) << delivered.error();
    auto closed = app_->wait_for_json([](const Json& line) { return line.contains("invoked"); }, answer_limit, from);
    ASSERT_TRUE(closed);
    // close_project answers null on success; any other value stops the test with the whole line
    // shown.
    ASSERT_EQ((*closed)["value"], Json(nullptr)) << *closed;
    ASSERT_TRUE(wait_for_webviews(Json::array({"launcher"})));
    EXPECT_EQ(page_once("document.visibilityState === 'visible'", "true"), Json(true));
  }

  // [text, className]: ["", ""] when quiet, [no_designspace, "error"] after a folder with no
  // Designspace.
  Json status() {
    return in_page("launcher", "const s = document.getElementById('status'); return [s.textContent, s.className];");
  }

  // The page's recent list, newest first: after Book.ufo then the family, it reads [the
  // designspace, Book.ufo].
  Json recent() { return in_page("launcher", "return JSON.parse(localStorage.getItem('recentUfos'));"); }

  // The create dialog suggests its name in this folder, so the program's home is this one.
  fs::path home() const { return temp_ / "home"; }

  RuntimeControl control_;
  test_support::cloud_service::CloudService service_;
  // Null until start(), and replaced by each start().
  AppProcess* app_ = nullptr;
  // The launcher window's id, used to activate it again after a dialog takes the focus.
  std::string window_;
};

// A filled version field is the page's first report; only after it is Ctrl+O expected to reach a
// dialog.
TEST_F(LauncherPageTest, ThePageShowsTheProductAndItsFirstReportEnablesTheMenuBar) {
  EXPECT_EQ(
      page_once("document.getElementById('version').textContent !== ''",
                "[document.getElementById('app-name').textContent, document.getElementById('version').textContent]"),
      Json::array({"vanto.app", "0.1.38"}));
  screenshot("launcher-page");

  press("ctrl+o");
  const std::string question = dialog("^Open Project$");
  ASSERT_FALSE(question.empty()) << "Ctrl+O did not reach the page";
  // Cancelling the question is no error: the status must stay empty afterwards.
  press("Escape");
  ASSERT_NO_FATAL_FAILURE(activate(window_));
  ASSERT_TRUE(wait_until_focused("launcher"));
  EXPECT_EQ(status(), Json::array({"", ""}));

  // Counted before Ctrl+N, so the load waited for is the new window's.
  const std::size_t from = app_->line_count();
  press("ctrl+n");
  ASSERT_TRUE(app_->wait_for_loaded("launcher-1", from)) << "Ctrl+N opened no launcher window";
  EXPECT_TRUE(wait_until_focused("launcher-1"));
  // The new launcher window opens at the first one's inner size.
  EXPECT_EQ(query("inner_size", "launcher-1"), query("inner_size", "launcher"));
  EXPECT_EQ(windows_named(launcher_name).size(), 2u);
}

TEST_F(LauncherPageTest, TheUpdateLineIsSilentAtLoadAndSpeaksWhenAsked) {
  // A running check marks its button busy (it keeps the focus, so it is not disabled).
  const std::string idle = "document.getElementById('check-updates').getAttribute('aria-disabled') !== 'true'";
  // The feed is at a closed loopback address: the check at load fails, unseen.
  EXPECT_EQ(
      page_once(
          idle,
          "[document.getElementById('update-status').textContent, document.getElementById('install-update').hidden]"),
      Json::array({"", true}));
  // While the check runs the button is marked busy; the wait below needs both idle and a sentence.
  click("check-updates");
  const Json said = page_once(idle + " && document.getElementById('update-status').textContent !== ''",
                              "document.getElementById('update-status').textContent");
  ASSERT_TRUE(said.is_string()) << said;
  EXPECT_THAT(said.get<std::string>(), ::testing::StartsWith("Could not check for updates: "));
}

TEST_F(LauncherPageTest, AFolderWithoutDesignspacePickedByKeyboardShowsItsSentence) {
  const fs::path folder = home() / "Plain Folder";
  fs::create_directories(folder);
  // A plain file only, so the folder holds neither a UFO nor a Designspace.
  std::ofstream(folder / "notes.txt") << "no project";
  ASSERT_NO_FATAL_FAILURE(pick_folder(folder));
  // Waits for any status text, then checks it is shown as an error.
  EXPECT_EQ(
      page_once("document.getElementById('status').textContent !== ''", "document.getElementById('status').className"),
      Json("error"));
  EXPECT_EQ(status(), Json::array({no_designspace, "error"}));
  screenshot("launcher-page-error");
}

TEST_F(LauncherPageTest, APickedUfoOpensItsEditorAndIsOfferedAgainAfterARestart) {
  const fs::path project = home() / "fonts" / "Sans.ufo";
  fs::create_directories(project);
  // Resolved through canonical(), since the runtime's argv and the recent list carry the resolved
  // path.
  const std::string path = fs::canonical(project).string();
  ASSERT_NO_FATAL_FAILURE(pick_folder(project));
  EXPECT_EQ(editor_for("Sans.ufo", "editor-1"),
            Json::array({"--open-existing", "--project", path, "--port", "0", "--parent-stdin"}));
  EXPECT_EQ(status(), Json::array({"", ""}));
  EXPECT_EQ(recent(), Json::array({path}));

  // Closed with a next action: the page performs it, and the question is back.
  ASSERT_NO_FATAL_FAILURE(close_project("editor-1", "Open Project\u2026"));
  ASSERT_FALSE(dialog("^Open Project$").empty()) << "the next action was not performed";
  press("Escape");

  // Closing the only launcher window ends the program with exit code 0; the restart keeps temp_,
  // so the page's stored recent list survives.
  ASSERT_TRUE(app_->command({{"close", "launcher"}}));
  ASSERT_EQ(app_->wait_exit(), std::optional<int>(0));
  ASSERT_NO_FATAL_FAILURE(start());
  // A row's text is the name followed directly by the path, with nothing between them.
  EXPECT_EQ(in_page("launcher",
                    "return [...document.querySelectorAll('#recent-list button')].map((row) => row.textContent);"),
            Json::array({"Sans.ufo" + path}));
  // The reopened editor is labelled editor-1 again, as the labels restart with the new process.
  ASSERT_EQ(in_page("launcher", "document.querySelector('#recent-list button').click(); return true;"), Json(true));
  EXPECT_EQ(editor_for("Sans.ufo", "editor-1"),
            Json::array({"--open-existing", "--project", path, "--port", "0", "--parent-stdin"}));
  ASSERT_NO_FATAL_FAILURE(close_project("editor-1", nullptr));
  EXPECT_EQ(status(), Json::array({"", ""}));
}

// The assignment's value is the script's result, so "latin-ext" back means the option exists and
// is chosen.
TEST_F(LauncherPageTest, CreateUfoOpensTheNewProjectInItsEditor) {
  // The runtime's character set, listed by the page at load, is chosen.
  ASSERT_EQ(page_once("document.getElementById('charset').options.length === 3",
                      "(document.getElementById('charset').value = 'latin-ext')"),
            Json("latin-ext"));
  click("new-project");
  // The suggested name in the home folder, accepted as it is.
  ASSERT_FALSE(dialog("^Create UFO$").empty());
  // Return accepts the suggested NewFamily.ufo in the home folder.
  press("Return");
  const std::string path = (home() / "NewFamily.ufo").string();
  const Json argv = editor_for("NewFamily.ufo", "editor-1");
  // The charset reaches the runtime as the adjacent pair --charset latin-ext.
  EXPECT_THAT(argv.dump(), ::testing::HasSubstr(R"("--charset","latin-ext")")) << argv;
  EXPECT_THAT(argv.dump(), ::testing::HasSubstr(Json(path).dump())) << argv;
  EXPECT_EQ(recent(), Json::array({path}));
  ASSERT_NO_FATAL_FAILURE(close_project("editor-1", nullptr));
  EXPECT_EQ(status(), Json::array({"", ""}));
}

TEST_F(LauncherPageTest, AFontIsImportedIntoANewUfoAndAFamilyIntoANewFolder) {
  const fs::path fonts = home() / "in";
  fs::create_directories(fonts);
  std::ofstream(fonts / "Book.otf") << "single\n";
  std::ofstream(fonts / "Family.glyphs") << "family\n";

  click("import-project");
  ASSERT_NO_FATAL_FAILURE(type_location("^Open File$", fonts / "Book.otf"));
  ASSERT_FALSE(dialog("^Save imported UFO$").empty());
  // Return accepts the suggested Book.ufo in the home folder, as the recent list shows afterwards.
  press("Return");
  const Json single = editor_for("Book.ufo", "editor-1");
  EXPECT_THAT(single.dump(), ::testing::HasSubstr(Json((fonts / "Book.otf").string()).dump())) << single;
  // With "Import Font…" as the next action, the page opens the import's file chooser once it is
  // shown again.
  ASSERT_NO_FATAL_FAILURE(close_project("editor-1", "Import Font\u2026"));

  // The next action was the import again: its file chooser is open.
  ASSERT_NO_FATAL_FAILURE(type_location("^Open File$", fonts / "Family.glyphs"));
  ASSERT_FALSE(dialog("^Import into a new family folder$").empty());
  press("Return");
  // A family import makes a folder named after the file, holding Family.designspace.
  const std::string designspace = (home() / "Family").string() + "/Family.designspace";
  const Json family = editor_for("Family.designspace", "editor-2");
  EXPECT_THAT(family.dump(), ::testing::HasSubstr(Json(designspace).dump())) << family;
  EXPECT_EQ(recent(), Json::array({designspace, (home() / "Book.ufo").string()}));
  ASSERT_NO_FATAL_FAILURE(close_project("editor-2", nullptr));
  EXPECT_EQ(status(), Json::array({"", ""}));
}

TEST_F(LauncherPageTest, CloudProjectsAreListedAfterASignInAndOneOpensInTheWindow) {
  click("open-cloud");
  // Each row gives its uid, whether its text names its project, and whether it has the focus: the
  // first row is focused, the second not.
  const Json rows = page_once("document.querySelectorAll('#cloud-list button').length === 2",
                              "[...document.querySelectorAll('#cloud-list button')].map((row) => [row.dataset.uid, "
                              "row.textContent.includes(row.dataset.uid === 'abc' ? 'Sans Cloud' : 'Mono Cloud'), "
                              "document.activeElement === row])");
  EXPECT_EQ(rows, Json::array({Json::array({"abc", true, true}), Json::array({"d-e_F9", true, false})}));
  EXPECT_EQ(control_.records({.event = "turn", .key = "cloud-login"}).size(), 1u);
  const auto listed = service_.requests();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, "/desktop/client/fonts");
  // Exactly one authorization header, the bearer credential made from the signed-in token.
  EXPECT_TRUE(listed[0].header_values("authorization") ==
              std::vector<std::string>{cloud::bearer_credential(cloud_token)})
      << "the list was not asked for with the signed-in credential";
  screenshot("cloud-list");

  // Counted before the click, so the load waited for is the cloud editor's.
  const std::size_t from = app_->line_count();
  ASSERT_EQ(in_page("launcher", "document.querySelector('#cloud-list button').click(); return true;"), Json(true));
  // The cloud editor's web view is labelled "cloud-" plus the project's uid.
  ASSERT_TRUE(wait_for_webviews(Json::array({"cloud-abc", "launcher"}))) << query("webviews", "launcher");
  ASSERT_TRUE(app_->wait_for_loaded("cloud-abc", from)) << "the cloud editor page did not load";
  EXPECT_EQ(in_page("cloud-abc",
                    "return [location.href, document.title, "
                    "document.querySelector('meta[name=\"desktop-cable-url\"]').content];"),
            Json::array({cloud_page, "Cloud editor", "ws://127.0.0.1:" + std::to_string(service_.port()) + "/cable"}));
  EXPECT_EQ(
      page_once("document.visibilityState === 'hidden' && document.getElementById('cloud-status').textContent === ''",
                "true"),
      Json(true));
  // The focus stays on the launcher window, which now holds both web views.
  EXPECT_TRUE(wait_until_focused("launcher"));
  screenshot("cloud-editor");

  // The cloud page's address, not the editor default, so the call comes from where that web view
  // actually is.
  ASSERT_NO_FATAL_FAILURE(close_project("cloud-abc", nullptr, cloud_page));
  EXPECT_EQ(query("webviews", "launcher"), Json::array({"launcher"}));
}

}  // namespace
}  // namespace e2e

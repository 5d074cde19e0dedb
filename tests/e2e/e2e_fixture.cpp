/*
 * Backs the E2eTest fixture with one X session, the programs each test starts in it, and the waits
 * and pictures the tests use to follow windows and pages. The session and its folder sit in one
 * function-local static: SetUpTestSuite starts them, TearDownTestSuite drops them, and SetUp fails
 * every test while none is running, giving the saved reason. start_app keeps each AppProcess in
 * apps_, and TearDown prints their transcripts on failure before clearing them. The polling
 * helpers repeat a check every 100 or 200 ms until answer_limit or the given timeout runs out.
 */
#include "e2e_fixture.hpp"

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "support/files/read_file.hpp"

namespace e2e {

namespace {

// Names the config folder, under each home, that holds the window-state file.
constexpr const char* identifier = "app.vanto.local.prototype";

// One session for the whole test program: starting X takes a while.
struct Session {
  // Handed to XSession::start, and reset only after x, so the session goes before its folder does.
  std::unique_ptr<test_support::TempDir> folder;
  std::unique_ptr<XSession> x;
  std::string error;
};

Session& session() {
  static Session shared;
  return shared;
}

}  // namespace

void E2eTest::SetUpTestSuite() {
  Session& shared = session();
  // Does nothing when a session is already up or its start has already failed; the error is kept
  // so that SetUp can report it.
  if (shared.x || !shared.error.empty()) return;
  shared.folder = std::make_unique<test_support::TempDir>();
  auto started = XSession::start(shared.folder->path());
  if (started) {
    shared.x = std::move(*started);
  } else {
    shared.error = "the e2e X session could not start: " + started.error();
  }
}

// Drops the session after each suite, X before its folder; because error is cleared too, the next
// suite tries a fresh start.
void E2eTest::TearDownTestSuite() {
  Session& shared = session();
  shared.x.reset();
  shared.folder.reset();
  shared.error.clear();
}

// Without a session every test fails with the start error, so no test can pass without running.
void E2eTest::SetUp() { ASSERT_TRUE(session().x) << session().error; }

// Transcripts are printed only for a failed test, and before apps_ is cleared, since that is their
// last chance.
void E2eTest::TearDown() {
  if (HasFailure()) {
    for (const auto& app : apps_) std::cerr << app->transcript() << '\n';
  }
  apps_.clear();
}

XSession& E2eTest::x() { return *session().x; }

AppProcess* E2eTest::start_app(std::vector<std::string> args, const std::string& home,
                               const std::filesystem::path& program, bool wait_ready) {
  // The home is temp_ / home, and the environment, closed descriptors and descriptor limit are
  // read from the fields now, so a test must set them before this call.
  auto started = AppProcess::start({program, std::move(args), x().display(), temp_ / home, app_environment_,
                                    app_closed_descriptors_, app_soft_descriptor_limit_});
  if (!started) {
    ADD_FAILURE() << "could not start " << program << ": " << started.error();
    return nullptr;
  }
  // Kept before waiting for READY, so a program that never gets ready still has its transcript
  // printed by TearDown.
  apps_.push_back(std::move(*started));
  AppProcess* app = apps_.back().get();
  if (wait_ready && !app->wait_ready()) {
    ADD_FAILURE() << program.filename() << " did not get ready";
    return nullptr;
  }
  return app;
}

// For home "home" this is temp_/home/config/app.vanto.local.prototype/.window-state.json.
std::filesystem::path E2eTest::window_state_file(const std::string& home) const {
  return temp_ / home / "config" / identifier / ".window-state.json";
}

support::Json E2eTest::saved_launcher_state(const std::string& home) {
  auto text = support::files::read_file(window_state_file(home));
  EXPECT_TRUE(text) << "no window-state file in " << home;
  if (!text) return support::Json();
  auto document = support::parse_json(*text);
  EXPECT_TRUE(document) << *text;
  EXPECT_TRUE(document && document->contains("launcher")) << *text;
  // Gives null when the file is missing, does not parse or has no "launcher" entry; each of those
  // cases has already failed the test above.
  return document && document->contains("launcher") ? (*document)["launcher"] : support::Json();
}

void E2eTest::seed_empty_window_state(const std::string& home) {
  const auto file = window_state_file(home);
  std::filesystem::create_directories(file.parent_path());
  // "{}" keeps no window, which is enough to make the next start not a first one.
  std::ofstream(file) << "{}";
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
}

bool E2eTest::wait_for_inner_size(AppProcess& app, const std::string& window, int width, int height) {
  const support::Json expected{{"width", width}, {"height", height}};
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  for (;;) {
    if (app.command({{"inner_size", window}}) == expected) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

support::Json E2eTest::page_size(AppProcess& app, const std::string& webview) {
  auto size = app.run_in_page(webview, "return [window.innerWidth, window.innerHeight];");
  EXPECT_TRUE(size) << size.error();
  return size ? size->value("value", support::Json()) : support::Json();
}

bool E2eTest::wait_for_page_size(AppProcess& app, const std::string& webview, const support::Json& expected) {
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  for (;;) {
    if (page_size(app, webview) == expected) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

bool E2eTest::page_gets_focus(AppProcess& app, const std::string& webview) {
  // The page waits on its own, checking every 50 ms up to page_wait_limit, because WebKit reports
  // a focus change a little after the scripts run.
  const std::string limit = std::to_string(std::chrono::milliseconds(page_wait_limit).count());
  auto focus = app.run_in_page(webview, "const until = Date.now() + " + limit + R"js(;
    while (!document.hasFocus() && Date.now() < until) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return document.hasFocus();
  )js");
  EXPECT_TRUE(focus) << focus.error();
  return focus && focus->value("value", support::Json()) == support::Json(true);
}

support::Result<XWindowFacts> E2eTest::x_facts(const std::string& id) { return x_window_facts(x().display(), id); }

bool E2eTest::wait_for_maximized(const std::string& id, bool maximized, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto facts = x_facts(id);
    if (facts && facts->maximized == maximized) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::vector<std::string> E2eTest::windows_named(const std::string& pattern) {
  std::vector<std::string> ids;
  auto found = x().run_tool("xdotool", {"search", "--onlyvisible", "--name", pattern});
  if (!found) return ids;  // xdotool fails when nothing matches
  std::istringstream lines(*found);
  for (std::string id; std::getline(lines, id);) {
    // Blank lines in xdotool's output are skipped, so an empty search gives an empty list.
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

std::string E2eTest::wait_for_window(const std::string& pattern, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto ids = windows_named(pattern);
    // When several windows match, the first id xdotool prints is used.
    if (!ids.empty()) return ids.front();
    if (std::chrono::steady_clock::now() >= deadline) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool E2eTest::wait_for_painted_window(const std::string& id, int colours, std::chrono::milliseconds timeout) {
  const auto picture = temp_ / ("window-" + id + ".png");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // import writes the window to a PNG, and identify's %k counts its distinct colours; with
    // colours = 1, a blank single-colour window keeps the loop waiting until something is drawn.
    if (x().run_tool("import", {"-window", id, picture.string()})) {
      auto counted = x().run_tool("identify", {"-format", "%k", picture.string()});
      if (counted && std::stoi(*counted) > colours) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::filesystem::path E2eTest::screenshot(const std::string& name) {
  // A later picture with the same name replaces the earlier one.
  const std::filesystem::path folder = VANTO_E2E_SCREENSHOTS;
  std::filesystem::create_directories(folder);
  const auto file = folder / (name + ".png");
  auto taken = x().run_tool("import", {"-window", "root", file.string()});
  EXPECT_TRUE(taken) << taken.error();
  return file;
}

void E2eTest::add_page_child(AppProcess& app, const std::string& label, int width, int height, bool auto_resize) {
  // The line count is taken before the command, so a load report that arrives before the wait
  // starts is still found among the lines from here on.
  const std::size_t from = app.line_count();
  auto added = app.command({{"add_child",
                             {{"window", "launcher"},
                              {"label", label},
                              {"url", "e2e-scheme://localhost/page.html"},
                              {"width", width},
                              {"height", height},
                              {"auto_resize", auto_resize}}}});
  ASSERT_TRUE(added) << added.error();
  // Only a line from this label that carries a report counts, so reports from other web views do
  // not end the wait.
  ASSERT_TRUE(app.wait_for_json(
      [&](const support::Json& line) { return line.value("webview", "") == label && line.contains("report"); },
      answer_limit, from));
}

}  // namespace e2e

/*
 * Tests the check_updates and install_update commands, dispatched by shell::dispatch_command,
 * inside a headless app that runs a window-state facility and an updater facility. A loopback feed
 * server answers a signed manifest and installer; the updater is told to trust the server's
 * certificate. The update state and session map are made by the test and handed to the app, so
 * tests can lock, inspect or poison the same objects the commands use. publish sets the feed's
 * answers, a check stores the offer, and an install needs a launcher label, no open project, no
 * install already running and the stored version. The install then runs through GatedStarter,
 * which lets a test hold it inside the facility to probe locking and concurrency.
 */
#include "shell/update_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/eventually.hpp"
#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/self_signed_certificate.hpp"
#include "common/poisoned_lock.hpp"
#include "common/scoped_environment.hpp"
#include "common/temp_dir.hpp"
#include "common/updates/minisign_keys.hpp"
#include "common/updates/release_feed.hpp"
#include "common/updates/running_starter.hpp"
#include "framework/updater/updater.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "project_sessions/local_session.hpp"
#include "shell/dispatcher.hpp"
#include "shell/update_state.hpp"
#include "support/files/read_file.hpp"
#include "support/process/spawn.hpp"

namespace {

using namespace std::chrono_literals;
using framework::InvokeAnswer;
using framework::Label;
using framework::Payload;
using framework::updater::InstallerStarter;
using framework::updater::UpdaterFacility;
using framework::updater::UpdaterOptions;
using project_sessions::LocalSessionMap;
using shell::SharedUpdateState;
using support::Json;
using test_support::eventually;
using test_support::HeadlessApp;
using test_support::ScopedEnvironment;
using test_support::updates::Feed;
using test_support::updates::MinisignKeys;
using test_support::updates::RunningStarter;

// Paths served by the feed server; the manifest's url field points the updater at installer_path.
constexpr const char* manifest_path = "/latest.json";
constexpr const char* installer_path = "/download/vanto-installer.run";
constexpr const char* default_notes = "Fixes the kerning panel.";
// The exact error text that both commands answer with when a lock they need is poisoned.
constexpr const char* poisoned = "poisoned lock: another task failed inside";

// Answers as one readable text, so that a wrong answer shows what came instead.
std::string shown(const InvokeAnswer& answer) { return (answer.ok ? "ok " : "error ") + answer.value.dump(); }
// ok and error build the same form as shown, so expectations compare as plain strings; for
// example, error("x") gives error "x", with the JSON quotes.
std::string ok(const Json& value) { return "ok " + value.dump(); }
std::string error(const std::string& text) { return "error " + Json(text).dump(); }

using test_support::poison;

// Passes each installer on to the running starter, but while the gate is
// closed it first waits there, so that a test can act while an install is
// inside the update facility.
class GatedStarter final : public InstallerStarter {
 public:
  // The runner is shared with the fixture, so tests can read which installers it started.
  explicit GatedStarter(std::shared_ptr<RunningStarter> runner) : runner_(std::move(runner)) {}

  // Counts the arrival and wakes waiters before blocking, so wait_for_arrivals sees the install as
  // soon as it enters. The lock is released before the runner starts, so open, close and other
  // arrivals are not held up while the installer runs.
  support::Status start(const std::filesystem::path& installer) override {
    {
      std::unique_lock lock(mutex_);
      ++arrivals_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    return runner_->start(installer);
  }

  // Holds only installs that arrive from now on.
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // notify_all releases every install waiting at the gate at once.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // True once `count` installs have reached the gate.
  bool wait_for_arrivals(int count) {
    std::unique_lock lock(mutex_);
    // Gives up after 30 s and returns false, so a test fails rather than hanging.
    return changed_.wait_for(lock, 30s, [&] { return arrivals_ >= count; });
  }

 private:
  std::shared_ptr<RunningStarter> runner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Starts open, so tests that never close the gate pass straight through it.
  bool open_ = true;
  int arrivals_ = 0;
};

class UpdateCommands : public testing::Test {
 protected:
  ~UpdateCommands() override {
    // An install still held at the gate would keep the runtime from stopping.
    gate_->open();
  }

  // Updater plugin settings: one endpoint at the feed's manifest URL, the public key of keys_, and
  // requireSignedVersion set to true.
  Json settings() const {
    return {{"endpoints", {updates_.server.url(manifest_path)}},
            {"pubkey", keys_.public_key_setting()},
            {"requireSignedVersion", true}};
  }

  void start() { start_with(settings()); }
  void start_with(Json updater_settings) {
    // The shared update_state_ and sessions_ are handed to the builder, so the commands lock the
    // same objects the test locks. The running version is 0.1.38, so a feed offering 0.1.38 yields
    // no update.
    framework::Builder builder;
    builder.invoke_handler(shell::dispatch_command);
    // Two workers, so that an install parking one on a lock shows at once.
    builder.runtime_options({.workers = 2, .max_blocking_threads = 64});
    UpdaterOptions options;
    options.trusted_certificates = updates_.identity.certificate_file();
    // Every install goes through the gate before reaching the running starter.
    options.starter = gate_;
    // As the shipped program has it, ahead of the updater.
    builder.facility(std::make_unique<framework::WindowStateFacility>());
    builder.facility(std::make_unique<UpdaterFacility>(options));
    ASSERT_TRUE(builder.manage(update_state_));
    ASSERT_TRUE(builder.manage(sessions_));
    auto context = test_support::minimal_context({"launcher", "launcher-1"});
    context.package.version = {.major = 0, .minor = 1, .patch = 38, .pre_release = {}, .build = {}};
    context.config.plugins["updater"] = std::move(updater_settings);
    auto started = harness_.start(std::move(builder), std::move(context));
    ASSERT_TRUE(started.has_value()) << started.error();
  }

  // Returns the pending answer without waiting, for tests that act while a command runs. It throws
  // if the call cannot even be made, since no answer would ever come.
  std::future<InvokeAnswer> send(const Label& webview, const std::string& command, Payload payload) {
    auto pending = harness_.platform().invoke(webview, command, std::move(payload));
    if (!pending) throw std::runtime_error("the page could not call " + command + ": " + pending.error());
    return std::move(*pending);
  }
  // Waits for the answer; a failed wait is turned into an error answer starting "no answer: ", so
  // comparisons show it.
  InvokeAnswer call(const Label& webview, const std::string& command, Payload payload) {
    auto answer = test_support::invoke_and_wait(harness_.platform(), webview, command, std::move(payload));
    if (!answer) return {false, "no answer: " + answer.error()};
    return *answer;
  }
  std::string check(const Label& webview = "launcher") { return shown(call(webview, "check_updates", Json::object())); }
  std::string install(const std::string& version, const Label& webview = "launcher") {
    return shown(call(webview, "install_update", Json{{"version", version}}));
  }
  // The answer a check gives when it finds an update: the array [version, notes].
  static std::string offered(const std::string& version, const std::string& notes = default_notes) {
    return ok(Json::array({version, notes}));
  }

  // The installer script writes "installed" here, so the file existing proves the installer ran.
  std::filesystem::path marker() const { return work_ / "installed-marker"; }
  std::filesystem::path window_state_file() const {
    // The window-state file the facility writes under the config home, inside the test
    // identifier's folder.
    return config_ / test_support::test_identifier / framework::window_state_file_name;
  }
  std::string installer_script() const { return "#!/bin/sh\nprintf installed > '" + marker().string() + "'\n"; }

  // Describes linux-x86_64 only: the installer URL and the base64 of the signature. Notes are left
  // out when nullopt, which a check then answers as an empty notes string.
  Json manifest(const std::string& version, const std::string& signature_file,
                std::optional<std::string> notes = default_notes) const {
    Json manifest = {{"version", version},
                     {"platforms",
                      {{"linux-x86_64",
                        {{"url", updates_.server.url(installer_path)},
                         {"signature", test_support::updates::base64(signature_file)}}}}}};
    if (notes) manifest["notes"] = *notes;
    return manifest;
  }
  // Announces `version` with `installer`, signed for that version.
  void publish(const std::string& version, std::optional<std::string> notes = default_notes,
               std::optional<std::string> installer = std::nullopt) {
    // The signature covers the installer content and a trusted comment naming the version. Both
    // feed answers are given at once (drip is false).
    const std::string content = installer.value_or(installer_script());
    const std::string signature = keys_.sign(content, "timestamp:1767225600 version:" + version);
    updates_.feed.set(manifest_path,
                      {.status = 200, .body = manifest(version, signature, std::move(notes)).dump(), .drip = false});
    updates_.feed.set(installer_path, {.status = 200, .body = content, .drip = false});
  }

  // The stored offer's version (none without one) and `installing`.
  std::pair<std::optional<std::string>, bool> update_state() {
    auto state = update_state_->lock();
    if (!state) throw std::runtime_error(state.error());
    const auto& offer = (*state)->pending_update;
    return {offer ? std::optional(offer->version) : std::nullopt, (*state)->installing};
  }

  // Nothing was downloaded or run.
  void expect_nothing_installed() {
    EXPECT_EQ(updates_.feed.requests(installer_path), 0);
    EXPECT_THAT(runner_->starts(), testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(marker()));
  }
  // The installer ran once with the default script, and the app then ends asking for a restart
  // with exit code 0.
  void expect_installed_and_restarting() {
    EXPECT_EQ(support::files::read_file(marker()).value_or("not run"), "installed");
    ASSERT_EQ(runner_->starts().size(), 1u);
    EXPECT_EQ(runner_->starts()[0].content, installer_script());
    auto outcome = harness_.wait_for_end();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_TRUE(outcome->restart);
    EXPECT_EQ(outcome->exit_code, 0);
  }

  // A local project open in `launcher`, around a real runtime process.
  void open_local_project(const Label& launcher) {
    // The session owns the child process and its workspace folder. Its presence in the map, keyed
    // by the window label, is enough to make an install refuse.
    support::process::Command runtime;
    runtime.program = "/bin/cat";  // ends when the session closes its standard input
    runtime.stdin_mode = support::process::Stdio::piped;
    runtime.stdout_mode = support::process::Stdio::null;
    auto child = support::process::spawn(runtime);
    ASSERT_TRUE(child.has_value()) << child.error();
    auto folder = project_sessions::WorkspaceFolder::create();
    ASSERT_TRUE(folder.has_value()) << folder.error();
    auto address = support::url::Url::parse("http://127.0.0.1:9/");
    ASSERT_TRUE(address.has_value()) << address.error();
    auto sessions = sessions_->lock();
    ASSERT_TRUE(sessions.has_value()) << sessions.error();
    (*sessions)->emplace(launcher, project_sessions::LocalSession(std::move(*child), "editor-1", work_ / "A.ufo",
                                                                  std::move(*address), std::move(*folder)));
  }
  // Dropping the sessions closes each runtime's standard input, which ends /bin/cat.
  void close_local_projects() {
    auto sessions = sessions_->lock();
    ASSERT_TRUE(sessions.has_value()) << sessions.error();
    (*sessions)->clear();
  }

  // Adds a child web view to an existing window. Labels such as editor-1 or cloud-x fall outside
  // the launcher rule.
  void add_child_webview(const Label& window, const Label& label) {
    auto host = harness_.app().window(window);
    ASSERT_TRUE(host.has_value()) << window;
    framework::WebviewConfig config;
    config.label = label;
    config.url = "app://localhost/index.html";
    auto added = host->add_child(std::move(config), {0, 0}, {100, 100});
    ASSERT_TRUE(added.has_value()) << added.error();
  }
  // Creates a top-level window, used to try labels that are close to the launcher rule.
  void add_window(const Label& label) {
    framework::WindowConfig config;
    config.label = label;
    config.url = framework::PageUrl::app_page("index.html");
    auto created = harness_.app().create_window(config);
    ASSERT_TRUE(created.has_value()) << created.error();
  }

  // Holds the installer's marker and the copies the installers make.
  test_support::TempDir work_;
  test_support::TempDir temporary_;
  test_support::TempDir config_;
  MinisignKeys keys_;
  // Made before TMPDIR moves: its certificate files are not the test's leftovers.
  test_support::updates::FeedServer updates_;
  // Workspace folders and the updater's folders go to `temporary_`.
  // The window states go to `config_`.
  ScopedEnvironment environment_{{{"TMPDIR", temporary_.path().string()},
                                  {"no_proxy", "127.0.0.1"},
                                  {"XDG_CONFIG_HOME", config_.path().string()}}};
  // Records each installer it starts and runs it. It and the gate are shared pointers, so the
  // updater options and the test reach the same objects.
  std::shared_ptr<RunningStarter> runner_ = std::make_shared<RunningStarter>();
  std::shared_ptr<GatedStarter> gate_ = std::make_shared<GatedStarter>(runner_);
  std::shared_ptr<SharedUpdateState> update_state_ = std::make_shared<SharedUpdateState>();
  std::shared_ptr<LocalSessionMap> sessions_ = std::make_shared<LocalSessionMap>();
  // Declared last, so it is destroyed first, before the starters, the shared state and the
  // temporary folders it uses.
  HeadlessApp harness_;
};

// Accepted labels are "launcher" and "launcher-" followed by digits; "launcher-1a", "Launcher" and
// "launcher-" are refused. A refused check never contacts the feed and stores nothing.
TEST_F(UpdateCommands, OnlyLauncherWebViewsMayCheckOrInstall) {
  start();
  publish("0.1.39");
  for (const Label label : {"launcher-1a", "Launcher", "launcher-", "launcher-12"}) add_window(label);
  add_child_webview("launcher-1", "editor-1");
  add_child_webview("launcher-1", "cloud-x");
  const std::vector<Label> refused = {"editor-1", "cloud-x", "launcher-1a", "Launcher", "launcher-"};

  for (const Label& label : refused) EXPECT_EQ(check(label), error("Launcher window required")) << label;
  EXPECT_EQ(updates_.feed.requests(manifest_path), 0);
  EXPECT_EQ(update_state().first, std::nullopt);

  // Checks from accepted labels store 0.1.39, so the installs that follow have an offer to be
  // refused against.
  for (const Label label : {"launcher", "launcher-12"}) EXPECT_EQ(check(label), offered("0.1.39")) << label;
  // The label is refused before anything else is looked at, here the open
  // cloud project.
  for (const Label& label : refused) EXPECT_EQ(install("0.1.39", label), error("Launcher window required")) << label;
  expect_nothing_installed();
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), false));
}

// The second check, published without notes, answers "" and stores nullopt. The third finds
// 0.1.38, the running version, answers null and clears the offer, so every install then answers
// "Check for updates again."
TEST_F(UpdateCommands, EachCheckReplacesTheStoredOfferWhole) {
  start();
  publish("0.1.39");
  EXPECT_EQ(check(), offered("0.1.39"));
  EXPECT_EQ(update_state().first, "0.1.39");

  publish("0.1.40", std::nullopt);
  EXPECT_EQ(check("launcher-1"), offered("0.1.40", ""));
  {
    auto state = update_state_->lock();
    ASSERT_TRUE(state.has_value());
    ASSERT_TRUE((*state)->pending_update.has_value());
    EXPECT_EQ((*state)->pending_update->version, "0.1.40");
    EXPECT_EQ((*state)->pending_update->notes, std::nullopt);
    // The install that follows is held to the same 30 seconds as the check.
    EXPECT_EQ((*state)->pending_update->time_limit, std::chrono::seconds(30));
  }

  publish("0.1.38");
  EXPECT_EQ(check(), ok(nullptr));
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>(), false));
  for (const std::string version : {"0.1.40", "0.1.39", "0.1.38"}) {
    EXPECT_EQ(install(version), error("Check for updates again.")) << version;
  }
  expect_nothing_installed();
  EXPECT_FALSE(harness_.ended());
}

// A 404 on the manifest fails the check with the updater's text, but keeps the stored 0.1.39,
// which then installs normally.
TEST_F(UpdateCommands, AFailedCheckKeepsTheEarlierOffer) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));

  updates_.feed.set(manifest_path, {.status = 404, .body = "", .drip = false});
  EXPECT_EQ(check(), error("Could not check for updates: Checking for updates at " +
                           updates_.server.url(manifest_path) + " failed: the server answered with HTTP status 404."));
  EXPECT_EQ(update_state().first, "0.1.39");

  EXPECT_EQ(install("0.1.39"), ok(nullptr));
  expect_installed_and_restarting();
}

// With the endpoint changed to plain http, prepare_updater fails. The check answers exactly that
// text, without a prefix, and stores nothing.
TEST_F(UpdateCommands, ACheckerThatCannotBePreparedAnswersTheFacilitysTextAlone) {
  Json plain = settings();
  plain["endpoints"] = {"http://127.0.0.1:9/latest.json"};
  start_with(plain);
  auto prepared = framework::updater::prepare_updater(harness_.app(), shell::update_time_limit);
  ASSERT_FALSE(prepared.has_value());
  EXPECT_EQ(check(), error(prepared.error()));
  EXPECT_EQ(update_state().first, std::nullopt);
}

// An install from launcher-1 also works, and the installer is downloaded exactly once.
TEST_F(UpdateCommands, InstallRunsTheVerifiedInstallerAndRestarts) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));

  EXPECT_EQ(install("0.1.39", "launcher-1"), ok(nullptr));
  expect_installed_and_restarting();
  EXPECT_EQ(updates_.feed.requests(installer_path), 1);
  // The program is ending: `installing` stays set, so no project opens meanwhile.
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), true));
}

// Geometry is read before the install. The installer copies the window-state file it finds, and
// the copy must hold those states. After the program ends, the file must match the copy byte for
// byte.
TEST_F(UpdateCommands, TheInstallerFindsTheWindowStatesSavedAsTheExitSavesThem) {
  start();
  add_window("launcher-7");
  ASSERT_TRUE(harness_.platform().resize("launcher", 640, 480));
  ASSERT_TRUE(harness_.app().window("launcher-1")->maximize());
  // Read now: the restart that follows the install closes the windows.
  std::map<Label, framework::WindowGeometry> expected;
  for (const Label label : {"launcher", "launcher-1", "launcher-7"}) {
    const auto geometry = harness_.platform().geometry(label);
    ASSERT_TRUE(geometry.has_value()) << label;
    expected[label] = *geometry;
  }
  // The shipped starter ends the program as the installer starts, without
  // the exit event: what the installer finds is all there is. This one
  // keeps a copy of it.
  const std::filesystem::path found = work_ / "found-window-state.json";
  publish("0.1.39", default_notes,
          "#!/bin/sh\ncp '" + window_state_file().string() + "' '" + found.string() + "'\nprintf installed > '" +
              marker().string() + "'\n");
  ASSERT_EQ(check(), offered("0.1.39"));

  EXPECT_EQ(install("0.1.39"), ok(nullptr));
  EXPECT_EQ(support::files::read_file(marker()).value_or("not run"), "installed");
  const auto copy = support::files::read_file(found);
  ASSERT_TRUE(copy.has_value()) << "the installer found no window states";
  const auto states = framework::window_states_from_json(*copy);
  EXPECT_TRUE(states == expected) << *copy;
  EXPECT_EQ(expected["launcher"].width, 640u);
  EXPECT_TRUE(expected["launcher-1"].maximized);

  // The same file, and the same content, as the exit that follows writes.
  ASSERT_TRUE(harness_.wait_for_end().has_value());
  EXPECT_EQ(support::files::read_file(window_state_file()).value_or("none"), *copy);
}

// The version must equal the stored string exactly. Before any check there is no offer. Variants
// that differ by a prefix, surrounding spaces, a digit, or are empty are all refused. A number
// fails argument parsing instead, and the offer stays.
TEST_F(UpdateCommands, InstallNeedsTheCheckedVersionByteForByte) {
  start();
  publish("0.1.39");
  EXPECT_EQ(install("0.1.39"), error("Check for updates again."));
  ASSERT_EQ(check(), offered("0.1.39"));

  for (const std::string version : {"v0.1.39", "0.1.39 ", " 0.1.39", "0.1.3", "0.1.390", ""}) {
    EXPECT_EQ(install(version), error("Check for updates again.")) << '"' << version << '"';
  }
  const auto wrong_type = call("launcher", "install_update", Json{{"version", 39}});
  EXPECT_FALSE(wrong_type.ok);
  EXPECT_THAT(wrong_type.value.dump(), testing::HasSubstr("invalid args `version` for command `install_update`"));
  expect_nothing_installed();
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), false));

  EXPECT_EQ(install("0.1.39"), ok(nullptr));
  expect_installed_and_restarting();
}

// A local project in launcher-1, or a cloud child web view, refuses the install. Since projects
// are looked at first, 0.1.0 gets the same answer. Closing the cloud web view lets the install go
// ahead.
TEST_F(UpdateCommands, AnOpenProjectInAnyWindowRefusesTheInstall) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));

  open_local_project("launcher-1");
  EXPECT_EQ(install("0.1.39"), error("Close the project to install the update."));
  // Projects are looked at before the version.
  EXPECT_EQ(install("0.1.0"), error("Close the project to install the update."));
  close_local_projects();

  add_child_webview("launcher", "cloud-x");
  EXPECT_EQ(install("0.1.39"), error("Close the project to install the update."));
  expect_nothing_installed();
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), false));

  ASSERT_TRUE(harness_.app().webview("cloud-x")->close().has_value());
  EXPECT_EQ(install("0.1.39"), ok(nullptr));
  expect_installed_and_restarting();
}

// With the first install held at the gate, a second install is refused. A check still runs and
// replaces the offer with 0.1.40 while installing stays true. The first install still runs the
// 0.1.39 script, as expect_installed_and_restarting compares against installer_script.
TEST_F(UpdateCommands, OneInstallAtATimeWhileChecksGoOn) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));
  gate_->close();
  auto first = send("launcher", "install_update", Json{{"version", "0.1.39"}});
  ASSERT_TRUE(gate_->wait_for_arrivals(1));

  EXPECT_EQ(install("0.1.39", "launcher-1"), error("An update is already installing."));
  publish("0.1.40", "Faster export.", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(check(), offered("0.1.40", "Faster export."));
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.40"), true));

  gate_->open();
  ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(shown(first.get()), ok(nullptr));
  // The install went on with the offer it had accepted.
  expect_installed_and_restarting();
}

// A tampered body fails the signature check, and a 404 fails the download. Each leaves the offer
// in place with installing false, and nothing started. The correct installer then installs.
TEST_F(UpdateCommands, AFailedInstallCanBeRetriedAtOnce) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));
  struct Case {
    std::string what;
    Feed::Answer installer;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"tampered installer",
       {.status = 200, .body = installer_script() + "echo tampered\n", .drip = false},
       "The update was refused. The signature does not match the signed content."},
      {"installer missing",
       {.status = 404, .body = "", .drip = false},
       "Downloading the update from " + updates_.server.url(installer_path) +
           " failed: the server answered with HTTP status 404."},
  };
  for (const Case& c : cases) {
    updates_.feed.set(installer_path, c.installer);
    const std::string answer = install("0.1.39");
    EXPECT_THAT(answer, testing::StartsWith("error \"Could not install the update: ")) << c.what;
    EXPECT_THAT(answer, testing::HasSubstr(c.error)) << c.what;
    EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), false)) << c.what;
    EXPECT_THAT(runner_->starts(), testing::IsEmpty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(marker())) << c.what;
  }
  EXPECT_FALSE(harness_.ended());

  updates_.feed.set(installer_path, {.status = 200, .body = installer_script(), .drip = false});
  EXPECT_EQ(install("0.1.39"), ok(nullptr));
  expect_installed_and_restarting();
}

// With the update state poisoned, both commands answer the poison text, nothing is installed, and
// the app keeps running.
TEST_F(UpdateCommands, APoisonedUpdateLockRefusesBothCommands) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));
  poison(*update_state_);

  EXPECT_EQ(check(), error(poisoned));
  EXPECT_EQ(install("0.1.39"), error(poisoned));
  expect_nothing_installed();
  EXPECT_FALSE(harness_.ended());
}

// Only the install needs the session map; the check still answers and keeps the same offer.
TEST_F(UpdateCommands, APoisonedSessionMapRefusesTheInstallOnly) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));
  poison(*sessions_);

  EXPECT_EQ(install("0.1.39"), error(poisoned));
  EXPECT_EQ(update_state(), std::pair(std::optional<std::string>("0.1.39"), false));
  EXPECT_EQ(check(), offered("0.1.39"));
  expect_nothing_installed();
}

// The install reaches the gate, the update lock is poisoned, and then the installer runs and exits
// with status 3. The answer is the poison text, the failing script did start once, and the app
// does not end.
TEST_F(UpdateCommands, AnInstallThatFailsAfterTheLockWasPoisonedAnswersThePoison) {
  start();
  const std::string failing = "#!/bin/sh\necho 'no room left' >&2\nexit 3\n";
  publish("0.1.39", default_notes, failing);
  ASSERT_EQ(check(), offered("0.1.39"));
  gate_->close();
  auto pending = send("launcher", "install_update", Json{{"version", "0.1.39"}});
  ASSERT_TRUE(gate_->wait_for_arrivals(1));
  poison(*update_state_);
  gate_->open();

  ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(shown(pending.get()), error(poisoned));
  ASSERT_EQ(runner_->starts().size(), 1u);
  EXPECT_EQ(runner_->starts()[0].content, failing);
  EXPECT_FALSE(harness_.ended());
}

// While the test holds the update lock, the install already holds the session map and has not yet
// set installing. Once the install reaches the gate, both locks are free and installing is true.
TEST_F(UpdateCommands, InstallTakesTheSessionMapFirstAndHoldsNoLockWhileInstalling) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));
  gate_->close();

  std::future<InvokeAnswer> pending;
  {
    auto held = update_state_->lock();
    ASSERT_TRUE(held.has_value());
    pending = send("launcher", "install_update", Json{{"version", "0.1.39"}});
    // Waiting for our update lock, the install already holds the map lock; in
    // the other order it would wait without it.
    EXPECT_TRUE(eventually([&] { return !sessions_->try_lock().has_value(); }));
    EXPECT_FALSE((*held)->installing);
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
  }

  ASSERT_TRUE(gate_->wait_for_arrivals(1));
  {
    // Inside the update facility: both locks are free, the install is marked.
    auto map = sessions_->try_lock();
    ASSERT_TRUE(map.has_value());
    EXPECT_TRUE(map->has_value());
    auto state = update_state_->try_lock();
    ASSERT_TRUE(state.has_value());
    ASSERT_TRUE(state->has_value());
    EXPECT_TRUE((**state)->installing);
  }
  gate_->open();
  ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(shown(pending.get()), ok(nullptr));
  expect_installed_and_restarting();
}

// Six installs wait on the held map with only two workers, yet a check still answers. After
// release, one install reaches the gate, five answer "already installing", and the last one
// completes once the gate opens.
TEST_F(UpdateCommands, InstallsWaitingForTheSessionMapHoldNoWorker) {
  start();
  publish("0.1.39");
  ASSERT_EQ(check(), offered("0.1.39"));

  gate_->close();
  std::vector<std::future<InvokeAnswer>> installs;
  {
    // An open holds the map while its runtime starts: more installs than
    // workers wait for it, and a check still answers meanwhile.
    auto held = sessions_->lock();
    ASSERT_TRUE(held.has_value());
    for (int i = 0; i < 6; ++i) installs.push_back(send("launcher", "install_update", Json{{"version", "0.1.39"}}));
    auto during = send("launcher", "check_updates", Json::object());
    ASSERT_EQ(during.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(shown(during.get()), offered("0.1.39"));
    for (auto& install : installs) EXPECT_EQ(install.wait_for(0s), std::future_status::timeout);
  }
  // The check stored the same offer again; one install takes it, the others
  // find it taken while it is held inside the facility.
  ASSERT_TRUE(gate_->wait_for_arrivals(1));
  // Polls a future without blocking.
  const auto ready = [](std::future<InvokeAnswer>& install) {
    return install.wait_for(0s) == std::future_status::ready;
  };
  ASSERT_TRUE(eventually([&] { return std::ranges::count_if(installs, ready) == 5; }));
  // The single install still pending is the one held at the gate; its get waits until after the
  // gate opens.
  std::future<InvokeAnswer>* taker = nullptr;
  for (auto& install : installs) {
    if (ready(install)) {
      EXPECT_EQ(shown(install.get()), error("An update is already installing."));
    } else {
      taker = &install;
    }
  }
  ASSERT_NE(taker, nullptr);
  gate_->open();
  ASSERT_EQ(taker->wait_for(30s), std::future_status::ready);
  EXPECT_EQ(shown(taker->get()), ok(nullptr));
  expect_installed_and_restarting();
}

// Six manifests, 0.1.40 to 0.1.45, are served one per request in turn to six concurrent checks.
// Every version is answered once, and whichever check stored last leaves one of them, with
// installing false.
TEST_F(UpdateCommands, ConcurrentChecksAllAnswerAndOneOfThemIsStored) {
  start();
  std::vector<Feed::Answer> manifests;
  std::set<std::string> versions;
  for (int patch = 40; patch < 46; ++patch) {
    const std::string version = "0.1." + std::to_string(patch);
    versions.insert(version);
    const std::string signature = keys_.sign(installer_script(), "version:" + version);
    manifests.push_back({.status = 200, .body = manifest(version, signature).dump(), .drip = false});
  }
  updates_.feed.set_in_turn(manifest_path, manifests);

  std::vector<std::future<InvokeAnswer>> pending;
  // Even requests come from launcher and odd ones from launcher-1, so both accepted windows check
  // at once.
  for (std::size_t i = 0; i < versions.size(); ++i) {
    pending.push_back(send(i % 2 == 0 ? "launcher" : "launcher-1", "check_updates", Json::object()));
  }
  std::set<std::string> answered;
  for (auto& answer : pending) {
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    const InvokeAnswer given = answer.get();
    ASSERT_TRUE(given.ok) << given.value.dump();
    ASSERT_TRUE(given.value.is_array()) << given.value.dump();
    answered.insert(given.value.at(0).get<std::string>());
  }
  EXPECT_EQ(answered, versions);
  const auto [stored, installing] = update_state();
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(versions.contains(*stored)) << *stored;
  EXPECT_FALSE(installing);
}

}  // namespace

/*
 * Builds the cloud command fixture in order: the service accepts both tokens, the sign-in runs are
 * scripted, the shell starts and the site file points at the service. Later helpers use the
 * shell's control channel to script the runtime's "cloud-login" behaviour and count its "turn"
 * records. Other helpers add child web views, and session() copies the session out under its
 * slot's lock.
 */
#include "cloud_commands_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <utility>

#include "cloud/cloud_site.hpp"

namespace cloud_test {

void CloudCommandsTest::SetUp() {
  service_.accept_token(first_token);
  service_.accept_token(second_token);
  sign_in_turns({{{"stdout", first_token + "\n"}}});
  // If the shell fails to start, ASSERT_TRUE returns from SetUp before any site file is written.
  ASSERT_TRUE(shell_.start());
  write_site(site_text());
}

void CloudCommandsTest::write_site(const std::string& text) const {
  const auto file = shell_.resources() / cloud::site_file_resource;
  std::filesystem::create_directories(file.parent_path());
  // Parent directories are created first because ofstream does not create them. trunc replaces the
  // whole file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void CloudCommandsTest::sign_in_turns(test_support::local_runtime::Json turns) const {
  // The runtime counts its runs across behaviours: the runs so far have had
  // their turns.
  auto all = test_support::local_runtime::Json::array();
  // With two runs so far, two empty objects come first, so the next run gets turns[0].
  for (std::size_t run = 0; run < sign_in_runs(); ++run) all.push_back(test_support::local_runtime::Json::object());
  for (auto& turn : turns) all.push_back(std::move(turn));
  shell_.control().behave("cloud-login", {{"turns", std::move(all)}});
}

std::size_t CloudCommandsTest::sign_in_runs() const {
  return shell_.control().records({.event = "turn", .key = "cloud-login"}).size();
}

void CloudCommandsTest::add_webview(const framework::Label& window, const framework::Label& label,
                                    const std::string& url) {
  framework::WebviewConfig config;
  config.label = label;
  config.url = url;
  auto host = shell_.app().window(window);
  ASSERT_TRUE(host.has_value()) << window;
  // An ASSERT in a void function returns early, so a missing window never reaches add_child.
  auto added = host->add_child(std::move(config), {0, 0}, {800, 600});
  ASSERT_TRUE(added) << added.error();
}

std::optional<cloud::Session> CloudCommandsTest::session() const {
  // The guard holds the slot's lock while the session is copied out and releases it when the
  // function returns.
  auto guard = shell_.app().state<cloud::SessionSlot>()->lock_blocking();
  return *guard;
}

std::string CloudCommandsTest::session_token() const {
  const auto now = session();
  return now ? now->token : "no session";
}

std::string CloudCommandsTest::call(const framework::Label& caller, const std::string& command,
                                    support::Json arguments) {
  return shell_.call(caller, command, std::move(arguments));
}

}  // namespace cloud_test

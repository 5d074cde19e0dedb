#pragma once

// The cloud commands as pages call them: the whole shell on the headless
// platform (project_sessions_test::ProjectShell, two workers) with the
// stand-in cloud service as the site its resources name, and sign-in runs of
// the stand-in runtime that print first_token unless a test says otherwise.
// The service accepts first_token and second_token.
//
// Windows "launcher", "launcher-1" … "launcher-3", each with its launcher
// page.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "cloud/session.hpp"
#include "cloud_tokens.hpp"
#include "common/cloud_service/cloud_service.hpp"
#include "project_sessions/project_shell.hpp"

namespace cloud_test {

class CloudCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The site file's whole text; site_text() is the service's address.
  void write_site(const std::string& text) const;
  std::string site_text() const { return service_.site_url(); }

  // The turns of the next sign-in runs, in order (the last repeats), and how
  // many runs have started so far.
  void sign_in_turns(test_support::local_runtime::Json turns) const;
  std::size_t sign_in_runs() const;

  // A child web view of `window` at `url` (a page of the program, whose
  // commands are let through), for callers the shell never makes.
  void add_webview(const framework::Label& window, const framework::Label& label,
                   const std::string& url = "app://localhost/index.html");

  std::optional<cloud::Session> session() const;
  // The session's credential, "no session" without one.
  std::string session_token() const;
  // The page's call as ProjectShell::call gives it.
  std::string call(const framework::Label& caller, const std::string& command,
                   support::Json arguments = support::Json::object());

  test_support::cloud_service::CloudService service_;
  project_sessions_test::ProjectShell shell_;
};

}  // namespace cloud_test

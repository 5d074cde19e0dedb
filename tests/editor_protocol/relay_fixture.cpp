#include "relay_fixture.hpp"

#include <utility>

#include "common/editor_sessions/stand_in_session.hpp"
#include "common/eventually.hpp"
#include "common/headless/minimal_context.hpp"
#include "editor_protocol/editor_scheme.hpp"

namespace editor_protocol_test {

namespace {

// Answers from a task on the application's runtime rather than inside the scheme handler, so the
// response arrives after the handler has returned; the body "other" marks this scheme's answer.
support::tasks::Task<void> answer_later(framework::SchemeResponder responder) {
  responder.respond({.status = 200, .headers = {}, .body = "other"});
  co_return;
}

// The ping command's counterpart: it resolves with "pong" from a spawned task, not from inside the
// invoke handler.
support::tasks::Task<void> resolve_later(framework::InvokeResponder responder) {
  responder.resolve("pong");
  co_return;
}

}  // namespace

void RelayTest::SetUp() {
  auto transport = editor_protocol::build_editor_transport();
  ASSERT_TRUE(transport) << transport.error();
  // Made before the builder so that the same shared pointer goes to builder.manage and stays with
  // the fixture for add_session, sessions() and TearDown.
  sessions_ = std::make_shared<project_sessions::LocalSessionMap>();

  framework::Builder builder;
  builder.runtime_options({.workers = 2});
  ASSERT_TRUE(builder.manage(sessions_));
  // The transport is copied into the handler's capture, so every editor-scheme request shares the
  // one transport built above; if building it fails, SetUp stops before any scheme is registered.
  builder.register_scheme(
      editor_protocol::scheme,
      [transport = *transport](const framework::App& app, const framework::Label& webview,
                               framework::SchemeRequest request, framework::SchemeResponder responder) {
        editor_protocol::accept_editor_request(transport, app, webview, std::move(request), std::move(responder));
      });
  builder.register_scheme(other_scheme, [](const framework::App& app, const framework::Label&, framework::SchemeRequest,
                                           framework::SchemeResponder responder) {
    (void)app.runtime().spawn(answer_later(std::move(responder)));
  });
  // Returning false for any other name declines the invocation; returning true after the spawn
  // leaves the answer to resolve_later.
  builder.invoke_handler([](const framework::App& app, framework::Invocation& invocation) {
    if (invocation.name != ping_command) return false;
    (void)app.runtime().spawn(resolve_later(invocation.responder));
    return true;
  });
  // The context opens the windows "launcher" and "launcher-1", and each add_child below needs
  // "launcher" to exist already.
  ASSERT_TRUE(shell_.start(std::move(builder), test_support::minimal_context({"launcher", "launcher-1"})));

  // Beside editor-1 to editor-3 come labels that differ from "editor-1" only by a missing number,
  // a different prefix or letter case.
  for (const char* label : {"editor-1", "editor-2", "editor-3", "editor-", "cloud-x", "Editor-1"}) {
    auto added = shell_.add_child("launcher", label, shell_.platform().app_page_url("editor.html"));
    ASSERT_TRUE(added) << added.error();
  }
}

void RelayTest::TearDown() {
  // The runtimes go first, so that nothing the test started outlives it.
  if (auto map = sessions_->lock()) {
    for (auto& [window, session] : **map) {
      (void)session.child.kill();
      (void)session.child.wait();
    }
  }
  (void)shell_.harness().finish();
}

void RelayTest::add_session(const std::string& window, const std::string& name, const framework::Label& editor) {
  // The project path is "<name>.ufo" inside the temporary projects directory, the same key that
  // recorded() filters on; for example, "Sans" gives records keyed "Sans.ufo".
  auto session = stand_in_session(control_, projects_.path() / (name + ".ufo"), editor);
  auto map = sessions_->lock();
  ASSERT_TRUE(map) << map.error();
  (*map)->emplace(window, std::move(session));
}

std::future<framework::SchemeResponse> RelayTest::request(const framework::Label& webview,
                                                          framework::SchemeRequest request) {
  return shell_.request(webview, editor_protocol::scheme, std::move(request));
}

std::future<framework::SchemeResponse> RelayTest::get(const framework::Label& webview, const std::string& uri) {
  return shell_.get(webview, editor_protocol::scheme, uri);
}

framework::SchemeResponse RelayTest::answer_of(std::future<framework::SchemeResponse>& pending) {
  return test_support::HeadlessShell::answer_of(pending);
}

std::vector<Json> RelayTest::recorded(const std::string& name) const {
  // Only "request" events with this project's key are counted, so records from other projects'
  // runtimes and events of other kinds are left out.
  return control_.records({.event = "request", .key = name + ".ufo"});
}

bool RelayTest::records_reach(const std::string& name, std::size_t count) const {
  // The lambda captures by reference, which holds because eventually has returned before this
  // function does.
  return test_support::eventually([&] { return recorded(name).size() >= count; });
}

std::future<framework::InvokeAnswer> RelayTest::ping() {
  auto pending = shell_.platform().invoke("launcher", ping_command);
  EXPECT_TRUE(pending) << pending.error();
  // When the invoke fails, the test has already failed through EXPECT_TRUE, and the future
  // returned here has no shared state (valid() is false).
  if (!pending) return {};
  return std::move(*pending);
}

std::future<framework::SchemeResponse> RelayTest::other_scheme_request() {
  // Sent from the "launcher" window; answer_later answers it with status 200 and the body "other".
  return shell_.get("launcher", other_scheme, "other-scheme://localhost/");
}

}  // namespace editor_protocol_test

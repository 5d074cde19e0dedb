// vanto_e2e_app: the program as the e2e tests drive it. The shell's own
// start-up (shell::build_configuration, shell::start_application, the shell's
// run events) on the GTK platform, as vanto_local_desktop starts it, plus
// what only tests need, given through StartupOptions' test seam: the test
// commands (test_commands.hpp) and the "e2e-scheme" scheme (test_scheme.hpp).
// Besides, every page reports when it has loaded, a control channel on
// standard input drives the application (control_channel.hpp), and a test
// may hold the start-up right after the process set-up (start_hold.hpp).
// Standard output carries "READY" once the loop runs and the launcher page
// has loaded, then one JSON document a line.

#include <cstdlib>
#include <iostream>

#include "app/platform_for.hpp"
#include "app/process_setup.hpp"
#include "control_channel.hpp"
#include "ready_gate.hpp"
#include "shell/run_events.hpp"
#include "shell/startup.hpp"
#include "start_hold.hpp"
#include "test_commands.hpp"
#include "test_scheme.hpp"

namespace e2e_app {

// The folder App::resource_dir answers in place of the program's own.
inline constexpr const char* resource_dir_variable = "VANTO_E2E_RESOURCE_DIR";

}  // namespace e2e_app

namespace {

// Every page reports when it has loaded, so tests (and READY) can wait for it.
constexpr const char* load_report_script = R"js(
window.addEventListener('load', () => {
  window.__vantoIpc.invoke('e2e_report', { event: 'loaded', url: location.href, title: document.title })
    .catch(() => {});
});
)js";

// Nothing a test runs may reach the vendor's feed, and the launcher page
// checks for updates as it loads: here that check fails at once, on a
// loopback port nothing listens on.
constexpr const char* closed_update_endpoint = "https://127.0.0.1:1/downloads/desktop/beta/latest.json";

int fatal(const std::string& message) {
  std::cerr << message << '\n';
  return shell::fatal_exit_code;
}

}  // namespace

int main() {
  app::prepare_process();
  e2e_app::hold_start_when_asked();

  auto context = shell::build_configuration();
  if (!context) return fatal(context.error());
  // The shipped configuration as it is (windows, pages, access list), with
  // one more global script and the update feed at a closed address.
  context->global_scripts.push_back(load_report_script);
  context->config.plugins["updater"]["endpoints"] = support::Json::array({closed_update_endpoint});

  e2e_app::ReadyGate ready;
  shell::StartupOptions options;
  options.make_platform = app::gtk_platform_for;
  options.extra_commands = e2e_app::test_commands(ready);
  options.extra_schemes.emplace_back(e2e_app::test_scheme_name, e2e_app::test_scheme());
  // The runtime's resources (its editor files) from a folder the test laid out.
  if (const char* resources = std::getenv(e2e_app::resource_dir_variable)) options.resource_dir = resources;
  auto app = shell::start_application(std::move(*context), std::move(options));
  if (!app) return fatal(app.error());

  e2e_app::ControlChannel control;
  control.attach(*app);
  control.start_reading();
  const framework::RunOutcome outcome =
      framework::run(*app, [&ready](const framework::App& running, framework::RunEvent& event) {
        if (event.kind() == framework::RunEvent::Kind::ready) ready.loop_ready();
        shell::handle_run_event(running, event);
      });
  control.detach();
  if (!outcome.fatal_message.empty()) return fatal(outcome.fatal_message);
  return outcome.exit_code;
}

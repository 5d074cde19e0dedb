/*
 * Brings the shell up and runs it. build_configuration makes the context on a thread with a larger
 * stack, start_application registers the editor and cloud transports with their schemes, the
 * managed state, the facilities and the command handler on a framework::Builder before building
 * the app, and run_shell chains the two and then runs the event loop with handle_run_event. Any
 * failure before the loop becomes one line on standard error and fatal_exit_code. After the loop,
 * a fatal message, a restart or the loop's own exit code decides the code. The process may then
 * end at once, without tearing the application down.
 */
#include "shell/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cloud/cloud_runs.hpp"
#include "cloud/cloud_scheme.hpp"
#include "cloud/cloud_transport.hpp"
#include "cloud/session.hpp"
#include "configuration/generated_context.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "framework/dialogs/dialog_facility.hpp"
#include "framework/restart.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "project_sessions/detached_stops.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "shell/dispatcher.hpp"
#include "shell/large_stack_thread.hpp"
#include "shell/run_events.hpp"
#include "shell/update_state.hpp"
#include "support/http/client.hpp"
#include "support/process/end_process.hpp"

namespace shell {

namespace {

using support::Result;

// The message goes through "%s", so a percent sign in it is written as it stands.
void write_fatal(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace

Result<framework::Context> build_configuration() {
  // Stays empty unless the lambda reached its emplace; the check below turns an empty one into a
  // failure instead of dereferencing it.
  std::optional<Result<framework::Context>> built;
  // The lambda writes through a reference to `built`, which is read only after this call has
  // returned.
  TRY(run_on_thread_with_stack(configuration_stack_size, [&built] {
    built.emplace(configuration::generated_context(configuration::EmbeddedAssets::compiled()));
  }));
  if (!built) return support::fail("creating the build-time configuration failed");
  // Two layers: the optional says whether the lambda ran, the Result inside says whether
  // generating the context succeeded, and its error text is appended.
  if (!*built) return support::fail("creating the build-time configuration failed: " + built->error());
  return std::move(*built);
}

Result<framework::App> start_application(framework::Context context, StartupOptions options) {
  // An already installed provider stays in use; that is not a failure.
  (void)support::http::install_default_tls_provider();

  framework::Builder builder;
  builder.runtime_options(options.runtime);
  if (options.resource_dir) builder.resource_dir_for_tests(std::move(*options.resource_dir));

  auto editor_transport = editor_protocol::build_editor_transport();
  if (!editor_transport) {
    return support::fail("Could not initialize the local editor transport: " + editor_transport.error());
  }
  // The same transport value goes to the managed RuntimeConnections here and, captured in the
  // lambda below, to every request of the editor scheme.
  TRY(builder.manage(std::make_shared<project_sessions::RuntimeConnections>(*editor_transport)));
  builder.register_scheme(
      editor_protocol::scheme,
      [transport = *editor_transport](const framework::App& app, const framework::Label& webview,
                                      framework::SchemeRequest request, framework::SchemeResponder responder) {
        editor_protocol::accept_editor_request(transport, app, webview, std::move(request), std::move(responder));
      });

  auto cloud_transport = cloud::build_cloud_transport();
  if (!cloud_transport) return support::fail("cloud API transport: " + cloud_transport.error());
  TRY(builder.manage(*cloud_transport));
  TRY(builder.manage(std::make_shared<cloud::SessionSlot>()));
  TRY(builder.manage(std::make_shared<cloud::CloudRuns>()));
  builder.register_scheme(cloud::scheme, [transport = *cloud_transport](
                                             const framework::App& app, const framework::Label& webview,
                                             framework::SchemeRequest request, framework::SchemeResponder responder) {
    cloud::accept_cloud_request(transport, app, webview, std::move(request), std::move(responder));
  });

  builder.setup(prepare_launcher);

  builder.facility(std::make_unique<framework::WindowStateFacility>());
  builder.facility(std::make_unique<framework::dialogs::DialogFacility>());
  builder.facility(std::make_unique<framework::updater::UpdaterFacility>(std::move(options.updater)));

  // update_state_of and update_installing look this state up; without it every update command
  // fails with "the update state is missing".
  TRY(builder.manage(std::make_shared<SharedUpdateState>()));
  // stop_every_session and accept_install find the sessions through this entry; without it an exit
  // only ends the editor transport.
  TRY(builder.manage(std::make_shared<project_sessions::LocalSessionMap>()));
  // These are the stops that wait_for_detached_stops waits for on exit.
  TRY(builder.manage(std::make_shared<project_sessions::DetachedStops>()));

  for (auto& [scheme, handler] : options.extra_schemes) {
    // Checked before registering, so a test scheme can never replace the editor or cloud handling;
    // the first clash ends the start-up with nothing built.
    if (scheme == editor_protocol::scheme || scheme == cloud::scheme) {
      return support::fail("vanto.app could not start: the scheme " + scheme + " is the shell's own");
    }
    builder.register_scheme(scheme, std::move(handler));
  }
  if (options.extra_commands) {
    builder.invoke_handler(
        [extra = std::move(options.extra_commands)](const framework::App& app, framework::Invocation& invocation) {
          // The shell's dispatcher goes first; by the short-circuit of ||, `extra` is asked only
          // when dispatch_command answers false.
          return dispatch_command(app, invocation) || extra(app, invocation);
        });
  } else {
    builder.invoke_handler(dispatch_command);
  }

  // The platform is made from the context before the context is moved into build, since its
  // folders come from it.
  auto platform = options.make_platform(context);
  if (!platform) return support::fail("vanto.app could not start: " + platform.error());
  auto app = builder.build(std::move(context), std::move(*platform));
  if (!app) return support::fail("vanto.app could not start: " + app.error());
  return app;
}

int run_shell(const std::vector<std::string>& arguments, StartupOptions options) {
  auto context = build_configuration();
  if (!context) {
    write_fatal(context.error());
    return fatal_exit_code;
  }
  // Copied out first: `options` is moved into start_application on the next lines and cannot be
  // read after that.
  const auto restart_program = options.restart_program;
  const bool end_process = options.end_process_after_run;
  auto app = start_application(std::move(*context), std::move(options));
  if (!app) {
    write_fatal(app.error());
    return fatal_exit_code;
  }
  // One immediately invoked lambda, so every outcome of the run yields a single code that the
  // end_process step below sees on each path.
  const int code = [&] {
    auto outcome = framework::run(*app, handle_run_event);
    // A fatal message wins over both a requested restart and the loop's exit code.
    if (!outcome.fatal_message.empty()) {
      write_fatal(outcome.fatal_message);
      return fatal_exit_code;
    }
    if (outcome.restart) {
      // The old process ends with 0 even when the new one could not start.
      (void)framework::start_again(arguments, restart_program);
      return 0;
    }
    return outcome.exit_code;
  }();
  // Leaving this scope would join the blocking pool's threads, each after its
  // job; the process ends here, the application still in place and its
  // threads still running, so without static destructors.
  if (end_process) support::process::end_process_now(code);
  return code;
}

}  // namespace shell

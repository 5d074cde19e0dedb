// The stand-in local runtime: a program of the tests that speaks the local
// runtime's contract to the shell, does what the test's behaviour files say,
// and records what it was given. Steered by the folder named in
// VANTO_TEST_RUNTIME_CONTROL (see behaviour.hpp and recorder.hpp); without
// it, it runs with every default and records nothing.

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "arguments.hpp"
#include "behaviour.hpp"
#include "cloud_run.hpp"
#include "ending.hpp"
#include "import_kind_run.hpp"
#include "project_run.hpp"
#include "recorder.hpp"
#include "start_facts.hpp"

int main(int argc, char** argv) {
  using namespace stand_in;
  // A reader that has gone is a failed write here, not the end of the run.
  std::signal(SIGPIPE, SIG_IGN);

  const Arguments arguments(argv + 1, argv + argc);
  const char* control = std::getenv("VANTO_TEST_RUNTIME_CONTROL");
  const std::filesystem::path control_folder = control ? control : "";
  static const Recorder recorder(control_folder, run_key(arguments));

  const auto loaded = load_behaviour(control_folder, run_key(arguments));
  Json start = start_facts(argv[0], arguments);
  start["behaviour_file"] = loaded && !loaded->file.empty() ? Json(loaded->file) : Json(nullptr);
  recorder.record("start", start);
  if (!loaded) refuse(recorder, "bad_control", loaded.error(), exit_bad_control);

  static const Behaviour behaviour = loaded->behaviour;
  start_lifetime_limit(recorder, behaviour.max_lifetime);
  switch (run_mode(arguments)) {
    case RunMode::project:
      run_project(arguments, behaviour, recorder);
    case RunMode::inspection:
      run_inspection(arguments, behaviour, recorder);
    case RunMode::cloud:
      run_cloud(arguments, behaviour, recorder);
    case RunMode::unknown:
      break;
  }
  refuse(recorder, "bad_arguments",
         "neither a project run (--project), an inspection run (--inspect-import) nor a cloud run (--cloud-login, "
         "--cloud-refresh)",
         exit_bad_arguments);
}

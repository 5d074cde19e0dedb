/*
 * Serves an inspection run. After the steered delay, it writes either the steered output or the
 * named file's bytes to standard output, then the steered standard error, and ends the run with
 * the steered exit code.
 */
#include "import_kind_run.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "bytes.hpp"
#include "ending.hpp"

namespace stand_in {

void run_inspection(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder) {
  auto file = parse_inspection_arguments(arguments);
  // refuse never returns, so *file below always holds a path.
  if (!file) refuse(recorder, "bad_arguments", file.error(), exit_bad_arguments);

  const InspectBehaviour& inspect = behaviour.inspect;
  std::this_thread::sleep_for(inspect.delay);
  std::string output;
  if (inspect.stdout_bytes) {
    output = *inspect.stdout_bytes;
  } else {
    std::ifstream in(*file, std::ios::binary);
    if (!in.is_open()) refuse(recorder, "failure", "cannot read " + *file, exit_failed);
    std::stringstream content;
    content << in.rdbuf();
    output = content.str();
  }
  write_all(STDOUT_FILENO, output);
  write_all(STDERR_FILENO, inspect.stderr_bytes);
  end_run(recorder, inspect.exit_code, "inspect");
}

}  // namespace stand_in

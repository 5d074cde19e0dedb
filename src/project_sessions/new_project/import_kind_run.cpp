/*
 * Starts the runtime once in inspection mode, waits for it to finish, and accepts its answer only
 * on a clean exit whose trimmed output is exactly one of the two kinds.
 */
#include "project_sessions/new_project/import_kind_run.hpp"

#include <string_view>
#include <utility>

#include "support/process/command.hpp"
#include "support/process/run.hpp"
#include "support/text/utf8.hpp"
#include "support/text/whitespace.hpp"

namespace project_sessions {

support::Result<std::string> import_kind_run(const std::filesystem::path& runtime, const std::string& source) {
  support::process::Command command;
  command.program = runtime;
  command.args = {"--inspect-import", source};
  // The runtime needs no input, and must not sit waiting for input the shell
  // would never send.
  command.stdin_mode = support::process::Stdio::null;
  TRY_ASSIGN(const support::process::Output output,
             support::process::run_to_completion(std::move(command), {},
                                                 {.stdout_bytes = inspection_output_limit, .stderr_bytes = 0}));

  // A cut output is refused even when its kept bytes, once trimmed, would spell a kind.
  if (output.status != 0 || output.stdout_cut) return support::fail(unreadable_font_text);
  const std::string text = support::text::decode_lossy(output.stdout_bytes);
  // The trimmed view points into text, so text must stay alive until the kind is copied out on
  // return.
  const std::string_view kind = support::text::trim_whitespace(text);
  if (kind != "single" && kind != "family") return support::fail(unreadable_font_text);
  return std::string(kind);
}

}  // namespace project_sessions

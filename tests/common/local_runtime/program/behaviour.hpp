#pragma once

// What a test asks of one run, read from the control folder: the file
// <control>/<key>.json, or <control>/default.json when there is none, or no
// file at all (every default). The file holds one JSON object; a key with a
// dot may be written flat ("announce.delay_ms": 50) or nested
// ("announce": {"delay_ms": 50}). An unknown key or a value of the wrong kind
// is refused, so a test's typo does not pass for a steered run.
//
//   announce.delay_ms            wait this long before the first line
//   announce.hold_until          then wait until this file exists (a test
//                                lets the first line go when it is ready)
//   announce.line                the first line instead of
//                                "Vanto local prototype: {url}" ({url} is the
//                                real address, {port} its port; a line feed is
//                                added, so a line ending in "\r" ends in
//                                "\r\n")
//   announce.hex                 these raw bytes instead, exactly (no line
//                                feed added)
//   announce.exit_without_output exit at once with this code, writing nothing
//   flood_lines                  after the first line, this many more lines
//   stderr_text, stderr_bytes    after the first line, this text and then
//                                these bytes (hexadecimal) on standard error
//   sources                      any JSON value, written as sources.json
//                                beside the family file before announcing
//   sources_text                 or this raw text instead (broken files)
//   create                       true: make what the arguments ask for (the
//                                new UFO folder; or the family folder with the
//                                Designspace and the master folders that
//                                `sources` names); nothing for --open-existing
//   on_stdin_eof                 "exit" (default), {"exit_after_ms": N} or
//                                "ignore" (keep running)
//   crash_after_ms               exit with code 3 this long after announcing
//   download                     {token: {status, body or body_hex, headers}}:
//                                what GET /api/download/<token> answers
//                                (status 200, no body and no headers unless
//                                given; headers an object of name: value);
//                                tokens not named get 404 with a JSON body
//   inspect                      inspection runs: {stdout, stderr, exit_code,
//                                delay_ms}; stdout defaults to the font file's
//                                own bytes, the rest to nothing, 0 and 0
//   turns                        cloud runs: the queue of turns successive
//                                runs take in order, the last one repeating;
//                                each {stdout, stdout_hex, stderr, stderr_hex,
//                                exit_code, signal, delay_ms, hold_until,
//                                keep_pipes_ms, browser_ms}: what goes to
//                                standard output and error (text and then
//                                bytes), the exit code or the signal that ends
//                                the run instead (one whose default action
//                                ends a process without a core dump: 1, 2, 9,
//                                10, 12, 13, 14, 15), a child left behind that
//                                holds both output streams open for so long,
//                                a child left behind for so long in the run's
//                                process group with its standard streams on
//                                /dev/null (as a browser the sign-in opened;
//                                both children started first), a wait, then a
//                                wait until that file exists
//   max_lifetime_ms              end by itself after this (default 900000)
//   exit_on_request              a path (a regular expression the whole path
//                                matches): a GET or POST to it is recorded,
//                                then the run ends with code 3 unanswered (a
//                                runtime that died in the middle of an
//                                exchange)
//   home_page                    the HTML GET / answers in place of the small
//                                page (an editor page of the test's own: the
//                                real runtime serves the editor there)
//   home_status                  the status GET / answers with (200 by
//                                default): a runtime that serves no editor
//   duplicate                    POST api/duplicate: {status, body, create_copy,
//                                delay_ms, hold_until}; by default 200 with the
//                                body {} and the copy made; body is raw text (may
//                                be empty or not JSON); the copy is made only for
//                                a 2xx status; hold_until: answer once this file
//                                exists

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recorder.hpp"

namespace stand_in {

using Milliseconds = std::chrono::milliseconds;

struct AnnounceBehaviour {
  Milliseconds delay{0};
  std::optional<std::filesystem::path> hold_until;
  std::optional<std::string> line;
  std::optional<std::string> bytes;  // from announce.hex
  std::optional<int> exit_without_output;
};

struct StdinEofBehaviour {
  enum class Action { exit, exit_after, ignore };
  Action action = Action::exit;
  Milliseconds after{0};
};

struct InspectBehaviour {
  std::optional<std::string> stdout_bytes;  // none: the font file's own bytes
  std::string stderr_bytes;
  int exit_code = 0;
  Milliseconds delay{0};
};

struct DownloadAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct CloudTurn {
  std::string stdout_bytes;
  std::string stderr_bytes;
  int exit_code = 0;
  Milliseconds delay{0};
  std::optional<std::filesystem::path> hold_until;
  std::optional<Milliseconds> keep_pipes;
  std::optional<Milliseconds> browser;
  std::optional<int> signal;  // ends the run in place of exit_code
};

struct DuplicateBehaviour {
  int status = 200;
  std::string body = "{}";
  bool create_copy = true;
  Milliseconds delay{0};
  std::optional<std::filesystem::path> hold_until;
};

struct Behaviour {
  AnnounceBehaviour announce;
  long long flood_lines = 0;
  std::string stderr_bytes;                 // stderr_text followed by stderr_bytes
  std::optional<std::string> sources_text;  // what sources.json receives, if anything
  Json sources;                             // the `sources` value, null when not given
  bool create = false;
  StdinEofBehaviour on_stdin_eof;
  std::optional<Milliseconds> crash_after;
  InspectBehaviour inspect;
  std::map<std::string, DownloadAnswer> downloads;  // by token
  std::vector<CloudTurn> turns;
  // Past the longest limit CTest gives a test (900 s), so that a run ends
  // early only when told to: a minute is less than an e2e test takes under
  // load, and a run that ended under a relay gave its page a 502 with no
  // body. A run whose parent has gone sees its input end and exits; the
  // limit only ends one whose parent hangs.
  Milliseconds max_lifetime{900000};
  DuplicateBehaviour duplicate;
  std::optional<std::string> exit_on_request;
  std::optional<std::string> home_page;
  int home_status = 200;
};

struct LoadedBehaviour {
  Behaviour behaviour;
  std::string file;  // the file's name in the control folder; empty when none was read
};

// An error text names the file and what is wrong with it.
std::expected<LoadedBehaviour, std::string> load_behaviour(const std::filesystem::path& control_folder,
                                                           const std::string& key);

}  // namespace stand_in

// save_helper: makes one kind of save the way the shell makes it (the same
// functions, on the headless platform), for tests that kill it, cap its file
// size or fill its disk. It prepares its process with the program's own
// app::prepare_process, so a write past the limit is an error, not SIGXFSZ.
//
//   save_helper <draft|export|window-state> <home> repeat
//       saves new content over and over until it is killed, and writes
//       "saving" on a line once the first few saves are done
//   save_helper <draft|export|window-state> <home> once [--file-size-limit N] [--full-disk]
//       saves once and writes one JSON line: {"answer": ...}, and with
//       --full-disk also "target" (its content, or null) and "entries" (the
//       names in the saved folder), since only this process sees that disk;
//       {"skip": why} when the kernel will not give it a disk of its own
//
// The window state is saved into <home>/<identifier> (XDG_CONFIG_HOME is set
// to <home>), and so are drafts and exports.

#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/process_setup.hpp"
#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "framework/dialogs/dialog_options.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "project_sessions/saving/draft_save_blocking.hpp"
#include "project_sessions/saving/export_save_blocking.hpp"
#include "saved_files.hpp"
#include "small_disk.hpp"
#include "support/json.hpp"

namespace {

namespace fs = std::filesystem;
using saving_test::SaveKind;

// The draft's project lies elsewhere, so the folder test lets it through.
const fs::path draft_project = "/nonexistent/Book.ufo";

int usage() {
  std::cerr << "usage: save_helper <draft|export|window-state> <home> repeat|once "
               "[--file-size-limit N] [--full-disk]\n";
  return 2;
}

void print_json(const support::Json& line) { std::cout << support::dump_json(line) << std::endl; }

std::string outcome(const support::Result<bool>& result) {
  if (!result) return "error: " + result.error();
  return *result ? "true" : "false";
}

class Saver {
 public:
  Saver(SaveKind kind, fs::path home) : kind_(kind), home_(std::move(home)) {}

  support::Status start() {
    framework::Builder builder;
    if (kind_ == SaveKind::window_state) builder.facility(std::make_unique<framework::WindowStateFacility>());
    return harness_.start(std::move(builder), test_support::minimal_context({"main"}));
  }

  // One save of `body`; the answer as a page would read it.
  std::string save(const std::string& body) {
    const fs::path target = saving_test::saved_file(kind_, home_);
    harness_.platform().script_file_dialog(
        framework::dialogs::FileDialogKind::save_file,
        std::optional<framework::dialogs::FilePath>(framework::dialogs::FilePath{target}));
    if (kind_ == SaveKind::draft)
      return outcome(project_sessions::draft_save_blocking(harness_.app(), draft_project, body));
    return outcome(project_sessions::export_save_blocking(harness_.app(), "otf", "Book", body));
  }

  // The facility's save at exit, as often as asked, with "main" moved each
  // time so that every save writes new content.
  void save_window_states(std::size_t version) {
    framework::App app = harness_.app();
    (void)harness_.platform().resize("main", 400.0 + static_cast<double>(version % 1000), 300.0);
    (void)app.run_on_ui([app]() mutable {
      for (framework::Facility* facility : app.facilities()) {
        if (auto* window_state = dynamic_cast<framework::WindowStateFacility*>(facility)) {
          framework::RunEvent exit = framework::RunEvent::exit();
          window_state->on_event(app, exit);
        }
      }
    });
  }

  // The run's end, at which the facility saves.
  std::string finish() {
    auto outcome = harness_.finish();
    if (!outcome) return "error: " + outcome.error();
    return "exited " + std::to_string(outcome->exit_code);
  }

 private:
  SaveKind kind_;
  fs::path home_;
  test_support::HeadlessApp harness_;
};

// Says "saving" once a few saves are done: the first ones also grow the
// heap and fault its pages in, which later ones reuse, so that from then on
// a kill meets the loop in its stride, where the file work is most of the
// time.
[[noreturn]] void repeat_saves(Saver& saver, SaveKind kind) {
  constexpr std::size_t saves_before_saying = 3;
  std::vector<std::string> bodies;
  if (kind != SaveKind::window_state) {
    for (std::size_t version = 1; version <= 2; ++version) {
      bodies.push_back(saving_test::body_version(version, saving_test::repeated_body_size));
    }
  }
  for (std::size_t version = 1;; ++version) {
    if (kind == SaveKind::window_state) {
      saver.save_window_states(version);
    } else {
      (void)saver.save(bodies[(version - 1) % bodies.size()]);
    }
    if (version == saves_before_saying) std::cout << "saving" << std::endl;
  }
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The old file on the small disk, which is then filled up.
support::Status prepare_full_disk(SaveKind kind, const fs::path& home) {
  TRY(saving_test::mount_small_disk(home));
  fs::create_directory(saving_test::saved_folder(home));
  std::ofstream(saving_test::saved_file(kind, home), std::ios::binary) << saving_test::old_content(kind);
  return saving_test::fill_disk(home);
}

support::Json saved_folder_report(SaveKind kind, const fs::path& home) {
  support::Json entries = support::Json::array();
  for (const auto& entry : fs::directory_iterator(saving_test::saved_folder(home))) {
    entries.push_back(entry.path().filename().string());
  }
  const fs::path target = saving_test::saved_file(kind, home);
  support::Json content = fs::exists(target) ? support::Json(read_whole(target)) : support::Json(nullptr);
  return {{"target", std::move(content)}, {"entries", std::move(entries)}};
}

}  // namespace

int main(int argc, char** argv) {
  app::prepare_process();

  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) return usage();
  const auto kind = saving_test::kind_named(args[0]);
  if (!kind) return usage();
  const fs::path home = args[1];
  const bool repeat = args[2] == "repeat";
  if (!repeat && args[2] != "once") return usage();
  std::optional<rlim_t> file_size_limit;
  bool full_disk = false;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--full-disk") {
      full_disk = true;
    } else if (args[i] == "--file-size-limit" && i + 1 < args.size()) {
      file_size_limit = std::stoull(args[++i]);
    } else {
      return usage();
    }
  }
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  // Before the application starts its threads.
  if (full_disk) {
    if (auto prepared = prepare_full_disk(*kind, home); !prepared) {
      print_json({{"skip", prepared.error()}});
      return 0;
    }
  }
  if (file_size_limit) {
    const rlimit limit{*file_size_limit, *file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      std::perror("setrlimit");
      return 3;
    }
  }

  Saver saver(*kind, home);
  if (auto started = saver.start(); !started) {
    std::cerr << "the application did not start: " << started.error() << '\n';
    return 3;
  }
  if (repeat) repeat_saves(saver, *kind);

  support::Json report = {{"answer", *kind == SaveKind::window_state
                                         ? saver.finish()
                                         : saver.save(saving_test::body_version(1, saving_test::single_body_size))}};
  if (full_disk) report.update(saved_folder_report(*kind, home));
  print_json(report);
  return 0;
}

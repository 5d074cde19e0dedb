/*
 * Maps each save kind to its name and its file under a home, and makes and checks the contents the
 * helper writes: a body of one repeated letter chosen by a version, and a window-state document
 * built and read by the facility's own JSON functions. The checks accept only a content the
 * facility or the helper writes whole, so a cut-off file, one mixing two versions or the old
 * content fails them.
 */
#include "saved_files.hpp"

#include <map>

#include "common/headless/minimal_context.hpp"
#include "framework/window_state/window_state_facility.hpp"

namespace saving_test {

namespace {

// Indexed by the enum's value in kind_name, so the order must follow SaveKind's enumerators.
constexpr std::string_view kind_names[] = {"draft", "export", "window-state"};

std::map<framework::Label, framework::WindowGeometry> window_states(std::size_t other_windows,
                                                                    std::uint32_t main_width) {
  std::map<framework::Label, framework::WindowGeometry> states;
  // Only main_width changes between documents; the other windows are fixed, so two documents with
  // the same count differ only in "main".
  states["main"] = framework::WindowGeometry{10, 20, main_width, 600, false};
  for (std::size_t i = 0; i < other_windows; ++i) {
    const auto n = static_cast<std::int32_t>(i);
    states["window-" + std::to_string(i)] =
        framework::WindowGeometry{n, -n, 1000 + static_cast<std::uint32_t>(i), 700, i % 2 == 0};
  }
  return states;
}

}  // namespace

std::string_view kind_name(SaveKind kind) { return kind_names[static_cast<std::size_t>(kind)]; }

// Any unknown name gives nullopt, which the helper's main answers with its usage.
std::optional<SaveKind> kind_named(std::string_view name) {
  for (const SaveKind kind : save_kinds) {
    if (kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

std::filesystem::path saved_folder(const std::filesystem::path& home) { return home / test_support::test_identifier; }

std::filesystem::path saved_file(SaveKind kind, const std::filesystem::path& home) {
  switch (kind) {
    case SaveKind::draft:
      return saved_folder(home) / "Book.vanto-draft.json";
    case SaveKind::export_font:
      return saved_folder(home) / "Book.otf";
    case SaveKind::window_state:
      break;
  }
  // The window-state case breaks out of the switch to reach this return.
  return saved_folder(home) / framework::window_state_file_name;
}

std::string body_version(std::size_t version, std::size_t size) {
  // Version 0 alone is "a", so that no later version reads as the first.
  const std::size_t letter = version == 0 ? 0 : 1 + (version - 1) % 25;
  return std::string(size, static_cast<char>('a' + letter));
}

bool is_whole_body(std::string_view bytes, std::size_t size) {
  // The size test comes first, so front() is read only with exactly `size` bytes; the letter range
  // rejects the old content's '=' bytes.
  return bytes.size() == size && bytes.find_first_not_of(bytes.front()) == std::string_view::npos &&
         bytes.front() >= 'a' && bytes.front() <= 'z';
}

std::string window_states_document(std::size_t other_windows, std::uint32_t main_width) {
  return framework::window_states_to_json(window_states(other_windows, main_width));
}

bool is_whole_window_states(const std::string& text, std::size_t other_windows) {
  const auto states = framework::window_states_from_json(text);
  // The window count rejects the old document (200 others against 800), and the re-serialized
  // comparison rejects any text that parses to the right windows but is not byte for byte what the
  // writer makes.
  return states.size() == other_windows + 1 && states.contains("main") &&
         framework::window_states_to_json(states) == text;
}

std::string old_content(SaveKind kind) {
  // The old window state puts "main" where no live window is, so that a
  // save that went through would change the file.
  if (kind == SaveKind::window_state) return window_states_document(old_other_windows, 1);
  return std::string(old_body_size, '=');
}

}  // namespace saving_test

/*
 * Helpers shared by the family tests, built on ProjectShell and its headless platform.
 * open_project_in yields a SessionView, and that view's workspace is where family_file_of,
 * family_text_of and write_family_file find the family file. The other helpers script the next
 * save dialog, put a Designspace on disk, and read back window titles and evaluated scripts so
 * tests compare plain strings.
 */
#include "family_shell.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace project_sessions_test {

namespace fs = std::filesystem;
using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FilePath;

SessionView open_project_in(ProjectShell& shell, const framework::Label& window, const fs::path& project) {
  const std::string answer = shell.open(window, project);
  // Only the answer "null" counts as opened; any other answer becomes the exception's text, so the
  // test's failure shows why.
  if (answer != "null") throw std::runtime_error("could not open " + project.string() + ": " + answer);
  return shell.session_in(window).value();
}

fs::path family_file_of(const SessionView& session) { return session.workspace / "family"; }

std::string family_text_of(const SessionView& session) {
  std::ifstream in(family_file_of(session), std::ios::binary);
  // A missing or unreadable file reads as "absent". Bytes are read in binary, so line breaks come
  // back unchanged.
  if (!in) return "absent";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_family_file(const SessionView& session, const std::string& bytes) {
  // trunc replaces earlier contents. A default std::ofstream does not throw, so a write that fails
  // goes unreported.
  std::ofstream(family_file_of(session), std::ios::binary | std::ios::trunc) << bytes;
}

void answer_save_dialog(ProjectShell& shell, const fs::path& chosen) {
  shell.platform().script_file_dialog(FileDialogKind::save_file, FileAnswer(FilePath{chosen}));
}

void cancel_save_dialog(ProjectShell& shell) {
  shell.platform().script_file_dialog(FileDialogKind::save_file, FileAnswer(std::nullopt));
}

fs::path make_saved_family(const fs::path& folder) {
  fs::create_directories(folder);
  // Folder "/p/Fam" gives "/p/Fam/Fam.designspace". With a trailing separator, filename() is empty
  // and the result is "/p/Fam/.designspace".
  const fs::path designspace = folder / (folder.filename().string() + ".designspace");
  std::ofstream(designspace) << "<designspace/>\n";
  return designspace;
}

std::string window_title(ProjectShell& shell, const framework::Label& window) {
  auto record = shell.platform().window(window);
  // A missing window yields "no window: " plus the platform's error, so a mismatch shows the
  // cause.
  return record ? record->title : "no window: " + record.error();
}

std::vector<std::string> scripts_in(ProjectShell& shell, const framework::Label& webview) {
  // An unknown web view gives the one-element list {"no such web view"}, which differs from a page
  // that ran no scripts.
  return shell.platform().evaluated_scripts(webview).value_or(std::vector<std::string>{"no such web view"});
}

void add_page(ProjectShell& shell, const framework::Label& window, const framework::Label& label) {
  framework::WebviewConfig page;
  page.label = label;
  page.url = "app://localhost/index.html";
  auto added = shell.app().window(window)->add_child(std::move(page), {0, 0}, {100, 100});
  if (!added) throw std::runtime_error("could not add " + label + ": " + added.error());
}

std::string created_script(const fs::path& designspace) {
  // The path goes between the quotes unescaped. A backslash, a quote or a control character would
  // be escaped by family_created_script, so this matches only when none is present.
  return "window.dispatchEvent(new CustomEvent('family-created',{detail:\"" + designspace.string() + "\"}))";
}

}  // namespace project_sessions_test

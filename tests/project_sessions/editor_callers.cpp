/*
 * Helpers for tests of editor commands. They open a project in a window, add stray child pages to
 * a window, and list the callers a command must refuse.
 */
#include "editor_callers.hpp"

#include <stdexcept>

namespace project_sessions_test {

SessionView open_project_in(ProjectShell& shell, const framework::Label& window, const std::string& name) {
  const std::string answer = shell.open(window, shell.make_ufo(name));
  if (answer != "null") throw std::runtime_error("could not open " + name + ": " + answer);
  return shell.session_in(window).value();
}

void add_page(ProjectShell& shell, const framework::Label& window, const framework::Label& label) {
  framework::WebviewConfig page;
  page.label = label;
  page.url = "app://localhost/index.html";
  auto added = shell.app().window(window)->add_child(std::move(page), {0, 0}, {100, 100});
  // The result of add_child carries an error text, which is thrown to fail the calling test.
  if (!added) throw std::runtime_error(added.error());
}

std::vector<framework::Label> refused_callers(ProjectShell& shell, const framework::Label& window,
                                              const framework::Label& window_without_project) {
  add_page(shell, window, "editor-900");
  add_page(shell, window_without_project, "cloud-abc");
  // The list holds the window's launcher, the cloud page, the stray editor-named page and the
  // other launcher. The project's own editor is not in it.
  return {window, "cloud-abc", "editor-900", window_without_project};
}

}  // namespace project_sessions_test

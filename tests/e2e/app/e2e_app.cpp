// vanto_e2e_app: the program as the e2e tests drive it. The same start-up
// on the GTK platform as vanto_local_desktop, plus test-only commands, the
// "e2e-scheme" scheme, a page-load report and a control channel on standard
// input. Standard output carries "READY" once the launcher page has loaded,
// then one JSON document a line.
//
// Arguments: --menu   show the test menu bar (test_menu.hpp)

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include "app/gtk_start.hpp"
#include "app/placeholder_context.hpp"
#include "control_channel.hpp"
#include "framework/dialogs/dialog_facility.hpp"
#include "framework/window_state/window_state_facility.hpp"
#include "ready_gate.hpp"
#include "test_commands.hpp"
#include "test_menu.hpp"
#include "test_scheme.hpp"

namespace {

// Every page reports when it has loaded, so tests (and READY) can wait for it.
constexpr const char* load_report_script = R"js(
window.addEventListener('load', () => {
  window.__vantoIpc.invoke('e2e_report', { event: 'loaded', url: location.href, title: document.title })
    .catch(() => {});
});
)js";

// A 4x4 PNG, so windows get an icon from bytes as the real program's do.
constexpr char icon_png[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06"
    "\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xd0\xca\xdf\xf0\x1f\x19\x33\x90"
    "\x2e\x00\x00\xc3\x80\x24\x81\x8e\xb3\x86\xfe\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

framework::Context e2e_context() {
  framework::Context context = app::placeholder_context();
  context.default_window_icon_png = std::string(icon_png, sizeof icon_png - 1);
  context.global_scripts.push_back(load_report_script);
  framework::AccessEntry any_local_page{.context = {framework::AccessContext::Kind::local, {}},
                                        .window_patterns = {},
                                        .webview_patterns = {"*"}};
  for (const char* command : {"plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save"}) {
    context.access_list.allowed[command] = {any_local_page};
  }
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  bool with_menu = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--menu") == 0) with_menu = true;
  }

  e2e_app::ReadyGate ready;
  e2e_app::ControlChannel control;
  framework::Builder builder;
  builder.facility(std::make_unique<framework::WindowStateFacility>());
  builder.facility(std::make_unique<framework::dialogs::DialogFacility>());
  builder.invoke_handler(e2e_app::test_commands(ready));
  builder.register_scheme(e2e_app::test_scheme_name, e2e_app::test_scheme());
  builder.setup([&control, with_menu](const framework::App& app) -> framework::Status {
    std::shared_ptr<framework::menu::BarModel> menu;
    if (with_menu) {
      TRY_ASSIGN(menu, e2e_app::install_test_menu(app));
    }
    control.attach(app, menu);
    return support::ok();
  });
  control.start_reading();

  const framework::RunOutcome outcome =
      app::run_on_gtk(std::move(builder), e2e_context(), [&ready](const framework::App&, framework::RunEvent& event) {
        if (event.kind() == framework::RunEvent::Kind::ready) ready.loop_ready();
      });
  control.detach();
  if (!outcome.fatal_message.empty()) std::cerr << outcome.fatal_message << '\n';
  return outcome.exit_code;
}

#pragma once

// Application commands only the e2e program has:
//   e2e_report  prints {"report": <args>, "webview": <label>}; answers null
//   e2e_echo    answers its arguments; raw bytes as {"bytes": <count>, "hex": <hex>}
//   e2e_fail    rejects with its arguments as the error value
//   e2e_later   answers {"later": <args>} from a blocking-pool thread, later
//   e2e_message shows a native message box {title, message, buttons, parent}
//               modal to the window of `parent` (the calling web view unless
//               named); answers the pressed button's text, or null when it
//               is dismissed
// They are application commands: local pages reach them without a grant.

#include "framework/builder.hpp"

namespace e2e_app {

class ReadyGate;

framework::CommandHandler test_commands(ReadyGate& ready);

}  // namespace e2e_app

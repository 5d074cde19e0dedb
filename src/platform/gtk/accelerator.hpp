#pragma once

// Menu accelerators as the application writes them ("CmdOrCtrl+Shift+E")
// in GTK's accelerator syntax ("<Control><Shift>e").

#include <optional>
#include <string>

namespace platform::gtk {

// Modifiers, any case: CmdOrCtrl / CommandOrControl / Ctrl / Control
// (Control: Linux has no Command key), Alt / Option, Shift, Super / Cmd /
// Command / Meta. Then exactly one key: a letter, a digit, F1-F24, a named
// key (Delete, Backspace, Tab, Enter, Escape, Space, Up, Down, Left, Right,
// Home, End, PageUp, PageDown, Insert, Plus) or one of = - [ ] / \ , . ; ' `.
// None when the text is not such an accelerator (e.g. "@C"): the item is then
// shown without a key binding.
std::optional<std::string> gtk_accelerator(const std::string& text);

}  // namespace platform::gtk

/*
 * Tests gtk_accelerator, which turns shortcut text such as CmdOrCtrl+Shift+E into a GTK
 * accelerator string, or nullopt when the text is not a usable shortcut. The first table covers
 * modifier aliases, letters turned to lower case, named and punctuation keys and function keys up
 * to F24; the second lists inputs that must give none.
 */
#include "platform/gtk/accelerator.hpp"

#include <gmock/gmock.h>

namespace platform::gtk {
namespace {

TEST(GtkAcceleratorTest, TranslatesModifiersAndKeys) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Modifiers become angle-bracket tags and a repeated one appears once (Ctrl+Ctrl+K), while a '+'
  // right after a separator is the key itself (Ctrl++ gives plus).
  const Case cases[] = {
      {"CmdOrCtrl+Shift+E", "<Control><Shift>e"},
      {"commandorcontrol+o", "<Control>o"},
      {"Ctrl+Alt+Delete", "<Control><Alt>Delete"},
      {"Alt+G", "<Alt>g"},
      {"Super+Space", "<Super>space"},
      {"F5", "F5"},
      {"Shift+F24", "<Shift>F24"},
      {"CmdOrCtrl+=", "<Control>equal"},
      {"CmdOrCtrl+-", "<Control>minus"},
      {"CmdOrCtrl+[", "<Control>bracketleft"},
      {"CmdOrCtrl+]", "<Control>bracketright"},
      {"CmdOrCtrl+/", "<Control>slash"},
      {"CmdOrCtrl+\\", "<Control>backslash"},
      {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl+.", "<Control>period"},
      {"CmdOrCtrl+;", "<Control>semicolon"},
      {"CmdOrCtrl+'", "<Control>apostrophe"},
      {"CmdOrCtrl+Backspace", "<Control>BackSpace"},
      {"Enter", "Return"},
      {"Escape", "Escape"},
      {"Tab", "Tab"},
      {"Ctrl+Up", "<Control>Up"},
      {"Ctrl+PageDown", "<Control>Page_Down"},
      {"CmdOrCtrl+1", "<Control>1"},
      {"Ctrl++", "<Control>plus"},
      {"Ctrl+Ctrl+K", "<Control>k"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(gtk_accelerator(test.text), std::optional<std::string>(test.expected)) << test.text;
  }
}

TEST(GtkAcceleratorTest, TextThatIsNoAcceleratorGivesNone) {
  // Refused are an empty or key-less text, an unknown modifier, a multi-letter key that is no
  // named key, function numbers outside 1 to 24 or with a leading zero, a lone modifier, a
  // non-ASCII key and two keys after the modifiers.
  for (const char* text :
       {"@C", "", "Ctrl+", "Ctrl+Hyper+K", "Ctrl+EE", "F0", "F25", "F05", "Shift", "Ctrl+é", "Ctrl+K+L"}) {
    EXPECT_EQ(gtk_accelerator(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace platform::gtk

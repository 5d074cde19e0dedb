#pragma once

#include <string>

namespace project_menu_test {

// The whole list as the Help menu shows it.
inline const std::string expected_shortcut_list =
    "File\n"
    "Ctrl+N New Window   Ctrl+O Open Project\u2026   Ctrl+Shift+E Export Font\u2026   Ctrl+W Close Project\n"
    "\n"
    "Edit\n"
    "Ctrl+Z Undo   Ctrl+Shift+Z Redo   Ctrl+X Cut   Ctrl+C Copy   Ctrl+A Select All   Ctrl+D Duplicate   "
    "Ctrl+Shift+C Copy as Image\n"
    "\n"
    "View\n"
    "Ctrl+= Zoom In   Ctrl+- Zoom Out   Ctrl+0 Actual Size   Shift+M Show Metrics   Shift+C Show Notes   "
    "Shift+S Show Glyph Sketches\n"
    "\n"
    "Panels\n"
    "Alt+G Glyphs   Alt+L Layers   Alt+N Notes   Alt+P Properties   Alt+K Kerning   Alt+F Font Settings   "
    "Alt+S App Settings\n"
    "\n"
    "Glyph\n"
    "Alt+Shift+G Add Glyphs\u2026   Alt+Shift+C Add Component\u2026   Ctrl+Shift+D Decompose Component\n"
    "\n"
    "Path\n"
    "C Join Endpoints   Shift+J Merge Points   Shift+B Break Segment   X Reverse Path Direction   "
    "Ctrl+Alt+O Simplify Path   Ctrl+Alt+U Union Paths   Ctrl+Alt+S Subtract Paths   Ctrl+Alt+I Intersect Paths   "
    "Ctrl+Alt+E Exclude Paths   Shift+H Flip Horizontal   Shift+V Flip Vertical   "
    "Shift+R Rotate 90\u00B0 Clockwise   Alt+Shift+R Rotate 90\u00B0 Counterclockwise\n"
    "\n"
    "Tools\n"
    "V Move   P Pen   B Brush   S Sketch   T Text   H Hand   R Rectangle   L Ellipse   K Knife   U Measure   N Note";

}  // namespace project_menu_test

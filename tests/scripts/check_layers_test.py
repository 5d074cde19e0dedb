"""scripts/check_layers on small made-up trees: which includes and which
tables it refuses, and that it names the file, the line and the edge."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layers"

TABLE = """# Architecture

Some text, and a table elsewhere that is not the one read:

| Folder | May include |
| --- | --- |
| `support` | `shell` |

### Folder includes

| Folder | May include |
| --- | --- |
| `shell` | `menu`, `support` |
| `menu` | `support` |
| `support` | |

### Room includes

#### `support`

| Room | May include |
| --- | --- |
| `z` | `x`, `support` |
| `x` | `support` |
| `support` | |

## Next section
"""

# Every tree holds these, so that the includes of a case reach a file, as they do in the checkout.
HEADERS = ("shell/a.hpp", "menu/m.hpp", "support/r.hpp", "support/x/y.hpp", "support/z/w.hpp")
CMAKE = "target_include_directories(vanto PUBLIC ${PROJECT_SOURCE_DIR}/src)\n"


class CheckLayers(unittest.TestCase):
    def tree(self, files, table=TABLE):
        root = Path(self.enterContext(tempfile.TemporaryDirectory()))
        (root / "docs").mkdir()
        (root / "docs" / "architecture.md").write_text(table, encoding="utf-8")
        (root / "src").mkdir()
        (root / "src" / "CMakeLists.txt").write_text(CMAKE, encoding="utf-8")
        for name in HEADERS:
            (root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
            (root / "src" / name).write_text("#pragma once\n", encoding="utf-8")
        for name, text in files.items():
            (root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
            (root / "src" / name).write_text(text, encoding="utf-8")
        return root

    def run_check(self, root):
        done = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stderr

    def test_includes_that_point_down_or_stay_home_pass(self):
        root = self.tree({
            "shell/a.cpp": '#include "shell/a.hpp"\n#include "menu/m.hpp"\n#include "support/x/y.hpp"\n#include <vector>\n',
            "menu/m.cpp": '#include "menu/m.hpp"\n  #  include "support/r.hpp"\n#include "gtk/gtk.h"\n',
            "support/r.cpp": '#include "support/r.hpp"\n#include <menu/not_ours.h>\n',
            "support/x/y.cpp": '#include "y.hpp"\n#include "../r.hpp"\n#include <support/r.hpp>\n',
            "support/z/w.cpp": '#include "support/x/y.hpp"\n#include "../x/y.hpp"\n#include "w.hpp"\n',
        })
        self.assertEqual(self.run_check(root), (0, ""))

    def test_a_middle_column_saying_what_a_folder_owns_is_not_read_as_includes(self):
        table = TABLE.replace("| Folder | May include |\n| --- | --- |\n| `shell`",
                              "| Folder | Owns | May include |\n| --- | --- | --- |\n| `shell`", 1)
        table = table.replace("| `shell` | `menu`, `support` |", "| `shell` | the `menu` bar's `shell` | `support` |")
        table = table.replace("| `menu` | `support` |", "| `menu` | menus | `support` |")
        table = table.replace("| `support` | |", "| `support` | results | |")
        root = self.tree({"shell/a.cpp": '#include "support/r.hpp"\n#include "menu/m.hpp"\n'}, table)
        code, errors = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertIn("src/shell/a.cpp:2: shell -> menu", errors)

    def test_each_include_outside_its_row_is_named_with_file_line_and_edge(self):
        cases = [
            ("menu/m.cpp", '#include "menu/m.hpp"\n#include "shell/a.hpp"\n', "src/menu/m.cpp:2: menu -> shell"),
            ("support/x/deep.hpp", '// text\n\n#include "menu/m.hpp"\n', "src/support/x/deep.hpp:3: support -> menu"),
            ("support/r.cpp", '#  include "shell/a.hpp"\n', "src/support/r.cpp:1: support -> shell"),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name):
                code, errors = self.run_check(self.tree({name: text}))
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)
                self.assertEqual(errors.count(" -> "), 1, errors)

    def test_the_table_cannot_allow_an_include_that_points_up(self):
        table = TABLE.replace("| `menu` | `support` |", "| `menu` | `shell`, `support` |")
        code, errors = self.run_check(self.tree({"menu/m.cpp": '#include "shell/a.hpp"\n'}, table))
        self.assertEqual(code, 1)
        self.assertIn("'menu' may include 'shell', which is not below it", errors)

    def test_every_folder_of_src_needs_a_row_and_every_row_a_folder(self):
        root = self.tree({"cloud/c.cpp": '#include "support/r.hpp"\n'})
        (root / "src" / "menu" / "m.cpp").unlink(missing_ok=True)
        code, errors = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertIn("src/cloud has no row", errors)

        table = TABLE.replace("| `support` | |", "| `support` | |\n| `gone` | |")
        code, errors = self.run_check(self.tree({}, table))
        self.assertEqual(code, 1)
        self.assertIn("folder 'gone' is not a folder of src/", errors)

    def test_every_spelling_of_an_include_is_followed_to_its_file(self):
        cases = [
            ("menu/m.cpp", "#include <shell/a.hpp>\n", "src/menu/m.cpp:1: menu -> shell"),
            ("menu/m.cpp", '#include "../shell/a.hpp"\n', "src/menu/m.cpp:1: menu -> shell"),
            ("menu/deep/m.cpp", '\n#include "../../shell/./a.hpp"\n', "src/menu/deep/m.cpp:2: menu -> shell"),
            ("support/r.cpp", '#include "x/y.hpp"\n', "src/support/r.cpp:1: support -> support/x"),
            ("support/x/y.cpp", '#include "support/z/w.hpp"\n', "src/support/x/y.cpp:1: support/x -> support/z"),
            ("support/x/y.cpp", "#include <support/z/w.hpp>\n", "src/support/x/y.cpp:1: support/x -> support/z"),
            ("support/x/y.cpp", '#include "../z/w.hpp"\n', "src/support/x/y.cpp:1: support/x -> support/z"),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, text=text):
                code, errors = self.run_check(self.tree({name: text}))
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)
                self.assertEqual(errors.count(" -> "), 1, errors)

    def test_an_include_is_read_as_the_preprocessor_reads_its_line(self):
        cases = [
            ("after a comment", '/* x */ #include "shell/a.hpp"\n', 1),
            ("after a comment over lines", 'int a;\n/* x\n   y */ #include "shell/a.hpp"\n', 3),
            ("its file on the joined line", '#include \\\n"shell/a.hpp"\n', 1),
            ("its name on the joined line", '# \\\ninclude "shell/a.hpp"\n', 1),
            ("its name cut by the join", '#inc\\\nlude "shell/a.hpp"\n', 1),
            ("a join with spaces after it", 'int a;\n#include \\  \r\n  <shell/a.hpp>\r\n', 2),
            ("after a joined line", '#define A \\\n  1\n#include "shell/a.hpp"\n', 3),
            ("a comment after it", '#include "shell/a.hpp" // the panel\n', 1),
            ("a literal holding a comment before it", 'const char* s = "/*";\n#include "shell/a.hpp"\n', 2),
        ]
        for what, text, line in cases:
            with self.subTest(what=what):
                code, errors = self.run_check(self.tree({"menu/m.cpp": text}))
                self.assertEqual(code, 1)
                self.assertIn(f"src/menu/m.cpp:{line}: menu -> shell", errors)
                self.assertEqual(errors.count(" -> "), 1, errors)

    def test_an_include_the_compiler_never_sees_is_not_one(self):
        cases = [
            ("in a line comment", '// #include "shell/a.hpp"\n'),
            ("in a comment over lines", '/*\n#include "shell/a.hpp"\n*/\n'),
            ("in a line comment joined to the next", '// a \\\n#include "shell/a.hpp"\n'),
            ("in a raw string", 'const char* s = R"x(\n#include "shell/a.hpp"\n)x";\n'),
            ("after code on its line", 'int a; /* x\n */ #include "shell/a.hpp"\n'),
        ]
        for what, text in cases:
            with self.subTest(what=what):
                self.assertEqual(self.run_check(self.tree({"menu/m.cpp": '#include "menu/m.hpp"\n' + text})), (0, ""))

    def test_every_c_and_cpp_source_and_header_is_read(self):
        for suffix in (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".ipp", ".inc"):
            with self.subTest(suffix=suffix):
                code, errors = self.run_check(self.tree({"menu/m" + suffix: '#include "shell/a.hpp"\n'}))
                self.assertEqual(code, 1)
                self.assertIn(f"src/menu/m{suffix}:1: menu -> shell", errors)

    def test_an_include_whose_file_only_the_preprocessor_knows_fails(self):
        cases = [
            ("a macro", '#define PANEL "shell/a.hpp"\n#include PANEL\n', 2),
            ("a macro on a joined line", '#include \\\n  PANEL\n', 1),
            ("a file in single quotes", "#include 'shell/a.hpp'\n", 1),
            ("no file", "#include\n", 1),
            ("a name left open", '#include "shell/a.hpp\n', 1),
        ]
        for what, text, line in cases:
            with self.subTest(what=what):
                code, errors = self.run_check(self.tree({"support/r.cpp": text}))
                self.assertEqual(code, 1)
                self.assertIn(f"src/support/r.cpp:{line}: an include whose file cannot be read without the "
                              "preprocessor", errors)

    def test_a_quoted_include_finds_the_file_beside_it_first_and_an_angled_one_never(self):
        beside = {"menu/shell/a.hpp": "#pragma once\n"}
        code, errors = self.run_check(self.tree({**beside, "menu/m.cpp": '#include "shell/a.hpp"\n'}))
        self.assertEqual((code, errors), (0, ""))
        code, errors = self.run_check(self.tree({**beside, "menu/m.cpp": "#include <shell/a.hpp>\n"}))
        self.assertEqual(code, 1)
        self.assertIn("src/menu/m.cpp:1: menu -> shell", errors)

    def test_a_file_of_the_checkout_outside_src_is_refused(self):
        root = self.tree({"../tests/kit.hpp": "#pragma once\n", "menu/m.cpp": '#include "../../tests/kit.hpp"\n'})
        code, errors = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertIn("src/menu/m.cpp:1: includes tests/kit.hpp, outside src/", errors)

    def test_the_include_directories_are_those_the_cmake_files_name(self):
        files = {
            "shell/CMakeLists.txt": "target_include_directories(shell\n  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/exported)\n",
            "shell/exported/panel.hpp": "#pragma once\n",
            "support/r.cpp": "#include <panel.hpp>\n",
        }
        code, errors = self.run_check(self.tree(files))
        self.assertEqual(code, 1)
        self.assertIn("src/support/r.cpp:1: support -> shell", errors)

        unreadable = {"menu/CMakeLists.txt": "target_include_directories(menu PUBLIC $<BUILD_INTERFACE:${HERE}>)\n"}
        code, errors = self.run_check(self.tree(unreadable))
        self.assertEqual(code, 1)
        self.assertIn("src/menu/CMakeLists.txt:1: the include directory $<BUILD_INTERFACE:${HERE}> cannot be followed",
                      errors)

        root = self.tree({})
        (root / "src" / "CMakeLists.txt").unlink()
        code, errors = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertIn("name no include directory", errors)

    def test_a_room_table_holds_the_rules_of_the_folder_table(self):
        cases = [
            (TABLE.replace("| `x` | `support` |", "| `x` | `z`, `support` |"), {},
             "'x' may include 'z', which is not below it"),
            (TABLE, {"support/q/q.hpp": ""}, "src/support/q has no row"),
            (TABLE.replace("| `support` | |\n\n## Next", "\n## Next"), {}, "the front of src/support has no row"),
            (TABLE.replace("| `x` | `support` |", "| `x` | `support` |\n| `gone` | |"), {},
             "room 'gone' is not a room of src/support"),
            (TABLE.replace("#### `support`", "#### `gone`"), {}, "room tables for 'gone', which is not a folder"),
        ]
        for table, files, expected in cases:
            with self.subTest(expected=expected):
                code, errors = self.run_check(self.tree(files, table))
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)

    def test_an_include_against_the_order_passes_only_while_it_is_listed(self):
        listed = TABLE.replace(
            "| `support` | |\n", "| `support` | |\n\n| File | Includes against the order |\n| --- | --- |\n"
            "| `r.cpp` | `x/y.hpp` |\n")
        root = self.tree({"support/r.cpp": '#include "support/x/y.hpp"\n#include "support/z/w.hpp"\n'}, listed)
        code, errors = self.run_check(root)
        self.assertEqual(code, 1)
        self.assertIn("src/support/r.cpp:2: support -> support/z", errors)
        self.assertEqual(errors.count(" -> "), 1, errors)

        code, errors = self.run_check(self.tree({"support/r.cpp": "// mended\n"}, listed))
        self.assertEqual(code, 1)
        self.assertIn("src/support/r.cpp is listed as including x/y.hpp against the order", errors)

    def test_a_page_without_the_table_fails(self):
        code, errors = self.run_check(self.tree({}, "# Architecture\n"))
        self.assertEqual(code, 1)
        self.assertIn("no heading '### Folder includes'", errors)


if __name__ == "__main__":
    unittest.main()

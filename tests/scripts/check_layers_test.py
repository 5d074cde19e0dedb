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

## Next section
"""


class CheckLayers(unittest.TestCase):
    def tree(self, files, table=TABLE):
        root = Path(self.enterContext(tempfile.TemporaryDirectory()))
        (root / "docs").mkdir()
        (root / "docs" / "architecture.md").write_text(table, encoding="utf-8")
        for folder in ("shell", "menu", "support"):
            (root / "src" / folder).mkdir(parents=True)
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

    def test_a_page_without_the_table_fails(self):
        code, errors = self.run_check(self.tree({}, "# Architecture\n"))
        self.assertEqual(code, 1)
        self.assertIn("no heading '### Folder includes'", errors)


if __name__ == "__main__":
    unittest.main()

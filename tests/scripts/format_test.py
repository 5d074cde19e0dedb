"""scripts/format on a small made-up checkout: which files it lays out and
names, by folder and suffix."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[2]

BADLY_LAID_OUT = "int  f( ){return 1;}\n"
LAID_OUT = "int f() { return 1; }\n"
SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".ipp", ".inc")


class Format(unittest.TestCase):
    def checkout(self, files):
        """A git work tree holding the script, the project's .clang-format and `files`, none of them added."""
        root = Path(self.enterContext(tempfile.TemporaryDirectory()))
        (root / "scripts").mkdir()
        shutil.copy2(CHECKOUT / "scripts" / "format", root / "scripts" / "format")
        shutil.copy2(CHECKOUT / ".clang-format", root / ".clang-format")
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        subprocess.run(["git", "init", "--quiet", str(root)], check=True, timeout=60)
        return root

    def run_format(self, root, *arguments):
        done = subprocess.run([str(root / "scripts" / "format"), *arguments], capture_output=True, text=True,
                              timeout=120)
        return done.returncode, done.stderr

    def test_every_c_and_cpp_source_and_header_is_named_and_laid_out(self):
        names = [f"src/x/badly{suffix}" for suffix in SUFFIXES]
        names += ["tests/badly.h", "bench/badly.cc", "fuzz/badly.inc"]
        root = self.checkout({name: BADLY_LAID_OUT for name in names} | {"src/x/fine.cpp": LAID_OUT})
        code, errors = self.run_format(root, "--check")
        self.assertEqual(code, 1, errors)
        named = {line.strip() for line in errors.splitlines()[1:]}
        self.assertEqual(named, set(names))
        self.assertEqual((root / names[0]).read_text(encoding="utf-8"), BADLY_LAID_OUT, "the check changed a file")

        self.assertEqual(self.run_format(root), (0, ""))
        for name in names:
            with self.subTest(name=name):
                self.assertEqual((root / name).read_text(encoding="utf-8"), LAID_OUT)
        self.assertEqual(self.run_format(root, "--check"), (0, ""))

    def test_files_of_other_kinds_and_folders_are_left_alone(self):
        files = {"src/notes.txt": BADLY_LAID_OUT, "scripts/tool.cpp": BADLY_LAID_OUT, "src/x.cpp.orig": BADLY_LAID_OUT}
        root = self.checkout(files)
        self.assertEqual(self.run_format(root, "--check"), (0, ""))
        self.assertEqual(self.run_format(root), (0, ""))
        for name in files:
            self.assertEqual((root / name).read_text(encoding="utf-8"), BADLY_LAID_OUT)


if __name__ == "__main__":
    unittest.main()

"""scripts/run_built, the end of scripts/run, in a build folder of the test's
own whose programs are small programs of the test that record what they
were given: the program as built when a runtime is installed or named, or
asked for; otherwise the stand-ins laid out in try-out, the stand-in service
started for the program's life and stopped however it ends.

The e2e test TryOutTest runs the same script with the real programs."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
RUN_BUILT = ROOT / "scripts" / "run_built"
STAND_IN_LINE = ("no local runtime installed: using the stand-ins of the tests; "
                 "`scripts/run --no-stand-ins` runs without them\n")
# Generous: a loaded machine is slow, not wrong. Only ever a bound.
PATIENCE = 120

# Each program appends one JSON line per event to $RUN_BUILT_TEST_LOG.
RECORDING = textwrap.dedent("""\
    #!/usr/bin/env python3
    import json, os, pathlib, signal, sys
    def record(event, **fields):
        with open(os.environ["RUN_BUILT_TEST_LOG"], "a") as log:
            log.write(json.dumps(dict(who=WHO, event=event, pid=os.getpid(), **fields)) + "\\n")
    """)

PROGRAM = RECORDING + textwrap.dedent("""\
    WHO = "program"
    here = pathlib.Path(sys.argv[0]).parent
    site = here / "local-runtime/vanto-local/_internal/desktop-site"
    ended = lambda number, frame: (record("signal", signal=number), sys.exit(0))
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, ended)
    record("start", argv=sys.argv, control=os.environ.get("VANTO_TEST_RUNTIME_CONTROL"),
           site=site.read_text() if site.exists() else None)
    if os.environ["RUN_BUILT_TEST_PROGRAM"] == "wait":
        while True:
            signal.pause()
    sys.exit(7)
    """)

SERVICE = RECORDING + textwrap.dedent("""\
    WHO = "service"
    record("start", argv=sys.argv)
    print(4242, flush=True)
    sys.stdin.read()
    record("end")
    """)

CHARSETS = RECORDING + textwrap.dedent("""\
    WHO = "charsets"
    record("start", argv=sys.argv)
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True)
    (folder / "meta.json").write_text("{}")
    """)


def write_program(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(0o755)


def eventually(condition):
    deadline = time.monotonic() + PATIENCE
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class RunBuiltTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.build = pathlib.Path(scratch.name).resolve() / "build"
        self.log = pathlib.Path(scratch.name) / "log.jsonl"
        self.program = self.build / "src/app/vanto_local_desktop"
        self.default_runtime = self.build / "src/app/local-runtime/vanto-local/vanto-local"
        write_program(self.program, PROGRAM)
        write_program(self.build / "tests/common/cloud_service/test_cloud_service", SERVICE)
        write_program(self.build / "tests/common/local_runtime/stand_in_charsets", CHARSETS)
        write_program(self.build / "tests/common/local_runtime/test_local_runtime", "stand-in runtime\n")
        self.environment = {name: value for name, value in os.environ.items()
                            if name not in ("VANTO_LOCAL_RUNTIME", "VANTO_TEST_RUNTIME_CONTROL")}
        self.environment.update(RUN_BUILT_TEST_LOG=str(self.log), RUN_BUILT_TEST_PROGRAM="exit")

    def start(self, *args, environment=None):
        process = subprocess.Popen([str(RUN_BUILT), str(self.build), *args], env=environment or self.environment,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   start_new_session=True)

        log = self.log

        def end_what_is_left():
            for pid in self.running_pids(log):
                os.kill(pid, signal.SIGKILL)
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
        self.addCleanup(end_what_is_left)
        return process

    def run_to_end(self, *args, environment=None):
        process = self.start(*args, environment=environment)
        _, errors = process.communicate(timeout=PATIENCE)
        return process.returncode, errors

    def records(self, who=None, event=None, log=None):
        log = log or self.log
        if not log.exists():
            return []
        lines = [json.loads(line) for line in log.read_text().splitlines()]
        return [line for line in lines
                if (who is None or line["who"] == who) and (event is None or line["event"] == event)]

    # The programs of the test that started and have not ended.
    def running_pids(self, log):
        started = {line["pid"] for line in self.records(event="start", log=log) if line["who"] != "charsets"}
        ended = {line["pid"] for line in self.records(log=log) if line["event"] in ("end", "signal")}
        return [pid for pid in started - ended if pathlib.Path(f"/proc/{pid}").exists()]

    def test_an_installed_or_named_runtime_or_the_flag_runs_the_program_as_built_and_nothing_else(self):
        def installed_file():
            write_program(self.default_runtime, "a real runtime\n")

        def installed_link():
            self.default_runtime.parent.mkdir(parents=True)
            self.default_runtime.symlink_to("/nonexistent/vanto-local")

        cases = [
            ("a runtime at the default place", installed_file, {}, []),
            ("a broken link at the default place", installed_link, {}, []),
            ("VANTO_LOCAL_RUNTIME naming a runtime", None, {"VANTO_LOCAL_RUNTIME": "/opt/vanto-local"}, []),
            ("VANTO_LOCAL_RUNTIME set empty", None, {"VANTO_LOCAL_RUNTIME": ""}, []),
            ("--no-stand-ins", None, {}, ["--no-stand-ins"]),
        ]
        for name, install, variables, flag in cases:
            with self.subTest(name):
                self.setUp()
                if install:
                    install()
                installed = self.default_runtime.lstat() if install else None
                code, errors = self.run_to_end(*flag, "one", "two words",
                                               environment={**self.environment, **variables})
                self.assertEqual(code, 7, errors)
                self.assertEqual(errors, "")
                starts = self.records(event="start")
                self.assertEqual([line["who"] for line in starts], ["program"], "only the program started")
                self.assertEqual(starts[0]["argv"], [str(self.program), "one", "two words"])
                self.assertIsNone(starts[0]["control"])
                self.assertFalse((self.build / "try-out").exists(), "a try-out was laid out")
                if install:
                    after = self.default_runtime.lstat()
                    self.assertEqual((after.st_ino, after.st_mtime_ns, after.st_size),
                                     (installed.st_ino, installed.st_mtime_ns, installed.st_size))
                else:
                    self.assertFalse(os.path.lexists(self.default_runtime))

    def test_without_a_runtime_the_stand_ins_are_laid_out_afresh_and_the_service_lives_as_long_as_the_program(self):
        try_out = self.build / "try-out"
        (try_out / "left-from-before").mkdir(parents=True)
        code, errors = self.run_to_end("one", "two words")
        self.assertEqual(code, 7, errors)
        self.assertEqual(errors, STAND_IN_LINE)

        internal = try_out / "local-runtime/vanto-local/_internal"
        self.assertFalse((try_out / "left-from-before").exists())
        self.assertEqual((try_out / "vanto_local_desktop").stat().st_ino, self.program.stat().st_ino)
        self.assertEqual((try_out / "local-runtime/vanto-local/vanto-local").read_text(), "stand-in runtime\n")
        self.assertEqual((internal / "editor-assets/index.html").read_bytes(),
                         (ROOT / "tests/common/cloud_service/editor-assets/index.html").read_bytes())
        self.assertFalse(os.path.lexists(self.default_runtime), "the default place stays free")

        events = [(line["who"], line["event"]) for line in self.records()]
        self.assertEqual(events, [("charsets", "start"), ("service", "start"), ("program", "start"),
                                  ("service", "end")])
        self.assertEqual(self.records("charsets")[0]["argv"][1:],
                         [str(internal / "charsets"), "Basic_Latin", "Latin_1_Supplement", "Latin_Extended_A"])
        program = self.records("program")[0]
        self.assertEqual(program["argv"], [str(try_out / "vanto_local_desktop"), "one", "two words"])
        self.assertEqual(program["site"], "http://127.0.0.1:4242\n")
        control = pathlib.Path(program["control"])
        self.assertEqual(control, try_out / "stand-in-control")

        # The service accepts what the stand-in runtime's sign-in and refresh print.
        service = self.records("service")[0]["argv"]
        self.assertNotIn("--token", service, "the credential is in the process list")
        tokens = pathlib.Path(service[service.index("--token-file") + 1])
        self.assertEqual(tokens.parent, try_out)
        self.assertEqual(tokens.stat().st_mode & 0o077, 0, "the credential is readable by others")
        self.assertEqual(control.stat().st_mode & 0o077, 0, "the control folder is open to others")
        token = tokens.read_text().removesuffix("\n")
        self.assertRegex(token, r"^[0-9a-f]{64}$")
        for mode in ("cloud-login", "cloud-refresh"):
            self.assertEqual(json.loads((control / f"{mode}.json").read_text()), {"turns": [{"stdout": token + "\n"}]})
        behaviour = json.loads((control / "default.json").read_text())
        self.assertEqual(behaviour["home_page"], (ROOT / "tests/common/local_runtime/pages/editor.html").read_text())
        self.assertEqual(service[service.index("--log") + 1], str(try_out / "cloud-service.log"))
        for project in json.loads(service[service.index("--projects") + 1]):
            self.assertEqual(set(project), {"uid", "name", "access", "files"})

    def test_a_second_try_out_from_the_same_build_leaves_the_first_ones_alone(self):
        waiting = {**self.environment, "RUN_BUILT_TEST_PROGRAM": "wait"}
        first = self.start(environment=waiting)
        self.assertTrue(eventually(lambda: self.records("program", "start")), "the first program never started")
        try_out = self.build / "try-out"
        laid_out = sorted(path.relative_to(try_out) for path in try_out.rglob("*"))
        token = (try_out / "service-tokens").read_text()

        code, errors = self.run_to_end()
        self.assertEqual(code, 1, errors)
        self.assertEqual(errors, f"scripts/run_built: a try-out from {self.build} is already running; close it first\n")
        self.assertEqual(len(self.records("program", "start")), 1)
        self.assertEqual(len(self.records("service", "start")), 1)
        self.assertEqual(sorted(path.relative_to(try_out) for path in try_out.rglob("*")), laid_out)
        self.assertEqual((try_out / "service-tokens").read_text(), token)
        self.assertIsNone(first.poll())

        # Once the first has ended, the next one runs.
        os.kill(first.pid, signal.SIGTERM)
        first.wait(timeout=PATIENCE)
        code, errors = self.run_to_end()
        self.assertEqual(code, 7, errors)
        self.assertEqual(len(self.records("program", "start")), 2)

    def test_however_the_program_ends_the_service_goes_with_it(self):
        cases = [
            ("SIGINT to the script", signal.SIGINT, "script", 0),
            ("SIGTERM to the script", signal.SIGTERM, "script", 0),
            ("SIGHUP to the script", signal.SIGHUP, "script", 0),
            ("SIGKILL to the program", signal.SIGKILL, "program", 128 + signal.SIGKILL),
            ("SIGKILL to the script", signal.SIGKILL, "script", -signal.SIGKILL),
        ]
        for name, number, target, code in cases:
            with self.subTest(name):
                self.setUp()
                process = self.start(environment={**self.environment, "RUN_BUILT_TEST_PROGRAM": "wait"})
                self.assertTrue(eventually(lambda: self.records("program", "start")), "the program never started")
                program = self.records("program", "start")[0]["pid"]
                os.kill(process.pid if target == "script" else program, number)
                # Not to the end of its standard error, which a program left running still holds.
                process.wait(timeout=PATIENCE)
                self.assertEqual(process.returncode, code)
                if number == signal.SIGKILL and target == "script":
                    # Nobody is left to stop it: it ends with its input.
                    self.assertTrue(eventually(lambda: self.records("service", "end")), "the service is still there")
                else:
                    self.assertTrue(self.records("service", "end"), "the script ended before its service")
                if target == "script" and number != signal.SIGKILL:
                    self.assertEqual([line["signal"] for line in self.records("program", "signal")], [number],
                                     "the program was not told")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])

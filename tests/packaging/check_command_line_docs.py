#!/usr/bin/env python3
"""Every command and option `pendulo` accepts is in its man page and its bash, zsh and fish completions.

The commands and options are read from the program's own help (`pendulo --help`, `pendulo VERB --help`),
so a new option fails this check until the man page and the completions name it. bash and fish complete
for real (the scripts are run); zsh is checked for the names and its syntax. The names the completions
take from the store are checked against a store made here.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run(arguments, **kwargs):
    return subprocess.run(arguments, capture_output=True, text=True, env=ARGS.env, **kwargs)


def verbs():
    help_text = run([ARGS.pendulo, "--help"]).stdout
    commands = help_text.split("Commands:", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in commands.splitlines() if line.strip()]


def options_of(verb):
    result = run([ARGS.pendulo, verb, "--help"])
    assert result.returncode == 0, f"pendulo {verb} --help failed: {result.stderr}"
    section = result.stdout.split("Options:", 1)[1]
    section = re.split(r"\n\S|\n\n", section, maxsplit=1)[0]
    options = []
    for line in section.splitlines():
        names = re.match(r"\s+(-[^ ,<]+(?:, -[^ ,<]+)*)", line)
        if names:
            options += [name.strip() for name in names.group(1).split(",")]
    return options


def bash_complete(words):
    """COMPREPLY of the bash completion for a command line whose last word is being completed."""
    script = (
        f"source {ARGS.completions}/pendulo.bash\n"
        'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))\n'
        "_pendulo\n"
        'printf "%s\\n" "${COMPREPLY[@]}"\n'
    )
    result = run(["bash", "-c", script, "bash", ARGS.pendulo] + words[1:])
    assert result.returncode == 0, result.stderr
    return set(filter(None, result.stdout.splitlines()))


def fish_complete(line):
    result = run(["fish", "--no-config", "-c", f"source {ARGS.completions}/pendulo.fish; complete -C '{line}'"])
    assert result.returncode == 0, result.stderr
    return {entry.split("\t")[0] for entry in result.stdout.splitlines()}


class CommandLineDocs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.verbs = verbs()
        cls.options = {verb: options_of(verb) for verb in cls.verbs}
        with open(ARGS.man, encoding="utf-8") as page:
            cls.man = page.read()
        with open(os.path.join(ARGS.completions, "_pendulo"), encoding="utf-8") as script:
            cls.zsh = script.read()

    def test_the_help_lists_commands_and_options(self):
        self.assertIn("report", self.verbs)
        self.assertIn("--period", self.options["report"])
        self.assertIn("-o", self.options["export"])

    def test_man_page_names_every_command_and_option(self):
        missing = [v for v in self.verbs if f"*{v}*" not in self.man]
        missing += [f"{v} {o}" for v, opts in self.options.items() for o in opts if f"*{o}*" not in self.man]
        self.assertEqual(missing, [], "not in data/man/pendulo.1.scd")

    def test_bash_completes_every_command_and_option(self):
        self.assertLessEqual(set(self.verbs), bash_complete(["pendulo", ""]))
        missing = []
        for verb, options in self.options.items():
            offered = bash_complete(["pendulo", verb, "-"])
            missing += [f"{verb} {o}" for o in options if o not in offered]
        self.assertEqual(missing, [], "not offered by data/completions/pendulo.bash")

    def test_zsh_names_every_command_and_option(self):
        if shutil.which("zsh"):
            result = run(["zsh", "-n", os.path.join(ARGS.completions, "_pendulo")])
            self.assertEqual(result.returncode, 0, result.stderr)
        missing = [v for v in self.verbs if f"'{v}:" not in self.zsh]
        for verb, options in self.options.items():
            missing += [f"{verb} {o}" for o in options if not re.search(re.escape(o) + r"[=\[,}]", self.zsh)]
        self.assertEqual(missing, [], "not in data/completions/_pendulo")

    def test_fish_completes_every_command_and_option(self):
        if not shutil.which("fish"):
            self.skipTest("fish is not installed")
        self.assertLessEqual(set(self.verbs), fish_complete("pendulo "))
        missing = []
        for verb, options in self.options.items():
            offered = fish_complete(f"pendulo {verb} -")
            missing += [f"{verb} {o}" for o in options if o not in offered]
        self.assertEqual(missing, [], "not offered by data/completions/pendulo.fish")

    def test_names_from_the_store_and_the_settings(self):
        added = run([ARGS.pendulo, "add", "--from", "2026-03-02 09:00", "--to", "2026-03-02 10:00",
                     "Write offer @Acme #sales"])
        self.assertEqual(added.returncode, 0, added.stderr)
        self.assertEqual(bash_complete(["pendulo", "report", "--project", "Ac"]), {"Acme"})
        self.assertEqual(bash_complete(["pendulo", "export", "--task", ""]), {"sales"})
        self.assertIn("recentItemsCount", bash_complete(["pendulo", "settings", "rec"]))
        self.assertEqual(bash_complete(["pendulo", "report", "--period", "m"]), {"month"})
        if shutil.which("fish"):
            self.assertIn("Acme", fish_complete("pendulo invoice --project "))

    def test_completion_never_creates_a_store(self):
        with tempfile.TemporaryDirectory() as empty:
            env = dict(ARGS.env, XDG_DATA_HOME=empty, XDG_CONFIG_HOME=empty)
            result = subprocess.run([ARGS.pendulo, "__complete", "projects"], capture_output=True, text=True,
                                    env=env)
            self.assertEqual((result.returncode, result.stdout), (0, ""))
            self.assertEqual(os.listdir(empty), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--pendulo", required=True)
    parser.add_argument("--man", required=True)
    parser.add_argument("--completions", required=True)
    ARGS, rest = parser.parse_known_args()
    home = tempfile.mkdtemp(prefix="pendulo-docs-")
    ARGS.env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
                    XDG_CACHE_HOME=f"{home}/cache", PATH=os.path.dirname(ARGS.pendulo) + ":" + os.environ["PATH"])
    try:
        unittest.main(argv=[sys.argv[0], "-v"] + rest)
    finally:
        shutil.rmtree(home, ignore_errors=True)

"""The layer checker on small trees: it must pass a clean tree and name every kind of broken include."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools" / "layers"))
import check_layers  # noqa: E402

TABLE = {"platform": set(), "core": {"platform"}, "sync": {"core"}, "app": {"sync"}, ".": {"app"}}


def make_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class CheckLayers(unittest.TestCase):
    BASE = {
        "platform/Clock.h": "#pragma once\n",
        "core/Activity.h": '#include "platform/Clock.h"\n',
        "sync/Sync.h": '#include "core/Activity.h"\n',
        "app/Window.h": '#include "sync/Sync.h"\n#include "platform/Clock.h"\n#include "Window.moc"\n',
        "main.cpp": '#include "app/Window.h"\n#include <QCoreApplication>\n',
    }

    CASES = [
        # (file added, its text, expected message part)
        ("core/Bad.h", '#include "app/Window.h"\n', 'layer core may not include "app/Window.h" (layer app)'),
        ("platform/Up.h", '#include "core/Activity.h"\n', 'layer platform may not include "core/Activity.h"'),
        ("core/Short.h", '#include "Activity.h"\n', 'includes "Activity.h", which is not a path under src/'),
        ("core/Missing.h", '#include "core/Nothing.h"\n', 'includes "core/Nothing.h", which is not a path'),
        ("widgets/New.h", "#pragma once\n", "widgets/New.h: its folder is not a layer"),
    ]

    def run_check(self, extra):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            make_tree(root, {**self.BASE, **extra})
            return check_layers.check(root, TABLE)[1]

    def test_clean_tree_passes_including_transitive_and_generated(self):
        self.assertEqual(self.run_check({}), [])

    def test_each_broken_include_is_named(self):
        for name, text, expected in self.CASES:
            with self.subTest(name):
                problems = self.run_check({name: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])

    def test_table_from_document_and_cycle_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            doc = pathlib.Path(folder) / "architecture.md"
            doc.write_text("## Layers\n\n| Layer | May include from |\n|---|---|\n| `core` | `platform` |\n"
                           "| `platform` | |\n\nMore text.\n")
            self.assertEqual(check_layers.read_table(doc), {"core": {"platform"}, "platform": set()})
        with self.assertRaises(SystemExit):
            check_layers.closure({"core": {"sync"}, "sync": {"core"}})


if __name__ == "__main__":
    unittest.main()

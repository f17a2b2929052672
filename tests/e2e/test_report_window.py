"""Imports activities with the command line, opens the report from the Window menu, chooses All and
reads the totals label."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pendulo_e2e  # noqa: E402

ACTIVITIES = """<?xml version="1.0" encoding="UTF-8"?>
<activities>
<activity uid="E2E00000-0000-0000-0000-000000000001" invoiced="0" from="2016-03-14T09:00:00" to="2016-03-14T10:30:00">Network setup @Acme #it</activity>
<activity uid="E2E00000-0000-0000-0000-000000000002" invoiced="1" from="2016-03-15T13:00:00" to="2016-03-15T13:45:10">Call @Acme #sales</activity>
<activity uid="E2E00000-0000-0000-0000-000000000003" invoiced="0" from="2015-11-02T08:00:00" to="2015-11-02T11:00:00">Old offer @Beta</activity>
</activities>
"""
EXPECTED_TOTAL = "Total: 05:15:10"


def main(session):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as source:
        source.write(ACTIVITIES)
    session.cli("import", source.name)
    os.unlink(source.name)

    app = session.launch()
    main_window = session.find(app, role="frame", name_prefix="Pendulo")
    # Window > Report, through the menu item's own action (as Ctrl+2 triggers it).
    window_menu = session.find(main_window, role="menu item", name="Window")
    session.do_action(session.find(window_menu, role="menu item", name="Report"))

    report = session.find(app, role="frame", name="Report")
    session.do_action(session.find(report, role=("push button", "toggle button", "check box"), name="All"))
    # The label reads its text; the window re-queries at once.
    total = session.wait_for(
        lambda: session.find(report, role="label", name_prefix="Total:").name == EXPECTED_TOTAL
        and session.find(report, role="label", name_prefix="Total:"),
        10, EXPECTED_TOTAL)
    print(total.name)


if __name__ == "__main__":
    pendulo_e2e.run(main)

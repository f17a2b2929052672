"""Imports activities with the command line, opens the report from the Window menu, chooses All and
reads the totals label; then imports one more activity while the report is open and sees the total
follow within a few seconds."""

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

ONE_MORE = """<?xml version="1.0" encoding="UTF-8"?>
<activities>
<activity uid="E2E00000-0000-0000-0000-000000000004" invoiced="0" from="2016-03-16T09:00:00" to="2016-03-16T09:30:00">Review @Acme</activity>
</activities>
"""
TOTAL_AFTER_MORE = "Total: 05:45:10"


def import_text(session, text):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as source:
        source.write(text)
    try:
        session.cli("import", source.name)
    finally:
        os.unlink(source.name)


def total_reads(session, report, expected):
    label = session.find(report, role="label", name_prefix="Total:")
    return label if label.name == expected else None


def main(session):
    import_text(session, ACTIVITIES)

    app = session.launch()
    main_window = session.find(app, role="frame", name_prefix="Pendulo")
    # Window > Report, through the menu item's own action (as Ctrl+2 triggers it).
    window_menu = session.find(main_window, role="menu item", name="Window")
    session.do_action(session.find(window_menu, role="menu item", name="Report"))

    report = session.find(app, role="frame", name="Report")
    session.do_action(session.find(report, role=("push button", "toggle button", "check box"), name="All"))
    # The label reads its text; the window re-queries at once.
    print(session.wait_for(lambda: total_reads(session, report, EXPECTED_TOTAL), 10, EXPECTED_TOTAL).name)

    # Another process saves: the open report follows (it checks the store about once a second).
    import_text(session, ONE_MORE)
    print(session.wait_for(lambda: total_reads(session, report, TOTAL_AFTER_MORE), 5, TOTAL_AFTER_MORE).name)


if __name__ == "__main__":
    pendulo_e2e.run(main)

"""Opens the import preview from the main window's menu, chooses a file in its open dialog, imports
all activities, closes the alert and sees the activities in the report."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pendulo_e2e  # noqa: E402

ACTIVITIES = """<?xml version="1.0" encoding="UTF-8"?>
<activities>
<activity uid="E2E10000-0000-0000-0000-000000000001" invoiced="0" from="2016-03-14T09:00:00" to="2016-03-14T10:30:00">Network setup @Acme #it</activity>
<activity uid="E2E10000-0000-0000-0000-000000000002" invoiced="1" from="2016-03-15T13:00:00" to="2016-03-15T13:45:10">Call @Acme #sales</activity>
<activity uid="E2E10000-0000-0000-0000-000000000003" invoiced="0" from="2015-11-02T08:00:00" to="2015-11-02T11:00:00">Old offer @Beta</activity>
</activities>
"""
EXPECTED_TOTAL = "Total: 05:15:10"


def label_reading(session, root, prefix, expected):
    label = session.find(root, role="label", name_prefix=prefix)
    return label if label.name == expected else None


def main(session):
    path = os.path.join(session.home, "to-import.xml")
    with open(path, "w") as source:
        source.write(ACTIVITIES)

    app = session.launch()
    main_window = session.find(app, role="frame", name_prefix="Pendulo")
    session.do_action(session.find(main_window, role="menu item", name="Import Activities..."))

    preview = session.find(app, role="frame", name="Import activities")
    # The open dialog comes up by itself; the file's path goes into its name field.
    dialog = session.find(app, role=("dialog", "frame"), name="Import Activities", timeout=15)
    name_field = session.find(dialog, role="text")
    name_field.queryEditableText().setTextContents(path)
    session.do_action(session.find(dialog, role="push button", name="Open"))

    # The file is read on a worker thread.
    session.find(preview, role="label", name_prefix="3 activities read", timeout=20)
    print(label_reading(session, preview, "Total:", EXPECTED_TOTAL).name)
    session.do_action(session.find(preview, role="push button", name="Import all activities"))

    alert = session.find(app, role=("alert", "dialog"), name="Activity import!")
    session.find(alert, role="label", name_prefix="Imported 3 activities")
    session.do_action(session.find(alert, role="push button", name="Ok"))

    # Window > Report, All: the copied activities are the user's now.
    window_menu = session.find(main_window, role="menu item", name="Window")
    session.do_action(session.find(window_menu, role="menu item", name="Report"))
    report = session.find(app, role="frame", name="Report")
    session.do_action(session.find(report, role=("push button", "toggle button", "check box"), name="All"))
    print(session.wait_for(lambda: label_reading(session, report, "Total:", EXPECTED_TOTAL), 10,
                           EXPECTED_TOTAL).name)


if __name__ == "__main__":
    pendulo_e2e.run(main)

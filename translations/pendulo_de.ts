<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&lt;h3&gt;Pendulo %1&lt;/h3&gt;&lt;p&gt;Tracks the time you spend on your activities.&lt;/p&gt;&lt;p&gt;Copyright © 2016–2026 The Pendulo developers. All rights reserved.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Pendulo %1&lt;/h3&gt;&lt;p&gt;Erfasst die Zeit, die Sie mit Ihren Tätigkeiten verbringen.&lt;/p&gt;&lt;p&gt;Copyright © 2016–2026 Die Pendulo-Entwickler. Alle Rechte vorbehalten.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Licence: Pendulo may be installed and used as distributed; it may not be redistributed in modified form.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Lizenz: Pendulo darf so, wie es verteilt wird, installiert und benutzt werden; verändert darf es nicht weitergegeben werden.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Made with Qt, SQLite, SQLiteCpp, ICU, QtKeychain and libsecret, each under its own licence (see /usr/share/doc/pendulo/copyright).&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;https://penduloapp.com/&quot;&gt;penduloapp.com&lt;/a&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;Erstellt mit Qt, SQLite, SQLiteCpp, ICU, QtKeychain und libsecret, jeweils unter eigener Lizenz (siehe /usr/share/doc/pendulo/copyright).&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;https://penduloapp.com/&quot;&gt;penduloapp.com&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Pendulo</source>
        <translation>Über Pendulo</translation>
    </message>
</context>
<context>
    <name>DBusNotifications</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>DesktopCapabilities</name>
    <message>
        <source>idle time</source>
        <translation>Leerlaufzeit</translation>
    </message>
    <message>
        <source>no idle prompt</source>
        <translation>keine Nachfrage nach Leerlauf</translation>
    </message>
    <message>
        <source>sleep</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>after a suspend the activity still ends at its last save before it</source>
        <translation>nach einem Ruhezustand endet die Tätigkeit erst bei ihrer letzten Speicherung davor</translation>
    </message>
    <message>
        <source>lock</source>
        <translation>Sperre</translation>
    </message>
    <message>
        <source>locking the screen changes nothing</source>
        <translation>das Sperren des Bildschirms ändert nichts</translation>
    </message>
    <message>
        <source>screensaver</source>
        <translation>Bildschirmschoner</translation>
    </message>
    <message>
        <source>the screensaver changes nothing</source>
        <translation>der Bildschirmschoner ändert nichts</translation>
    </message>
    <message>
        <source>display sleep</source>
        <translation>Bildschirm-Ruhezustand</translation>
    </message>
    <message>
        <source>the displays&apos; sleep changes nothing</source>
        <translation>der Ruhezustand der Bildschirme ändert nichts</translation>
    </message>
    <message>
        <source>notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>reminders only mark the taskbar entry</source>
        <translation>Erinnerungen markieren nur den Eintrag in der Taskleiste</translation>
    </message>
    <message>
        <source>tray</source>
        <translation>Systemablage</translation>
    </message>
    <message>
        <source>the main window is the way in</source>
        <translation>der Zugang ist das Hauptfenster</translation>
    </message>
    <message>
        <source>global shortcut</source>
        <translation>globales Tastenkürzel</translation>
    </message>
    <message>
        <source>bind `pendulo show main` or `pendulo toggle` in the desktop&apos;s keyboard settings</source>
        <translation>legen Sie `pendulo show main` oder `pendulo toggle` in den Tastatureinstellungen der Arbeitsumgebung auf eine Taste</translation>
    </message>
    <message>
        <source>keychain</source>
        <translation>Schlüsselbund</translation>
    </message>
    <message>
        <source>Dropbox cannot stay connected</source>
        <translation>Dropbox kann nicht verbunden bleiben</translation>
    </message>
</context>
<context>
    <name>DesktopCapabilities::Capability</name>
    <message>
        <source>unavailable on this desktop</source>
        <translation>auf dieser Arbeitsumgebung nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>DesktopSyncScheduler</name>
    <message>
        <source> (process %1)</source>
        <translation> (Prozess %1)</translation>
    </message>
    <message>
        <source>Another Pendulo program%1 is syncing this store. Pendulo syncs again once it has finished.</source>
        <translation>Ein anderes Pendulo-Programm%1 synchronisiert diesen Datenbestand. Pendulo synchronisiert erneut, sobald es fertig ist.</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>The sync failed.</source>
        <translation>Die Synchronisierung ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>EditActivityStartTimeWindowController</name>
    <message>
        <source>Change Start Time</source>
        <translation>Startzeit ändern</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>Start time:</source>
        <translation>Startzeit:</translation>
    </message>
    <message>
        <source>min date: %1</source>
        <translation>frühestens: %1</translation>
    </message>
</context>
<context>
    <name>EditActivityWindowController</name>
    <message>
        <source>Edit Activity</source>
        <translation>Tätigkeit bearbeiten</translation>
    </message>
    <message>
        <source>Add Activity</source>
        <translation>Tätigkeit hinzufügen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Tätigkeit</translation>
    </message>
    <message>
        <source>Previous activities</source>
        <translation>Frühere Tätigkeiten</translation>
    </message>
    <message>
        <source>Invoiced</source>
        <translation>Abgerechnet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Activity:</source>
        <translation>Tätigkeit:</translation>
    </message>
    <message>
        <source>Delete activity?</source>
        <translation>Tätigkeit löschen?</translation>
    </message>
    <message>
        <source>Activity will be deleted permanently!</source>
        <translation>Die Tätigkeit wird endgültig gelöscht!</translation>
    </message>
    <message>
        <source>Delete Activity</source>
        <translation>Tätigkeit löschen</translation>
    </message>
    <message>
        <source>No previous activities!</source>
        <translation>Keine früheren Tätigkeiten!</translation>
    </message>
    <message>
        <source>Save (Ctrl+Return)</source>
        <translation>Sichern (Strg+Eingabe)</translation>
    </message>
</context>
<context>
    <name>ExportFieldDelegate</name>
    <message>
        <source>Attribute name</source>
        <translation>Attributname</translation>
    </message>
    <message>
        <source>Field type</source>
        <translation>Feldtyp</translation>
    </message>
    <message>
        <source>Field value</source>
        <translation>Feldwert</translation>
    </message>
</context>
<context>
    <name>ExportFieldTableEditor</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Restore &amp;default format</source>
        <translation>&amp;Standardformat wiederherstellen</translation>
    </message>
    <message>
        <source>CSV columns</source>
        <translation>CSV-Spalten</translation>
    </message>
    <message>
        <source>XML attributes</source>
        <translation>XML-Attribute</translation>
    </message>
    <message>
        <source>Add column</source>
        <translation>Spalte hinzufügen</translation>
    </message>
    <message>
        <source>Add attribute</source>
        <translation>Attribut hinzufügen</translation>
    </message>
    <message>
        <source>Remove selected columns</source>
        <translation>Ausgewählte Spalten entfernen</translation>
    </message>
    <message>
        <source>Remove selected attributes</source>
        <translation>Ausgewählte Attribute entfernen</translation>
    </message>
    <message>
        <source>Restore default format</source>
        <translation>Standardformat wiederherstellen</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move column up</source>
        <translation>Spalte nach oben verschieben</translation>
    </message>
    <message>
        <source>Move do&amp;wn</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Move column down</source>
        <translation>Spalte nach unten verschieben</translation>
    </message>
</context>
<context>
    <name>ExportFieldTableModel</name>
    <message>
        <source>Row %1: choose a value for the type &quot;%2&quot;.</source>
        <translation>Zeile %1: Wählen Sie einen Wert für den Typ „%2“.</translation>
    </message>
    <message>
        <source>Row %1: give the attribute a name.</source>
        <translation>Zeile %1: Geben Sie dem Attribut einen Namen.</translation>
    </message>
    <message>
        <source>Row %1: another attribute is already named &quot;%2&quot;.</source>
        <translation>Zeile %1: Ein anderes Attribut heißt bereits „%2“.</translation>
    </message>
    <message>
        <source>Attribute name</source>
        <translation>Attributname</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>ForeignImport</name>
    <message>
        <source>not an activities file</source>
        <translation>keine Tätigkeitsdatei</translation>
    </message>
    <message>
        <source>Pendulo XML export</source>
        <translation>Pendulo-XML-Export</translation>
    </message>
    <message>
        <source>Timewarrior (timew export)</source>
        <translation>Timewarrior (timew export)</translation>
    </message>
    <message>
        <source>Toggl Track (detailed report, CSV)</source>
        <translation>Toggl Track (detaillierter Bericht, CSV)</translation>
    </message>
    <message>
        <source>Hamster (hamster.db)</source>
        <translation>Hamster (hamster.db)</translation>
    </message>
    <message>
        <source>Watson (frames file)</source>
        <translation>Watson (Datei „frames“)</translation>
    </message>
    <message>
        <source>Watson (watson log --json)</source>
        <translation>Watson (watson log --json)</translation>
    </message>
    <message>
        <source>Unknown format</source>
        <translation>Unbekanntes Format</translation>
    </message>
    <message>
        <source>cannot tell the format of %1; name it (one of %2)</source>
        <translation>das Format von %1 lässt sich nicht erkennen; geben Sie es an (eines von %2)</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot make the temporary import store: %1</source>
        <translation>der temporäre Datenbestand für den Import kann nicht angelegt werden: %1</translation>
    </message>
</context>
<context>
    <name>ForeignRecords</name>
    <message>
        <source>it has no valid start</source>
        <translation>kein gültiger Beginn</translation>
    </message>
    <message>
        <source>it has no end (still running)</source>
        <translation>kein Ende (läuft noch)</translation>
    </message>
    <message>
        <source>it lies outside the years 1000 to 9999</source>
        <translation>außerhalb der Jahre 1000 bis 9999</translation>
    </message>
    <message>
        <source>it lasts less than a second</source>
        <translation>kürzer als eine Sekunde</translation>
    </message>
</context>
<context>
    <name>HamsterReader</name>
    <message>
        <source>not a Hamster database (it has no facts and activities)</source>
        <translation>keine Hamster-Datenbank (sie enthält keine Fakten und Tätigkeiten)</translation>
    </message>
    <message>
        <source>fact %1</source>
        <translation>Fakt %1</translation>
    </message>
    <message>
        <source>cannot read the Hamster database: %1</source>
        <translation>die Hamster-Datenbank kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>HotKeyRecorder</name>
    <message>
        <source>This desktop does not let programs take a global shortcut. Bind one yourself to the command &quot;pendulo show main&quot; (or &quot;pendulo toggle&quot; to start and stop tracking): GNOME keeps custom shortcuts in Settings &gt; Keyboard &gt; View and Customize Shortcuts &gt; Custom Shortcuts, and KDE Plasma in System Settings &gt; Keyboard &gt; Shortcuts &gt; Add New &gt; Command or Script.</source>
        <translation>Diese Arbeitsumgebung lässt Programme kein globales Tastenkürzel belegen. Legen Sie selbst eines auf den Befehl „pendulo show main“ (oder „pendulo toggle“, um die Erfassung zu starten und zu beenden): GNOME führt eigene Tastenkürzel unter Einstellungen &gt; Tastatur &gt; Tastenkürzel anzeigen und anpassen &gt; Eigene Tastenkürzel, KDE Plasma unter Systemeinstellungen &gt; Tastatur &gt; Kurzbefehle &gt; Neu hinzufügen &gt; Befehl oder Skript.</translation>
    </message>
    <message>
        <source>Click and press a shortcut</source>
        <translation>Klicken und Tastenkürzel drücken</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Globales Tastenkürzel</translation>
    </message>
    <message>
        <source>Press a combination to record it; Backspace or Delete removes it.</source>
        <translation>Drücken Sie eine Tastenkombination, um sie aufzunehmen; Rücktaste oder Entf entfernt sie.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Clear global shortcut</source>
        <translation>Globales Tastenkürzel entfernen</translation>
    </message>
</context>
<context>
    <name>IdleTimePromptWindowController</name>
    <message>
        <source>Idle time</source>
        <translation>Leerlaufzeit</translation>
    </message>
    <message>
        <source>Subtract idle time and stop</source>
        <translation>Leerlaufzeit abziehen und beenden</translation>
    </message>
    <message>
        <source>Subtract idle time and continue</source>
        <translation>Leerlaufzeit abziehen und fortsetzen</translation>
    </message>
    <message>
        <source>Subtract and stop</source>
        <translation>Abziehen und beenden</translation>
    </message>
    <message>
        <source>Subtract and continue</source>
        <translation>Abziehen und fortsetzen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>You have been idle for %1 minutes</source>
        <translation>Sie waren %1 Minuten untätig</translation>
    </message>
</context>
<context>
    <name>LogindSleepWatcher</name>
    <message>
        <source>Saving the running activity before the computer sleeps</source>
        <translation>Die laufende Tätigkeit wird vor dem Ruhezustand gesichert</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>What are you working on? Use @project and #task</source>
        <translation>Woran arbeiten Sie? Mit @Projekt und #Aufgabe</translation>
    </message>
    <message>
        <source>Activity text</source>
        <translation>Tätigkeitstext</translation>
    </message>
    <message>
        <source>Previous activities</source>
        <translation>Frühere Tätigkeiten</translation>
    </message>
    <message>
        <source>What are you working on?</source>
        <translation>Woran arbeiten Sie?</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Erfassung</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Start tracking (Ctrl+Return)</source>
        <translation>Erfassung starten (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Update the running activity&apos;s text (Ctrl+Shift+Return)</source>
        <translation>Text der laufenden Tätigkeit ändern (Strg+Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Stop tracking (Ctrl+.)</source>
        <translation>Erfassung beenden (Strg+.)</translation>
    </message>
    <message>
        <source>&amp;Pendulo</source>
        <translation>&amp;Pendulo</translation>
    </message>
    <message>
        <source>&amp;Import Activities...</source>
        <translation>Tätigkeiten &amp;importieren …</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Sync to Dropbox</source>
        <translation>Mit Dropbox synchronisieren</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>P&amp;references...</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Tracking</source>
        <translation>&amp;Erfassung</translation>
    </message>
    <message>
        <source>&amp;Start Tracking</source>
        <translation>Erfassung &amp;starten</translation>
    </message>
    <message>
        <source>Ctrl+Return</source>
        <translation>Ctrl+Return</translation>
    </message>
    <message>
        <source>Ctrl+Enter</source>
        <translation>Ctrl+Enter</translation>
    </message>
    <message>
        <source>&amp;Recent Activities</source>
        <translation>&amp;Letzte Tätigkeiten</translation>
    </message>
    <message>
        <source>&amp;Update Activity</source>
        <translation>Tätigkeit &amp;ändern</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Return</source>
        <translation>Ctrl+Shift+Return</translation>
    </message>
    <message>
        <source>S&amp;top Tracking</source>
        <translation>Erfassung be&amp;enden</translation>
    </message>
    <message>
        <source>Ctrl+.</source>
        <translation>Ctrl+.</translation>
    </message>
    <message>
        <source>&amp;Previous Activities...</source>
        <translation>&amp;Frühere Tätigkeiten …</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation>&amp;Hauptfenster</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Bericht</translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Pendulo &amp;Help</source>
        <translation>Pendulo-&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Privacy Policy</source>
        <translation>&amp;Datenschutzerklärung</translation>
    </message>
    <message>
        <source>&amp;About Pendulo</source>
        <translation>&amp;Über Pendulo</translation>
    </message>
</context>
<context>
    <name>MergeActivitiesWindowController</name>
    <message>
        <source>Merge Activities</source>
        <translation>Tätigkeiten zusammenführen</translation>
    </message>
    <message>
        <source>Merged activity</source>
        <translation>Zusammengeführte Tätigkeit</translation>
    </message>
    <message>
        <source>Total duration: </source>
        <translation>Gesamtdauer: </translation>
    </message>
    <message>
        <source>Invoiced</source>
        <translation>Abgerechnet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>PDFileExportOptionsViewController</name>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>Export format</source>
        <translation>Exportformat</translation>
    </message>
</context>
<context>
    <name>PDMainWindowStatusbarView</name>
    <message>
        <source>Change start time for current activity</source>
        <translation>Startzeit der laufenden Tätigkeit ändern</translation>
    </message>
    <message>
        <source>%1 syncing ...</source>
        <translation>%1 synchronisiert …</translation>
    </message>
    <message>
        <source>%1 sync completed</source>
        <translation>%1-Synchronisierung abgeschlossen</translation>
    </message>
    <message>
        <source>%1 sync error</source>
        <translation>%1-Synchronisierungsfehler</translation>
    </message>
</context>
<context>
    <name>PDSyncStatusWindowController</name>
    <message>
        <source>Show &amp;Details</source>
        <translation>&amp;Details zeigen</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Synchronisierung</translation>
    </message>
    <message>
        <source>Sync in progress</source>
        <translation>Synchronisierung läuft</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Details zeigen</translation>
    </message>
    <message>
        <source>Sync log</source>
        <translation>Synchronisierungsprotokoll</translation>
    </message>
    <message>
        <source>Initializing sync service...</source>
        <translation>Synchronisierungsdienst wird gestartet …</translation>
    </message>
    <message>
        <source>Sync operation is not running.</source>
        <translation>Es läuft keine Synchronisierung.</translation>
    </message>
    <message>
        <source>Failure. %1</source>
        <translation>Fehlgeschlagen. %1</translation>
    </message>
    <message>
        <source>Operation cancelled.</source>
        <translation>Vorgang abgebrochen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelling sync operation...</source>
        <translation>Synchronisierung wird abgebrochen …</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>PdDatePicker</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Alt+Down opens the calendar</source>
        <translation>Alt+Ab öffnet den Kalender</translation>
    </message>
    <message>
        <source>Show calendar</source>
        <translation>Kalender anzeigen</translation>
    </message>
</context>
<context>
    <name>PdDatePickerPanelViewController</name>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>Choose a day</source>
        <translation>Wählen Sie einen Tag</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
</context>
<context>
    <name>PdUserNotificationService</name>
    <message>
        <source>Are you still working on: %1</source>
        <translation>Arbeiten Sie noch an: %1</translation>
    </message>
    <message>
        <source>Are you working on something?</source>
        <translation>Arbeiten Sie gerade an etwas?</translation>
    </message>
    <message>
        <source>Notification preview</source>
        <translation>Vorschau der Benachrichtigung</translation>
    </message>
</context>
<context>
    <name>Pendulo_AppDelegate</name>
    <message>
        <source>Setup sync</source>
        <translation>Synchronisierung einrichten</translation>
    </message>
    <message>
        <source>Sync to Dropbox</source>
        <translation>Mit Dropbox synchronisieren</translation>
    </message>
    <message>
        <source>Import Activities</source>
        <translation>Tätigkeiten importieren</translation>
    </message>
    <message>
        <source>The temporary store for the import cannot be made.</source>
        <translation>Der temporäre Datenbestand für den Import kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>PortalGlobalShortcut</name>
    <message>
        <source>Show Pendulo</source>
        <translation>Pendulo anzeigen</translation>
    </message>
</context>
<context>
    <name>PrefPaneCSVViewController</name>
    <message>
        <source>Field separator</source>
        <translation>Feldtrenner</translation>
    </message>
    <message>
        <source>Any text; {TAB} stands for a tab.</source>
        <translation>Beliebiger Text; {TAB} steht für einen Tabulator.</translation>
    </message>
    <message>
        <source>Each row below is one column of the exported file, in this order.</source>
        <translation>Jede Zeile unten ist eine Spalte der exportierten Datei, in dieser Reihenfolge.</translation>
    </message>
    <message>
        <source>Field &amp;separator:</source>
        <translation>Feld&amp;trenner:</translation>
    </message>
</context>
<context>
    <name>PrefPaneExportViewController</name>
    <message>
        <source>Export formats</source>
        <translation>Exportformate</translation>
    </message>
    <message>
        <source>&amp;CSV</source>
        <translation>&amp;CSV</translation>
    </message>
    <message>
        <source>&amp;XML</source>
        <translation>&amp;XML</translation>
    </message>
</context>
<context>
    <name>PrefPaneGeneralViewController</name>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Show Pendulo as</source>
        <translation>Pendulo anzeigen als</translation>
    </message>
    <message>
        <source>Window in the taskbar</source>
        <translation>Fenster in der Taskleiste</translation>
    </message>
    <message>
        <source>Window and tray icon</source>
        <translation>Fenster und Symbol in der Systemablage</translation>
    </message>
    <message>
        <source>Tray icon only</source>
        <translation>Nur Symbol in der Systemablage</translation>
    </message>
    <message>
        <source>Tray icon shows</source>
        <translation>Symbol in der Systemablage zeigt</translation>
    </message>
    <message>
        <source>Icon and timer</source>
        <translation>Symbol und Zeit</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Benachrichtigungen der Arbeitsumgebung</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>Preview notification</source>
        <translation>Benachrichtigung als Vorschau zeigen</translation>
    </message>
    <message>
        <source>&amp;Show Pendulo as:</source>
        <translation>Pendulo &amp;anzeigen als:</translation>
    </message>
    <message>
        <source>Tray &amp;icon shows:</source>
        <translation>&amp;Symbol zeigt:</translation>
    </message>
    <message>
        <source>&amp;Notifications:</source>
        <translation>&amp;Benachrichtigungen:</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Reminder of activity</source>
        <translation>Erinnerung an die Tätigkeit</translation>
    </message>
    <message>
        <source>When not tracking</source>
        <translation>Wenn nichts erfasst wird</translation>
    </message>
    <message>
        <source>Reminder interval</source>
        <translation>Abstand der Erinnerungen</translation>
    </message>
    <message>
        <source>Show a no&amp;tification</source>
        <translation>Eine Be&amp;nachrichtigung zeigen</translation>
    </message>
    <message>
        <source>Ask for attention in the &amp;taskbar</source>
        <translation>In der &amp;Taskleiste auf sich aufmerksam machen</translation>
    </message>
    <message>
        <source>Repeat until Pendulo is in the &amp;front</source>
        <translation>Wiederholen, bis Pendulo im &amp;Vordergrund ist</translation>
    </message>
    <message>
        <source>&amp;Reminder:</source>
        <translation>&amp;Erinnerung:</translation>
    </message>
    <message>
        <source>&amp;Every:</source>
        <translation>&amp;Alle:</translation>
    </message>
    <message>
        <source>Computer events</source>
        <translation>Ereignisse des Computers</translation>
    </message>
    <message>
        <source>Computer event</source>
        <translation>Ereignis des Computers</translation>
    </message>
    <message>
        <source>Computer sleep</source>
        <translation>Ruhezustand des Computers</translation>
    </message>
    <message>
        <source>Screen sleep</source>
        <translation>Ruhezustand des Bildschirms</translation>
    </message>
    <message>
        <source>Screensaver</source>
        <translation>Bildschirmschoner</translation>
    </message>
    <message>
        <source>Screen locked</source>
        <translation>Bildschirm gesperrt</translation>
    </message>
    <message>
        <source>Sto&amp;p tracking</source>
        <translation>Erfassung be&amp;enden</translation>
    </message>
    <message>
        <source>Res&amp;ume tracking when it ends</source>
        <translation>Erfassung danach &amp;fortsetzen</translation>
    </message>
    <message>
        <source>E&amp;vent:</source>
        <translation>Er&amp;eignis:</translation>
    </message>
    <message>
        <source>Idle time</source>
        <translation>Leerlaufzeit</translation>
    </message>
    <message>
        <source>As&amp;k what to do after idle time</source>
        <translation>Nach Leerlaufzeit &amp;nachfragen</translation>
    </message>
    <message>
        <source>Idle time before asking</source>
        <translation>Leerlaufzeit vor der Nachfrage</translation>
    </message>
    <message>
        <source>Preselected answer</source>
        <translation>Vorausgewählte Antwort</translation>
    </message>
    <message>
        <source>Subtract idle time and stop</source>
        <translation>Leerlaufzeit abziehen und beenden</translation>
    </message>
    <message>
        <source>Subtract idle time and continue</source>
        <translation>Leerlaufzeit abziehen und fortsetzen</translation>
    </message>
    <message>
        <source>&amp;After:</source>
        <translation>Na&amp;ch:</translation>
    </message>
    <message>
        <source>Pre&amp;selected:</source>
        <translation>&amp;Vorausgewählt:</translation>
    </message>
    <message>
        <source>Recent activities</source>
        <translation>Letzte Tätigkeiten</translation>
    </message>
    <message>
        <source>Number of recent activities</source>
        <translation>Anzahl der letzten Tätigkeiten</translation>
    </message>
    <message>
        <source>Order of recent activities</source>
        <translation>Reihenfolge der letzten Tätigkeiten</translation>
    </message>
    <message>
        <source>By date</source>
        <translation>Nach Datum</translation>
    </message>
    <message>
        <source>By text</source>
        <translation>Nach Text</translation>
    </message>
    <message>
        <source>Leave out &amp;invoiced activities</source>
        <translation>A&amp;bgerechnete Tätigkeiten weglassen</translation>
    </message>
    <message>
        <source>&amp;Number:</source>
        <translation>&amp;Anzahl:</translation>
    </message>
    <message>
        <source>&amp;Order:</source>
        <translation>&amp;Reihenfolge:</translation>
    </message>
    <message>
        <source>Behaviour</source>
        <translation>Verhalten</translation>
    </message>
    <message>
        <source>Start Pendulo at &amp;login</source>
        <translation>Pendulo bei der &amp;Anmeldung starten</translation>
    </message>
    <message>
        <source>&amp;Hide the window after starting</source>
        <translation>Fenster nach dem Start &amp;ausblenden</translation>
    </message>
    <message>
        <source>&amp;Keep the window after starting</source>
        <translation>Fenster nach dem Start &amp;behalten</translation>
    </message>
    <message>
        <source>&amp;End the current activity on a new start</source>
        <translation>Laufende Tätigkeit bei neuem Start &amp;beenden</translation>
    </message>
    <message>
        <source>Global shortcut</source>
        <translation>Globales Tastenkürzel</translation>
    </message>
    <message>
        <source>Global shortc&amp;ut:</source>
        <translation>Globales &amp;Tastenkürzel:</translation>
    </message>
</context>
<context>
    <name>PrefPaneSyncDropboxViewController</name>
    <message>
        <source>Sync interval</source>
        <translation>Synchronisierungsabstand</translation>
    </message>
    <message>
        <source>Sync &amp;automatically:</source>
        <translation>&amp;Automatisch synchronisieren:</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Every 15 minutes</source>
        <translation>Alle 15 Minuten</translation>
    </message>
    <message>
        <source>Every 30 minutes</source>
        <translation>Alle 30 Minuten</translation>
    </message>
    <message>
        <source>Every hour</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Dropbox status: not connected</source>
        <translation>Dropbox-Status: nicht verbunden</translation>
    </message>
    <message>
        <source>Dropbox status: connected</source>
        <translation>Dropbox-Status: verbunden</translation>
    </message>
    <message>
        <source>Dropbox status: connected with %1</source>
        <translation>Dropbox-Status: verbunden mit %1</translation>
    </message>
    <message>
        <source>Last sync date: %1</source>
        <translation>Letzte Synchronisierung: %1</translation>
    </message>
    <message>
        <source>Last sync date: not synced yet</source>
        <translation>Letzte Synchronisierung: noch nicht synchronisiert</translation>
    </message>
    <message>
        <source>Disconnect from Dropbox</source>
        <translation>Verbindung mit Dropbox trennen</translation>
    </message>
    <message>
        <source>Connect with Dropbox</source>
        <translation>Mit Dropbox verbinden</translation>
    </message>
    <message>
        <source>No web browser could be opened. Open this address to allow Pendulo access to your Dropbox:
%1</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Öffnen Sie diese Adresse, um Pendulo den Zugriff auf Ihre Dropbox zu erlauben:
%1</translation>
    </message>
    <message>
        <source>Allow Pendulo access to your Dropbox in the web browser; Pendulo connects when Dropbox sends you back.</source>
        <translation>Erlauben Sie Pendulo im Webbrowser den Zugriff auf Ihre Dropbox; Pendulo verbindet sich, sobald Dropbox Sie zurückleitet.</translation>
    </message>
</context>
<context>
    <name>PrefPaneSyncNoneViewController</name>
    <message>
        <source>Activities stay on this computer.</source>
        <translation>Die Tätigkeiten bleiben auf diesem Computer.</translation>
    </message>
</context>
<context>
    <name>PrefPaneSyncViewController</name>
    <message>
        <source>don&apos;t sync</source>
        <translation>nicht synchronisieren</translation>
    </message>
    <message>
        <source>Dropbox</source>
        <translation>Dropbox</translation>
    </message>
    <message>
        <source>Sync method</source>
        <translation>Synchronisierungsart</translation>
    </message>
    <message>
        <source>&amp;Sync method:</source>
        <translation>&amp;Synchronisierungsart:</translation>
    </message>
    <message>
        <source>Connect your Dropbox account on the command line with

    pendulo dropbox connect

Pendulo then syncs on its own and whenever you choose the sync command.</source>
        <translation>Verbinden Sie Ihr Dropbox-Konto auf der Kommandozeile mit

    pendulo dropbox connect

Danach synchronisiert Pendulo von selbst und immer dann, wenn Sie den Befehl zum Synchronisieren wählen.</translation>
    </message>
</context>
<context>
    <name>PrefPaneXMLViewController</name>
    <message>
        <source>Each row is one attribute of every exported activity. Names are trimmed, inner spaces become &quot;-&quot;, and &quot;uid&quot;, &quot;from&quot; and &quot;to&quot; are taken.</source>
        <translation>Jede Zeile ist ein Attribut jeder exportierten Tätigkeit. Namen werden gekürzt, innere Leerzeichen werden zu „-“, und „uid“, „from“ und „to“ sind vergeben.</translation>
    </message>
</context>
<context>
    <name>PreferencesWindowController</name>
    <message>
        <source>Pendulo Preferences</source>
        <translation>Pendulo-Einstellungen</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>Close preferences</source>
        <translation>Einstellungen schließen</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>RecentActivities</name>
    <message>
        <source>No previous activities!</source>
        <translation>Keine früheren Tätigkeiten!</translation>
    </message>
</context>
<context>
    <name>ReportChartView</name>
    <message>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Chart of the listed time</source>
        <translation>Diagramm der aufgelisteten Zeit</translation>
    </message>
    <message>
        <source>Click a project to list only its activities; the context menu copies and saves the chart</source>
        <translation>Klicken Sie auf ein Projekt, um nur dessen Tätigkeiten aufzulisten; das Kontextmenü kopiert und speichert das Diagramm</translation>
    </message>
    <message>
        <source>Copy Chart</source>
        <translation>Diagramm kopieren</translation>
    </message>
    <message>
        <source>%1: %2, %3</source>
        <translation>%1: %2, %3</translation>
    </message>
    <message>
        <source>No activities</source>
        <translation>Keine Tätigkeiten</translation>
    </message>
    <message>
        <source>No project</source>
        <translation>Kein Projekt</translation>
    </message>
    <message>
        <source>No activities to chart</source>
        <translation>Keine Tätigkeiten für ein Diagramm</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Time per day</source>
        <translation>Zeit pro Tag</translation>
    </message>
    <message>
        <source>Time per week</source>
        <translation>Zeit pro Woche</translation>
    </message>
    <message>
        <source>Time per month</source>
        <translation>Zeit pro Monat</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Summe: %1</translation>
    </message>
    <message>
        <source>No projects</source>
        <translation>Keine Projekte</translation>
    </message>
    <message>
        <source>No tasks</source>
        <translation>Keine Aufgaben</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiterer</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of %2: %3</source>
        <translation>%1 von %2: %3</translation>
    </message>
    <message>
        <source>Save Chart as PNG…</source>
        <translation>Diagramm als PNG speichern…</translation>
    </message>
    <message>
        <source>Save Chart as SVG…</source>
        <translation>Diagramm als SVG speichern…</translation>
    </message>
    <message>
        <source>Pendulo chart</source>
        <translation>Pendulo-Diagramm</translation>
    </message>
    <message>
        <source>Save Chart as SVG</source>
        <translation>Diagramm als SVG speichern</translation>
    </message>
    <message>
        <source>Save Chart as PNG</source>
        <translation>Diagramm als PNG speichern</translation>
    </message>
    <message>
        <source>SVG images (*.svg)</source>
        <translation>SVG-Bilder (*.svg)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>Chart.svg</source>
        <translation>Diagramm.svg</translation>
    </message>
    <message>
        <source>Chart.png</source>
        <translation>Diagramm.png</translation>
    </message>
    <message>
        <source>Chart not saved</source>
        <translation>Diagramm nicht gespeichert</translation>
    </message>
    <message>
        <source>The chart cannot be written to “%1”.</source>
        <translation>Das Diagramm kann nicht nach „%1“ geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>ReportColumns</name>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Tätigkeit</translation>
    </message>
</context>
<context>
    <name>ReportEditing</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Failed to load data ...</source>
        <translation>Die Daten konnten nicht geladen werden …</translation>
    </message>
    <message>
        <source>Merge Activities</source>
        <translation>Tätigkeiten zusammenführen</translation>
    </message>
    <message>
        <source>Delete selected activities?</source>
        <translation>Ausgewählte Tätigkeiten löschen?</translation>
    </message>
    <message>
        <source>Deleted activities cannot be restored.</source>
        <translation>Gelöschte Tätigkeiten lassen sich nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>Delete Activity</source>
        <translation>Tätigkeit löschen</translation>
    </message>
    <message>
        <source>Delete Activities</source>
        <translation>Tätigkeiten löschen</translation>
    </message>
    <message>
        <source>Mark as Invoiced</source>
        <translation>Als abgerechnet markieren</translation>
    </message>
    <message>
        <source>Mark as Not Invoiced</source>
        <translation>Als nicht abgerechnet markieren</translation>
    </message>
    <message>
        <source>The change could not be made</source>
        <translation>Die Änderung konnte nicht vorgenommen werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Merge %1 activities</source>
        <translation>%1 Tätigkeiten zusammenführen</translation>
    </message>
    <message>
        <source>Merge (select at least 2 activities)</source>
        <translation>Zusammenführen (mindestens 2 Tätigkeiten auswählen)</translation>
    </message>
    <message>
        <source>Is invoiced (selected activity)</source>
        <translation>Ist abgerechnet (ausgewählte Tätigkeit)</translation>
    </message>
    <message>
        <source>Mark as invoiced (selected activity)</source>
        <translation>Als abgerechnet markieren (ausgewählte Tätigkeit)</translation>
    </message>
    <message>
        <source>Is Invoiced (selected activities)</source>
        <translation>Ist abgerechnet (ausgewählte Tätigkeiten)</translation>
    </message>
    <message>
        <source>Mark as invoiced (selected activities)</source>
        <translation>Als abgerechnet markieren (ausgewählte Tätigkeiten)</translation>
    </message>
    <message>
        <source>Is Invoiced (all activities)</source>
        <translation>Ist abgerechnet (alle Tätigkeiten)</translation>
    </message>
    <message>
        <source>Mark as invoiced (all activities)</source>
        <translation>Als abgerechnet markieren (alle Tätigkeiten)</translation>
    </message>
</context>
<context>
    <name>ReportPeriodControl</name>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Previous period</source>
        <translation>Vorheriger Zeitraum</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Next period</source>
        <translation>Nächster Zeitraum</translation>
    </message>
</context>
<context>
    <name>ReportSidebarModel</name>
    <message>
        <source>@Projects</source>
        <translation>@Projekte</translation>
    </message>
    <message>
        <source>#Tasks</source>
        <translation>#Aufgaben</translation>
    </message>
    <message>
        <source>%1, shown</source>
        <translation>%1, sichtbar</translation>
    </message>
    <message>
        <source>%1, hidden</source>
        <translation>%1, ausgeblendet</translation>
    </message>
    <message>
        <source>%1, ticked</source>
        <translation>%1, ausgewählt</translation>
    </message>
    <message>
        <source>Check to list %1 in the sidebar</source>
        <translation>Ankreuzen, um %1 in der Seitenleiste aufzuführen</translation>
    </message>
    <message>
        <source>Click to list activities regardless of %1</source>
        <translation>Klicken, um Tätigkeiten unabhängig von %1 aufzulisten</translation>
    </message>
    <message>
        <source>Click to list only activities of %1</source>
        <translation>Klicken, um nur Tätigkeiten von %1 aufzulisten</translation>
    </message>
</context>
<context>
    <name>ReportSidebarView</name>
    <message>
        <source>Projects and tasks</source>
        <translation>Projekte und Aufgaben</translation>
    </message>
</context>
<context>
    <name>ReportTableModel</name>
    <message>
        <source>Invoiced</source>
        <translation>Abgerechnet</translation>
    </message>
</context>
<context>
    <name>ReportWindowController</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Sidebar</source>
        <translation>Seitenleiste</translation>
    </message>
    <message>
        <source>Activities</source>
        <translation>Tätigkeiten</translation>
    </message>
    <message>
        <source>Period bar</source>
        <translation>Zeitraumleiste</translation>
    </message>
    <message>
        <source>Report date</source>
        <translation>Berichtsdatum</translation>
    </message>
    <message>
        <source>A day of the period to list (Alt+Down opens the calendar)</source>
        <translation>Ein Tag des aufzulistenden Zeitraums (Alt+Ab öffnet den Kalender)</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search activities</source>
        <translation>Tätigkeiten durchsuchen</translation>
    </message>
    <message>
        <source>Text to look for in the activities; * stands for any text, ? for one character</source>
        <translation>Text, der in den Tätigkeiten gesucht wird; * steht für beliebigen Text, ? für ein Zeichen</translation>
    </message>
    <message>
        <source>Search bar</source>
        <translation>Suchleiste</translation>
    </message>
    <message>
        <source>Search all activities</source>
        <translation>Alle Tätigkeiten durchsuchen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Close search bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Filter bar</source>
        <translation>Filterleiste</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>&amp;Zeigen:</translation>
    </message>
    <message>
        <source>Invoiced status</source>
        <translation>Abrechnungsstand</translation>
    </message>
    <message>
        <source>Which activities to list by invoiced status (Ctrl+I cycles)</source>
        <translation>Welche Tätigkeiten nach Abrechnungsstand aufgelistet werden (Strg+I wechselt)</translation>
    </message>
    <message>
        <source>All activities</source>
        <translation>Alle Tätigkeiten</translation>
    </message>
    <message>
        <source>Invoiced</source>
        <translation>Abgerechnet</translation>
    </message>
    <message>
        <source>Not invoiced</source>
        <translation>Nicht abgerechnet</translation>
    </message>
    <message>
        <source>Totals</source>
        <translation>Summen</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Other activity actions</source>
        <translation>Weitere Aktionen für Tätigkeiten</translation>
    </message>
    <message>
        <source>Total: -</source>
        <translation>Summe: -</translation>
    </message>
    <message>
        <source>Duration Format</source>
        <translation>Dauerformat</translation>
    </message>
    <message>
        <source>Hours:Minutes:Seconds</source>
        <translation>Stunden:Minuten:Sekunden</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Decimal Hours</source>
        <translation>Dezimalstunden</translation>
    </message>
    <message>
        <source>&amp;Add Earlier Activity...</source>
        <translation>Frühere Tätigkeit &amp;hinzufügen …</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>&amp;Edit Activity...</source>
        <translation>Tätigkeit &amp;bearbeiten …</translation>
    </message>
    <message>
        <source>&amp;Merge Activities</source>
        <translation>Tätigkeiten &amp;zusammenführen</translation>
    </message>
    <message>
        <source>&amp;Delete Activities</source>
        <translation>Tätigkeiten &amp;löschen</translation>
    </message>
    <message>
        <source>Is invoiced (selected activities)</source>
        <translation>Ist abgerechnet (ausgewählte Tätigkeiten)</translation>
    </message>
    <message>
        <source>Is invoiced (all activities)</source>
        <translation>Ist abgerechnet (alle Tätigkeiten)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Export selected activities</source>
        <translation>Ausgewählte Tätigkeiten exportieren</translation>
    </message>
    <message>
        <source>Export all activities</source>
        <translation>Alle Tätigkeiten exportieren</translation>
    </message>
    <message>
        <source>Import activities from XML file</source>
        <translation>Tätigkeiten aus XML-Datei importieren</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>&amp;Next Invoiced Filter</source>
        <translation>&amp;Nächster Abrechnungsfilter</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>&amp;Activities</source>
        <translation>&amp;Tätigkeiten</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>Hide Period Bar</source>
        <translation>Zeitraumleiste ausblenden</translation>
    </message>
    <message>
        <source>Show Period Bar</source>
        <translation>Zeitraumleiste einblenden</translation>
    </message>
    <message>
        <source>Hide Filter Bar</source>
        <translation>Filterleiste ausblenden</translation>
    </message>
    <message>
        <source>Show Filter Bar</source>
        <translation>Filterleiste einblenden</translation>
    </message>
    <message>
        <source>Total: %1 / %2</source>
        <translation>Summe: %1 / %2</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Summe: %1</translation>
    </message>
    <message>
        <source>Export Activities</source>
        <translation>Tätigkeiten exportieren</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Export error!</source>
        <translation>Fehler beim Export!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Import activities</source>
        <translation>Tätigkeiten importieren</translation>
    </message>
    <message>
        <source>Sidebar actions</source>
        <translation>Aktionen der Seitenleiste</translation>
    </message>
    <message>
        <source>Change visible items</source>
        <translation>Sichtbare Einträge ändern</translation>
    </message>
    <message>
        <source>Show all projects</source>
        <translation>Alle Projekte einblenden</translation>
    </message>
    <message>
        <source>Hide all projects</source>
        <translation>Alle Projekte ausblenden</translation>
    </message>
    <message>
        <source>Show all tasks</source>
        <translation>Alle Aufgaben einblenden</translation>
    </message>
    <message>
        <source>Hide all tasks</source>
        <translation>Alle Aufgaben ausblenden</translation>
    </message>
    <message>
        <source>Reset projects order</source>
        <translation>Reihenfolge der Projekte zurücksetzen</translation>
    </message>
    <message>
        <source>Reset tasks order</source>
        <translation>Reihenfolge der Aufgaben zurücksetzen</translation>
    </message>
    <message>
        <source>Only projects and tasks of the period</source>
        <translation>Nur Projekte und Aufgaben des Zeitraums</translation>
    </message>
    <message>
        <source>Done changing visible items</source>
        <translation>Ändern der sichtbaren Einträge beenden</translation>
    </message>
    <message>
        <source>Import file</source>
        <translation>Datei importieren</translation>
    </message>
    <message>
        <source>Reading the file</source>
        <translation>Datei wird gelesen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel reading</source>
        <translation>Lesen abbrechen</translation>
    </message>
    <message>
        <source>Import all activities</source>
        <translation>Alle Tätigkeiten importieren</translation>
    </message>
    <message>
        <source>Import selected activity</source>
        <translation>Ausgewählte Tätigkeit importieren</translation>
    </message>
    <message>
        <source>Import selected activities</source>
        <translation>Ausgewählte Tätigkeiten importieren</translation>
    </message>
    <message>
        <source>Import Activities</source>
        <translation>Tätigkeiten importieren</translation>
    </message>
    <message>
        <source>Reading “%1”…</source>
        <translation>„%1“ wird gelesen …</translation>
    </message>
    <message>
        <source>“%1” cannot be read.</source>
        <translation>„%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>“%1” is not an activities file. %2.</source>
        <translation>„%1“ ist keine Tätigkeitsdatei. %2.</translation>
    </message>
    <message>
        <source>“%1” is not an activities file: its root element is not “activities”.</source>
        <translation>„%1“ ist keine Tätigkeitsdatei: ihr Wurzelelement ist nicht „activities“.</translation>
    </message>
    <message>
        <source>“%1” cannot be imported: %2</source>
        <translation>„%1“ kann nicht importiert werden: %2</translation>
    </message>
    <message>
        <source>The activities cannot be kept for the preview: %1</source>
        <translation>Die Tätigkeiten können nicht für die Vorschau bereitgehalten werden: %1</translation>
    </message>
    <message>
        <source>“%1” holds no activities.</source>
        <translation>„%1“ enthält keine Tätigkeiten.</translation>
    </message>
    <message numerus="yes">
        <source>%n activities read from “%1”.</source>
        <translation>
            <numerusform>%n Tätigkeit aus „%1“ gelesen.</numerusform>
            <numerusform>%n Tätigkeiten aus „%1“ gelesen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n elements without a valid start or end were left out.</source>
        <translation>
            <numerusform>%n Element ohne gültigen Beginn oder gültiges Ende wurde weggelassen.</numerusform>
            <numerusform>%n Elemente ohne gültigen Beginn oder gültiges Ende wurden weggelassen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n elements repeated an earlier uid and replaced it.</source>
        <translation>
            <numerusform>%n Element wiederholte eine frühere uid und ersetzte sie.</numerusform>
            <numerusform>%n Elemente wiederholten eine frühere uid und ersetzten sie.</numerusform>
        </translation>
    </message>
    <message>
        <source>Activity import!</source>
        <translation>Import von Tätigkeiten!</translation>
    </message>
    <message>
        <source>Imported %1 activities</source>
        <translation>%1 Tätigkeiten importiert</translation>
    </message>
    <message>
        <source>%1 new, %2 overwriting stored ones</source>
        <translation>%1 neu, %2 überschreiben gespeicherte Tätigkeiten</translation>
    </message>
    <message>
        <source>Error occurred!</source>
        <translation>Ein Fehler ist aufgetreten!</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Show chart</source>
        <translation>Diagramm anzeigen</translation>
    </message>
    <message>
        <source>Show a chart of the listed time beside the table</source>
        <translation>Ein Diagramm der aufgelisteten Zeit neben der Tabelle anzeigen</translation>
    </message>
    <message>
        <source>Activities files (*.xml *.json *.csv *.db *frames)</source>
        <translation>Tätigkeitsdateien (*.xml *.json *.csv *.db *frames)</translation>
    </message>
    <message>
        <source>Read as %1.</source>
        <translation>Gelesen als %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n entries could not be carried over</source>
        <translation>
            <numerusform>%n Eintrag konnte nicht übernommen werden</numerusform>
            <numerusform>%n Einträge konnten nicht übernommen werden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusTexts</name>
    <message>
        <source>Pendulo: not tracking</source>
        <translation>Pendulo: keine Erfassung</translation>
    </message>
    <message>
        <source>Pendulo: tracking %1</source>
        <translation>Pendulo: erfasst %1</translation>
    </message>
    <message>
        <source>Status: tracking %1:%2:%3</source>
        <translation>Status: erfasst %1:%2:%3</translation>
    </message>
    <message>
        <source>Status: not tracking</source>
        <translation>Status: keine Erfassung</translation>
    </message>
</context>
<context>
    <name>TimewarriorReader</name>
    <message>
        <source>not a Timewarrior export (a JSON list of intervals)</source>
        <translation>kein Timewarrior-Export (eine JSON-Liste von Intervallen)</translation>
    </message>
</context>
<context>
    <name>TogglCsvReader</name>
    <message>
        <source>not a Toggl Track detailed report (its first line must name the columns &quot;Start date&quot;, &quot;Start time&quot;, &quot;End date&quot; and &quot;End time&quot;)</source>
        <translation>kein detaillierter Bericht von Toggl Track (seine erste Zeile muss die Spalten „Start date“, „Start time“, „End date“ und „End time“ nennen)</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
</context>
<context>
    <name>TrackingCommands</name>
    <message>
        <source>Stop previous activity before tracking new!</source>
        <translation>Beenden Sie die vorige Tätigkeit, bevor Sie eine neue erfassen!</translation>
    </message>
    <message>
        <source>Can not update. Not tracking...</source>
        <translation>Ändern nicht möglich. Es wird nichts erfasst …</translation>
    </message>
    <message>
        <source>Activity updated!</source>
        <translation>Tätigkeit geändert!</translation>
    </message>
    <message>
        <source>Tip: press &quot;Update activity&quot; to update current activity!</source>
        <translation>Tipp: Mit „Tätigkeit ändern“ ändern Sie die laufende Tätigkeit!</translation>
    </message>
</context>
<context>
    <name>TrackingService</name>
    <message>
        <source>Answer the idle prompt first.</source>
        <translation>Beantworten Sie zuerst die Nachfrage zur Leerlaufzeit.</translation>
    </message>
    <message>
        <source>No recent activity number %1.</source>
        <translation>Es gibt keine letzte Tätigkeit Nummer %1.</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Track recent</source>
        <translation>Letzte erfassen</translation>
    </message>
    <message>
        <source>Stop tracking</source>
        <translation>Erfassung beenden</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Activities</source>
        <translation>Tätigkeiten</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>WatsonReader</name>
    <message>
        <source>not a Watson frames file (a JSON list of frames)</source>
        <translation>keine Watson-Datei „frames“ (eine JSON-Liste von Frames)</translation>
    </message>
    <message>
        <source>not a Watson frames file: frame %1 is not a list of start, stop, project and id</source>
        <translation>keine Watson-Datei „frames“: Frame %1 ist keine Liste aus Start, Stopp, Projekt und ID</translation>
    </message>
    <message>
        <source>not the output of &quot;watson log --json&quot; (a JSON list of frames)</source>
        <translation>nicht die Ausgabe von „watson log --json“ (eine JSON-Liste von Frames)</translation>
    </message>
</context>
</TS>

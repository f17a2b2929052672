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
    <name>Activity</name>
    <message>
        <source>Duration must be atleast one second long</source>
        <translation>Die Dauer muss mindestens eine Sekunde betragen</translation>
    </message>
    <message>
        <source>An activity needs a uid.</source>
        <translation>Eine Tätigkeit braucht eine uid.</translation>
    </message>
    <message>
        <source>uid is empty</source>
        <translation>die uid ist leer</translation>
    </message>
    <message>
        <source>The activity could not be saved.</source>
        <translation>Die Tätigkeit konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Activity %1 lies outside the years %2 to %3</source>
        <translation>Die Tätigkeit %1 liegt außerhalb der Jahre %2 bis %3</translation>
    </message>
</context>
<context>
    <name>ActivityEditing</name>
    <message>
        <source>The activity changed meanwhile; open it again to edit its current version</source>
        <translation>Die Tätigkeit wurde inzwischen geändert; öffnen Sie sie erneut, um ihre aktuelle Fassung zu bearbeiten</translation>
    </message>
    <message>
        <source>The activity was deleted meanwhile</source>
        <translation>Die Tätigkeit wurde inzwischen gelöscht</translation>
    </message>
    <message>
        <source>Please specify invoiced status</source>
        <translation>Bitte geben Sie an, ob abgerechnet ist</translation>
    </message>
    <message>
        <source>The running activity cannot be deleted; stop it first</source>
        <translation>Die laufende Tätigkeit kann nicht gelöscht werden; beenden Sie sie zuerst</translation>
    </message>
    <message>
        <source>The running activity cannot be merged; stop it first</source>
        <translation>Die laufende Tätigkeit kann nicht zusammengeführt werden; beenden Sie sie zuerst</translation>
    </message>
    <message>
        <source>The start and the end must be valid dates</source>
        <translation>Beginn und Ende müssen gültige Daten sein</translation>
    </message>
    <message>
        <source>The start and the end must lie within the years %1 to %2</source>
        <translation>Beginn und Ende müssen in den Jahren %1 bis %2 liegen</translation>
    </message>
    <message>
        <source>No activity has the uid %1</source>
        <translation>Keine Tätigkeit hat die uid %1</translation>
    </message>
    <message>
        <source>No activity given</source>
        <translation>Keine Tätigkeit angegeben</translation>
    </message>
    <message>
        <source>Merging needs at least two activities</source>
        <translation>Zum Zusammenführen braucht es mindestens zwei Tätigkeiten</translation>
    </message>
    <message>
        <source>An activity with the uid %1 exists already</source>
        <translation>Eine Tätigkeit mit der uid %1 gibt es bereits</translation>
    </message>
</context>
<context>
    <name>ActivityExporter</name>
    <message>
        <source>Failed to write CSV data to file!</source>
        <translation>Die CSV-Daten konnten nicht in die Datei geschrieben werden!</translation>
    </message>
    <message>
        <source>Failed to write XML data to file!</source>
        <translation>Die XML-Daten konnten nicht in die Datei geschrieben werden!</translation>
    </message>
    <message>
        <source>Unknown export format!</source>
        <translation>Unbekanntes Exportformat!</translation>
    </message>
</context>
<context>
    <name>ActivityFileImport</name>
    <message>
        <source>Cannot open the temporary import store.</source>
        <translation>Der temporäre Datenbestand für den Import kann nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>ActivityImporter</name>
    <message>
        <source>The imported activities could not be saved.</source>
        <translation>Die importierten Tätigkeiten konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Cannot open a context of the main store.</source>
        <translation>Der Hauptdatenbestand kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The changes could not be saved to “%1”: %2</source>
        <translation>Die Änderungen konnten nicht in „%1“ gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>ActivityManager</name>
    <message>
        <source>Activity can not be empty!</source>
        <translation>Die Tätigkeit darf nicht leer sein!</translation>
    </message>
    <message>
        <source>Not tracking!</source>
        <translation>Es wird keine Zeit erfasst!</translation>
    </message>
    <message>
        <source>Some kind of error!</source>
        <translation>Ein Fehler ist aufgetreten!</translation>
    </message>
</context>
<context>
    <name>ActivityRules</name>
    <message>
        <source>it has no uid</source>
        <translation>keine uid</translation>
    </message>
    <message>
        <source>it has no valid start</source>
        <translation>kein gültiger Beginn</translation>
    </message>
    <message>
        <source>it has no valid end</source>
        <translation>kein gültiges Ende</translation>
    </message>
    <message>
        <source>it lies outside the years %1 to %2</source>
        <translation>außerhalb der Jahre %1 bis %2</translation>
    </message>
    <message>
        <source>it lasts less than one second</source>
        <translation>kürzer als eine Sekunde</translation>
    </message>
</context>
<context>
    <name>ActivityTokenType</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Tätigkeit</translation>
    </message>
</context>
<context>
    <name>ActivityTokenValue</name>
    <message>
        <source>Date, e.g. %1</source>
        <translation>Datum, z. B. %1</translation>
    </message>
    <message>
        <source>Time, e.g 23:12:45</source>
        <translation>Uhrzeit, z. B. 23:12:45</translation>
    </message>
    <message>
        <source>Date/time, e.g. %1</source>
        <translation>Datum/Uhrzeit, z. B. %1</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Month (01-12)</source>
        <translation>Monat (01–12)</translation>
    </message>
    <message>
        <source>Day of the month (01-31)</source>
        <translation>Tag des Monats (01–31)</translation>
    </message>
    <message>
        <source>Hour (00-59)</source>
        <translation>Stunde (00–59)</translation>
    </message>
    <message>
        <source>Minute (00-59)</source>
        <translation>Minute (00–59)</translation>
    </message>
    <message>
        <source>Second (00-59)</source>
        <translation>Sekunde (00–59)</translation>
    </message>
    <message>
        <source>Formatted, e.g. 01:12:45</source>
        <translation>Formatiert, z. B. 01:12:45</translation>
    </message>
    <message>
        <source>In minutes, e.g. 73</source>
        <translation>In Minuten, z. B. 73</translation>
    </message>
    <message>
        <source>Decimal hours, e.g. 1.21 for 01:12:45</source>
        <translation>Dezimalstunden, z. B. 1.21 für 01:12:45</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Project name</source>
        <translation>Projektname</translation>
    </message>
    <message>
        <source>Task tags (#)</source>
        <translation>Aufgaben (#)</translation>
    </message>
    <message>
        <source>Activity identifier (UID)</source>
        <translation>Kennung der Tätigkeit (UID)</translation>
    </message>
    <message>
        <source>Invoiced status (0 or 1)</source>
        <translation>Abrechnungsstand (0 oder 1)</translation>
    </message>
    <message>
        <source>Start date (%1)</source>
        <translation>Startdatum (%1)</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Start date/time</source>
        <translation>Startdatum/-zeit</translation>
    </message>
    <message>
        <source>End date (%1)</source>
        <translation>Enddatum (%1)</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>End date/time</source>
        <translation>Enddatum/-zeit</translation>
    </message>
    <message>
        <source>Start year</source>
        <translation>Startjahr</translation>
    </message>
    <message>
        <source>Start month</source>
        <translation>Startmonat</translation>
    </message>
    <message>
        <source>Start day of the month</source>
        <translation>Starttag des Monats</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>Startstunde</translation>
    </message>
    <message>
        <source>Start minute</source>
        <translation>Startminute</translation>
    </message>
    <message>
        <source>Start second</source>
        <translation>Startsekunde</translation>
    </message>
    <message>
        <source>End year</source>
        <translation>Endjahr</translation>
    </message>
    <message>
        <source>End month</source>
        <translation>Endmonat</translation>
    </message>
    <message>
        <source>End day of the month</source>
        <translation>Endtag des Monats</translation>
    </message>
    <message>
        <source>End hour</source>
        <translation>Endstunde</translation>
    </message>
    <message>
        <source>End minute</source>
        <translation>Endminute</translation>
    </message>
    <message>
        <source>End second</source>
        <translation>Endsekunde</translation>
    </message>
    <message>
        <source>Formatted duration</source>
        <translation>Formatierte Dauer</translation>
    </message>
    <message>
        <source>Duration in minutes</source>
        <translation>Dauer in Minuten</translation>
    </message>
    <message>
        <source>Duration as decimal hours</source>
        <translation>Dauer in Dezimalstunden</translation>
    </message>
    <message>
        <source>Invoiced status</source>
        <translation>Abrechnungsstand</translation>
    </message>
</context>
<context>
    <name>ActivityXMLReader</name>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>uid %1 (line %2): %3</source>
        <translation>uid %1 (Zeile %2): %3</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file declares XML entities, which are not accepted.</source>
        <translation>Die Datei deklariert XML-Entitäten, die nicht angenommen werden.</translation>
    </message>
    <message>
        <source>The &quot;activity&quot; element at line %1 nests elements deeper than %2 levels.</source>
        <translation>Das Element „activity“ in Zeile %1 verschachtelt Elemente tiefer als %2 Ebenen.</translation>
    </message>
    <message>
        <source>Not a well-formed XML file (line %1, column %2: %3)</source>
        <translation>Keine wohlgeformte XML-Datei (Zeile %1, Spalte %2: %3)</translation>
    </message>
    <message>
        <source>Not an XML file: it has no root element</source>
        <translation>Keine XML-Datei: Sie hat kein Wurzelelement</translation>
    </message>
    <message>
        <source>The file&apos;s root element is not &quot;activities&quot;</source>
        <translation>Das Wurzelelement der Datei ist nicht „activities“</translation>
    </message>
    <message>
        <source>The file holds no &quot;activity&quot; element</source>
        <translation>Die Datei enthält kein Element „activity“</translation>
    </message>
</context>
<context>
    <name>CSVTokenField</name>
    <message>
        <source>Start Date/Time</source>
        <translation>Startdatum/-zeit</translation>
    </message>
    <message>
        <source>End Date/Time</source>
        <translation>Enddatum/-zeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Tätigkeit</translation>
    </message>
</context>
<context>
    <name>Context</name>
    <message>
        <source>Reading the store failed: %1</source>
        <translation>Das Lesen des Datenbestands ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The changes could not be saved to “%1”: %2</source>
        <translation>Die Änderungen konnten nicht in „%1“ gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>ContextWriter</name>
    <message>
        <source>the %1 record %2 no longer exists</source>
        <translation>der Datensatz %2 (%1) existiert nicht mehr</translation>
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
    <name>DropboxAuthorization</name>
    <message>
        <source>This build of Pendulo has no Dropbox application key, so it cannot connect to Dropbox.</source>
        <translation>Diese Ausgabe von Pendulo hat keinen Dropbox-Anwendungsschlüssel und kann sich daher nicht mit Dropbox verbinden.</translation>
    </message>
</context>
<context>
    <name>DropboxCodeExchange</name>
    <message>
        <source>Dropbox gave no access token</source>
        <translation>Dropbox hat kein Zugriffstoken geliefert</translation>
    </message>
    <message>
        <source>Failed to retrieve Dropbox account info: %1</source>
        <translation>Die Angaben zum Dropbox-Konto konnten nicht abgerufen werden: %1</translation>
    </message>
    <message>
        <source>The Dropbox tokens could not be stored in the keychain</source>
        <translation>Die Dropbox-Token konnten nicht im Schlüsselbund gespeichert werden</translation>
    </message>
</context>
<context>
    <name>DropboxConnection</name>
    <message>
        <source>Could not connect with Dropbox: %1</source>
        <translation>Die Verbindung mit Dropbox ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Connected with Dropbox</source>
        <translation>Mit Dropbox verbunden</translation>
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
    <name>FolderMove</name>
    <message>
        <source>could not create %1</source>
        <translation>%1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>could not copy %1 to %2: %3</source>
        <translation>%1 konnte nicht nach %2 kopiert werden: %3</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 already exists</source>
        <translation>%1 existiert bereits</translation>
    </message>
    <message>
        <source>could not move %1 to %2: %3</source>
        <translation>%1 konnte nicht nach %2 verschoben werden: %3</translation>
    </message>
    <message>
        <source>could not move %1 to %2</source>
        <translation>%1 konnte nicht nach %2 verschoben werden</translation>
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
    <name>ImportStore</name>
    <message>
        <source>Cannot create a temporary import file in %1.</source>
        <translation>In %1 kann keine temporäre Importdatei angelegt werden.</translation>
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
    <name>ObjectStore</name>
    <message>
        <source>The store file “%1” is damaged: %2</source>
        <translation>Die Datenbestandsdatei „%1“ ist beschädigt: %2</translation>
    </message>
    <message>
        <source>its header names no valid page size.</source>
        <translation>ihr Kopf nennt keine gültige Seitengröße.</translation>
    </message>
    <message>
        <source>the file is shorter than its header says.</source>
        <translation>die Datei ist kürzer, als ihr Kopf angibt.</translation>
    </message>
    <message>
        <source>the file is shorter than its tables.</source>
        <translation>die Datei ist kürzer als ihre Tabellen.</translation>
    </message>
    <message>
        <source>the first page of “%1” is overwritten.</source>
        <translation>die erste Seite von „%1“ ist überschrieben.</translation>
    </message>
    <message>
        <source>The file “%1” is not a Pendulo store (it is another program&apos;s database).</source>
        <translation>Die Datei „%1“ ist kein Pendulo-Datenbestand (sie ist die Datenbank eines anderen Programms).</translation>
    </message>
    <message>
        <source>a newer Pendulo</source>
        <translation>einem neueren Pendulo</translation>
    </message>
    <message>
        <source>an older Pendulo and needs migrating</source>
        <translation>einem älteren Pendulo und muss umgewandelt werden</translation>
    </message>
    <message>
        <source>The store file “%1” has model version %2 (written by %3); this Pendulo opens version %4.</source>
        <translation>Die Datenbestandsdatei „%1“ hat die Modellversion %2 (geschrieben von %3); dieses Pendulo öffnet Version %4.</translation>
    </message>
    <message>
        <source>the table “%1” is missing.</source>
        <translation>die Tabelle „%1“ fehlt.</translation>
    </message>
    <message>
        <source>The store file “%1” could not be read: %2</source>
        <translation>Die Datenbestandsdatei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file “%1” is not a Pendulo store (it is no SQLite database).</source>
        <translation>Die Datei „%1“ ist kein Pendulo-Datenbestand (sie ist keine SQLite-Datenbank).</translation>
    </message>
    <message>
        <source>its header is cut short.</source>
        <translation>ihr Kopf ist abgeschnitten.</translation>
    </message>
    <message>
        <source>The store “%1” is not a file.</source>
        <translation>Der Datenbestand „%1“ ist keine Datei.</translation>
    </message>
    <message>
        <source>The folder of the store “%1” does not exist.</source>
        <translation>Der Ordner des Datenbestands „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The store file “%1” could not be opened: %2</source>
        <translation>Die Datenbestandsdatei „%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>PDDropboxSyncBackend</name>
    <message>
        <source>Dropbox is not connected. Please configure Dropbox sync in preferences</source>
        <translation>Dropbox ist nicht verbunden. Bitte richten Sie die Synchronisierung mit Dropbox in den Einstellungen ein</translation>
    </message>
    <message>
        <source>Dropbox no longer accepts Pendulo&apos;s access to your account, so Pendulo has disconnected from Dropbox. Connect with Dropbox again in the preferences to go on syncing.</source>
        <translation>Dropbox lässt Pendulo nicht mehr auf Ihr Konto zugreifen, daher hat Pendulo die Verbindung zu Dropbox getrennt. Verbinden Sie sich in den Einstellungen erneut mit Dropbox, um weiter zu synchronisieren.</translation>
    </message>
    <message>
        <source>Updating oauth token...</source>
        <translation>OAuth-Token wird erneuert …</translation>
    </message>
    <message>
        <source>Failed to store new oauth token</source>
        <translation>Das neue OAuth-Token konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Retrieving account info ...</source>
        <translation>Kontoangaben werden abgerufen …</translation>
    </message>
    <message>
        <source>Failed to retrieve Dropbox account info: %1</source>
        <translation>Die Angaben zum Dropbox-Konto konnten nicht abgerufen werden: %1</translation>
    </message>
    <message>
        <source>Retrieving list of changes...</source>
        <translation>Liste der Änderungen wird abgerufen …</translation>
    </message>
    <message>
        <source>Merging changes</source>
        <translation>Änderungen werden zusammengeführt</translation>
    </message>
    <message>
        <source>No revision found in metadata</source>
        <translation>Keine Revision in den Metadaten gefunden</translation>
    </message>
    <message>
        <source>Cannot replace %1</source>
        <translation>%1 kann nicht ersetzt werden</translation>
    </message>
    <message>
        <source>Failed to retrieve %1 file. Status code: %2</source>
        <translation>Die Datei %1 konnte nicht abgerufen werden. Statuscode: %2</translation>
    </message>
    <message>
        <source>Failed to get revision data for file %1. %2</source>
        <translation>Die Revisionsdaten der Datei %1 konnten nicht ermittelt werden. %2</translation>
    </message>
    <message>
        <source>Invalid revision for %1 file. Expected revision: %2, received revision: %3. File has been changed on Dropbox.</source>
        <translation>Ungültige Revision der Datei %1. Erwartete Revision: %2, erhaltene Revision: %3. Die Datei wurde auf Dropbox geändert.</translation>
    </message>
    <message>
        <source>Failed to move file %1 to cache. %2</source>
        <translation>Die Datei %1 konnte nicht in den Zwischenspeicher verschoben werden. %2</translation>
    </message>
    <message>
        <source>Failed to read file %1. %2</source>
        <translation>Die Datei %1 konnte nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Failed to parse revision from uploaded file %1. %2</source>
        <translation>Die Revision der hochgeladenen Datei %1 konnte nicht gelesen werden. %2</translation>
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
    <name>PDSyncService</name>
    <message>
        <source>Sync. operation cancelled</source>
        <translation>Synchronisierung abgebrochen</translation>
    </message>
    <message>
        <source>Sync operation completed!</source>
        <translation>Synchronisierung abgeschlossen!</translation>
    </message>
    <message>
        <source>Skipped %1 activities that break the activity rules</source>
        <translation>%1 Tätigkeiten übersprungen, die gegen die Regeln für Tätigkeiten verstoßen</translation>
    </message>
    <message>
        <source>Sync completed!</source>
        <translation>Synchronisierung fertig!</translation>
    </message>
    <message>
        <source>Cancelling sync operation...</source>
        <translation>Synchronisierung wird abgebrochen …</translation>
    </message>
    <message>
        <source>Processing deleted activities...</source>
        <translation>Gelöschte Tätigkeiten werden verarbeitet …</translation>
    </message>
    <message>
        <source>Merging data from %1.json</source>
        <translation>Daten aus %1.json werden zusammengeführt</translation>
    </message>
    <message>
        <source>Nothing to update, skipping file %1</source>
        <translation>Nichts zu aktualisieren, Datei %1 wird übersprungen</translation>
    </message>
    <message>
        <source>Exporting activities for: %1</source>
        <translation>Tätigkeiten werden exportiert für: %1</translation>
    </message>
    <message>
        <source>Cleaning up files ...</source>
        <translation>Dateien werden aufgeräumt …</translation>
    </message>
    <message>
        <source>Error occurred</source>
        <translation>Ein Fehler ist aufgetreten</translation>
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
    <name>PdMigrationManager</name>
    <message>
        <source>Could not create the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Could not move %1 to %2: %3</source>
        <translation>%1 konnte nicht nach %2 verschoben werden: %3</translation>
    </message>
    <message>
        <source>The store %1 has model version %2, which is newer than this version of Pendulo can open (%3).</source>
        <translation>Der Datenbestand %1 hat die Modellversion %2, die neuer ist, als diese Version von Pendulo öffnen kann (%3).</translation>
    </message>
    <message>
        <source>The store %1 has no known model version (found %2); it is not a Pendulo store.</source>
        <translation>Der Datenbestand %1 hat keine bekannte Modellversion (gefunden: %2); er ist kein Pendulo-Datenbestand.</translation>
    </message>
    <message>
        <source>No models found in bundle</source>
        <translation>Im Programm wurden keine Modelle gefunden</translation>
    </message>
    <message>
        <source>Failed to get version for model</source>
        <translation>Die Version des Modells konnte nicht ermittelt werden</translation>
    </message>
    <message>
        <source>No model found for version %1</source>
        <translation>Kein Modell für Version %1 gefunden</translation>
    </message>
    <message>
        <source>Cannot infer a mapping from model version %1 to %2: %3.%4 has no value in the older model</source>
        <translation>Keine Zuordnung von Modellversion %1 zu %2 ableitbar: %3.%4 hat im älteren Modell keinen Wert</translation>
    </message>
    <message>
        <source>Cannot infer a mapping from model version %1 to %2: %3</source>
        <translation>Keine Zuordnung von Modellversion %1 zu %2 ableitbar: %3</translation>
    </message>
    <message>
        <source>Mapping model not found!</source>
        <translation>Zuordnungsmodell nicht gefunden!</translation>
    </message>
    <message>
        <source>Could not create a migration folder from %1: %2</source>
        <translation>Aus %1 konnte kein Ordner für die Umwandlung angelegt werden: %2</translation>
    </message>
    <message>
        <source>Failed to migrate the store %1 to model version %2: %3</source>
        <translation>Der Datenbestand %1 konnte nicht in die Modellversion %2 umgewandelt werden: %3</translation>
    </message>
    <message>
        <source>Can&apos;t create backup of current store, can&apos;t generate unique dir</source>
        <translation>Keine Sicherung des aktuellen Datenbestands möglich: Es lässt sich kein eindeutiger Ordner anlegen</translation>
    </message>
    <message>
        <source>Could not move %1 to %2.</source>
        <translation>%1 konnte nicht nach %2 verschoben werden.</translation>
    </message>
    <message>
        <source>The store was left unchanged.</source>
        <translation>Der Datenbestand blieb unverändert.</translation>
    </message>
    <message>
        <source>The previous data is in %1.</source>
        <translation>Die bisherigen Daten liegen in %1.</translation>
    </message>
    <message>
        <source>Could not put the migrated store in place at %1: %2. %3</source>
        <translation>Der umgewandelte Datenbestand konnte nicht nach %1 gebracht werden: %2. %3</translation>
    </message>
</context>
<context>
    <name>PdSettings</name>
    <message>
        <source>the settings file %1 is not in a format Pendulo can read</source>
        <translation>die Einstellungsdatei %1 liegt nicht in einem Format vor, das Pendulo lesen kann</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 ist ein Ordner</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot write to %1: %2</source>
        <translation>in %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write the settings file %1</source>
        <translation>die Einstellungsdatei %1 kann nicht geschrieben werden</translation>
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
    <name>ReportQuery</name>
    <message>
        <source>The activities could not be read: %1</source>
        <translation>Die Tätigkeiten konnten nicht gelesen werden: %1</translation>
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
    <name>StorageErrors</name>
    <message>
        <source>Expected a file to store application data, found a directory (%1).</source>
        <translation>Für die Daten des Programms wurde eine Datei erwartet, aber ein Ordner gefunden (%1).</translation>
    </message>
    <message>
        <source>Expected a directory to store application data, found a file (%1).</source>
        <translation>Für die Daten des Programms wurde ein Ordner erwartet, aber eine Datei gefunden (%1).</translation>
    </message>
    <message>
        <source>Expected a folder to store application data, found a file (%1).</source>
        <translation>Für die Daten des Programms wurde ein Ordner erwartet, aber eine Datei gefunden (%1).</translation>
    </message>
    <message>
        <source>Failed to initialize the store</source>
        <translation>Der Datenbestand konnte nicht eingerichtet werden</translation>
    </message>
    <message>
        <source>There was an error building up the data file.</source>
        <translation>Beim Anlegen der Datendatei ist ein Fehler aufgetreten.</translation>
    </message>
</context>
<context>
    <name>StoreController</name>
    <message>
        <source>Could not create the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Could not save changes while quitting.  Quit anyway?</source>
        <translation>Die Änderungen konnten beim Beenden nicht gespeichert werden. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>Quitting now will lose any changes you have made since the last successful save</source>
        <translation>Wenn Sie jetzt beenden, gehen alle Änderungen seit dem letzten erfolgreichen Speichern verloren</translation>
    </message>
    <message>
        <source>Quit anyway</source>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>StoreErrors</name>
    <message>
        <source>The store file “%1” is damaged: %2</source>
        <translation>Die Datenbestandsdatei „%1“ ist beschädigt: %2</translation>
    </message>
    <message>
        <source>The store file “%1” could not be opened: no space left on the device of %2.</source>
        <translation>Die Datenbestandsdatei „%1“ konnte nicht geöffnet werden: Auf dem Gerät von %2 ist kein Platz mehr frei.</translation>
    </message>
    <message>
        <source>The store file “%1” could not be opened: cannot write to %2.</source>
        <translation>Die Datenbestandsdatei „%1“ konnte nicht geöffnet werden: In %2 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The store file “%1” could not be opened: %2</source>
        <translation>Die Datenbestandsdatei „%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Multiple validation errors occurred.</source>
        <translation>Mehrere Prüffehler sind aufgetreten.</translation>
    </message>
</context>
<context>
    <name>SyncCacheFolder</name>
    <message>
        <source>Cache path is not a directory: &quot;%1&quot;!</source>
        <translation>Der Pfad des Zwischenspeichers ist kein Ordner: „%1“!</translation>
    </message>
    <message>
        <source>Failed to create caches directory: &quot;%1&quot;!</source>
        <translation>Der Ordner des Zwischenspeichers konnte nicht angelegt werden: „%1“!</translation>
    </message>
    <message>
        <source>Failed to remove file from cache: %1. %2</source>
        <translation>Die Datei konnte nicht aus dem Zwischenspeicher entfernt werden: %1. %2</translation>
    </message>
</context>
<context>
    <name>SyncDeletedIndex</name>
    <message>
        <source>Failed to read deleted items! %1</source>
        <translation>Die gelöschten Einträge konnten nicht gelesen werden! %1</translation>
    </message>
    <message>
        <source>Failed to write data to local deleted.json file: %1</source>
        <translation>Die Daten konnten nicht in die lokale Datei deleted.json geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>SyncFailure</name>
    <message>
        <source>Local storage error: %1</source>
        <translation>Fehler im lokalen Datenbestand: %1</translation>
    </message>
    <message>
        <source>Local storage error (%1): %2</source>
        <translation>Fehler im lokalen Datenbestand (%1): %2</translation>
    </message>
</context>
<context>
    <name>SyncJson</name>
    <message>
        <source>Invalid json file content!</source>
        <translation>Ungültiger Inhalt der JSON-Datei!</translation>
    </message>
    <message>
        <source>Invalid data for activity(1)!</source>
        <translation>Ungültige Daten für die Tätigkeit (1)!</translation>
    </message>
    <message>
        <source>Invalid data for activity(2)!</source>
        <translation>Ungültige Daten für die Tätigkeit (2)!</translation>
    </message>
    <message>
        <source>Invalid data for activity(3)!</source>
        <translation>Ungültige Daten für die Tätigkeit (3)!</translation>
    </message>
    <message>
        <source>Invalid data for activity(4)!</source>
        <translation>Ungültige Daten für die Tätigkeit (4)!</translation>
    </message>
    <message>
        <source>No UID for activity!</source>
        <translation>Keine UID für die Tätigkeit!</translation>
    </message>
    <message>
        <source>No start time for activity!</source>
        <translation>Keine Startzeit für die Tätigkeit!</translation>
    </message>
    <message>
        <source>No end time for activity!</source>
        <translation>Keine Endzeit für die Tätigkeit!</translation>
    </message>
    <message>
        <source>Start time for activity is greater than end time</source>
        <translation>Die Startzeit der Tätigkeit liegt nach der Endzeit</translation>
    </message>
    <message>
        <source>Invalid activity: %1</source>
        <translation>Ungültige Tätigkeit: %1</translation>
    </message>
    <message>
        <source>No &apos;created at&apos; time for activity!</source>
        <translation>Kein Erstellungszeitpunkt für die Tätigkeit!</translation>
    </message>
    <message>
        <source>No &apos;modified at&apos; time for activity!</source>
        <translation>Kein Änderungszeitpunkt für die Tätigkeit!</translation>
    </message>
    <message>
        <source>No text for activity!</source>
        <translation>Kein Text für die Tätigkeit!</translation>
    </message>
    <message>
        <source>Invalid invoiced value for activity!</source>
        <translation>Ungültiger Abrechnungswert für die Tätigkeit!</translation>
    </message>
    <message>
        <source>Invalid invoiced value for activity (0/1)!</source>
        <translation>Ungültiger Abrechnungswert für die Tätigkeit (0/1)!</translation>
    </message>
    <message>
        <source>Failed to load json file. %1</source>
        <translation>Die JSON-Datei konnte nicht geladen werden. %1</translation>
    </message>
    <message>
        <source>Failed to load json file. The file holds no list of activities.</source>
        <translation>Die JSON-Datei konnte nicht geladen werden. Die Datei enthält keine Liste von Tätigkeiten.</translation>
    </message>
    <message>
        <source>element %1: %2</source>
        <translation>Element %1: %2</translation>
    </message>
    <message>
        <source>activity %1: %2</source>
        <translation>Tätigkeit %1: %2</translation>
    </message>
    <message>
        <source>Failed to read deleted.json %1</source>
        <translation>deleted.json konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>deleted.json does not contain array of items!</source>
        <translation>deleted.json enthält keine Liste von Einträgen!</translation>
    </message>
    <message>
        <source>Invalid deleted.json entity (uid: %1; deleted_at: %2).</source>
        <translation>Ungültiger Eintrag in deleted.json (uid: %1; deleted_at: %2).</translation>
    </message>
    <message>
        <source>Invalid date for deleted.json entity (uid: %1; deleted_at: %2).</source>
        <translation>Ungültiges Datum eines Eintrags in deleted.json (uid: %1; deleted_at: %2).</translation>
    </message>
    <message>
        <source>The file is larger than %1 MiB.</source>
        <translation>Die Datei ist größer als %1 MiB.</translation>
    </message>
</context>
<context>
    <name>SyncMonthFiles</name>
    <message>
        <source>Failed to merge data from file: %1. %2</source>
        <translation>Die Daten aus der Datei konnten nicht zusammengeführt werden: %1. %2</translation>
    </message>
    <message>
        <source>Skipped in %1: %2</source>
        <translation>Übersprungen in %1: %2</translation>
    </message>
    <message>
        <source>Not exported: activity %1: %2</source>
        <translation>Nicht exportiert: Tätigkeit %1: %2</translation>
    </message>
    <message>
        <source>Number of activities for: %1 %2</source>
        <translation>Anzahl der Tätigkeiten für %1: %2</translation>
    </message>
    <message>
        <source>Nothing changed for %1. Skipping.</source>
        <translation>Für %1 hat sich nichts geändert. Wird übersprungen.</translation>
    </message>
    <message>
        <source>Exporting activities for %1</source>
        <translation>Tätigkeiten für %1 werden exportiert</translation>
    </message>
    <message>
        <source>Failed to write json data file %1! %2</source>
        <translation>Die JSON-Datendatei %1 konnte nicht geschrieben werden! %2</translation>
    </message>
    <message>
        <source>Failed to cleanup cache file in local storage!</source>
        <translation>Die Zwischenspeicherdatei im lokalen Speicher konnte nicht aufgeräumt werden!</translation>
    </message>
    <message>
        <source>Failed to cleanup file in local storage!</source>
        <translation>Die Datei im lokalen Speicher konnte nicht aufgeräumt werden!</translation>
    </message>
</context>
<context>
    <name>SyncStoreMerge</name>
    <message>
        <source>Failed to check if activity is deleted</source>
        <translation>Es konnte nicht geprüft werden, ob die Tätigkeit gelöscht ist</translation>
    </message>
    <message>
        <source>Failed to process activity!</source>
        <translation>Die Tätigkeit konnte nicht verarbeitet werden!</translation>
    </message>
</context>
<context>
    <name>TimewarriorReader</name>
    <message>
        <source>not a Timewarrior export (a JSON list of intervals)</source>
        <translation>kein Timewarrior-Export (eine JSON-Liste von Intervallen)</translation>
    </message>
    <message>
        <source>interval @%1</source>
        <translation>Intervall @%1</translation>
    </message>
    <message>
        <source>interval %1</source>
        <translation>Intervall %1</translation>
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
    <message>
        <source>frame %1</source>
        <translation>Frame %1</translation>
    </message>
</context>
</TS>

/*
 * Tests the XDG autostart entry that starts the helper at login: where the .desktop file goes,
 * what it contains, and that enabling writes it and disabling removes it. readEntry parses the
 * written file back into key/value pairs. Other tests cover failure reporting, refusing
 * identifiers that are not a plain file name, choosing the folder from XDG_CONFIG_HOME, and
 * quoting the program path for the Exec line.
 */
#include "TestHome.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Also the base of the file name: the entry lives at <configHome>/autostart/<HelperId>.desktop.
const QString HelperId = QStringLiteral("com.penduloapp.PenduloHelper");

// The "key=value" lines of the entry's [Desktop Entry] group.
QMap<QString, QString> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops blank lines, so the group header must be the first non-empty
    // line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QMap<QString, QString> entry;
    // value(0) gives an empty string for an empty file, which then returns an empty map.
    if (lines.value(0) != u"[Desktop Entry]")
        return entry;
    for (const QString &line : lines.mid(1)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Requiring equals > 0 skips lines without '=' and lines with an empty key; a repeated key
        // keeps its last value.
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    return entry;
}

// Restores XDG_CONFIG_HOME when a test changes it.
class ConfigHomeOverride
{
public:
    explicit ConfigHomeOverride(const QByteArray &value)
        : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", value);
    }
    ~ConfigHomeOverride() { qputenv("XDG_CONFIG_HOME", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so files from one test do not show up in the next.
    void init() { TestHome::reset(); }

    void enablingWritesAStartableEntry()
    {
        XdgAutostartLoginItem loginItem;
        const QString path =
            TestHome::configHome() + QStringLiteral("/autostart/com.penduloapp.PenduloHelper.desktop");
        QCOMPARE(XdgAutostartLoginItem::entryPath(HelperId), path);
        QVERIFY(!loginItem.isEnabled(HelperId));

        QVERIFY(loginItem.setEnabled(HelperId, true));
        QVERIFY(loginItem.isEnabled(HelperId));
        const QMap<QString, QString> entry = readEntry(path);
        QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
        QCOMPARE(entry.value("Exec"), QStringLiteral("pendulo-helper"));
        QVERIFY(!entry.value("Name").isEmpty());
        // Any positive delay passes; the exact value is not fixed here.
        QVERIFY(entry.value("X-GNOME-Autostart-Delay").toInt() > 0);
        // Under the XDG autostart rules Hidden=true would make the entry count as removed, so it
        // must be absent.
        QVERIFY(!entry.contains("Hidden"));

        // Enabling again rewrites the entry in place.
        QVERIFY(loginItem.setEnabled(HelperId, true));
        // Exactly one file in the folder: the second enable replaced the entry and left no extra
        // file behind.
        QCOMPARE(QDir(TestHome::configHome() + QStringLiteral("/autostart")).entryList(QDir::Files).size(),
                 1);
    }

    void disablingRemovesTheEntry()
    {
        XdgAutostartLoginItem loginItem;
        // Disabling when no entry exists counts as success.
        QVERIFY(loginItem.setEnabled(HelperId, false)); // nothing there: already removed
        QVERIFY(loginItem.setEnabled(HelperId, true));
        QVERIFY(loginItem.setEnabled(HelperId, false));
        QVERIFY(!QFile::exists(XdgAutostartLoginItem::entryPath(HelperId)));
        QVERIFY(!loginItem.isEnabled(HelperId));
    }

    void failuresAreReported()
    {
        XdgAutostartLoginItem loginItem;
        const QString autostart = TestHome::configHome() + QStringLiteral("/autostart");

        // A file where the autostart folder belongs: the entry cannot be written.
        QFile blocker(autostart);
        // A plain file at the folder's path makes the autostart folder impossible to create.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!loginItem.setEnabled(HelperId, true));
        QVERIFY(!loginItem.isEnabled(HelperId));
        // The blocker is removed so that the next step can create folders along the entry's path.
        QVERIFY(QFile::remove(autostart));

        // A folder with content where the entry belongs: it cannot be removed.
        QVERIFY(QDir().mkpath(XdgAutostartLoginItem::entryPath(HelperId) + QStringLiteral("/inside")));
        QVERIFY(!loginItem.setEnabled(HelperId, false));
    }

    void refusesIdentifiersThatAreNoFileName_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("empty") << QString();
        QTest::newRow("path") << QStringLiteral("../evil");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("hidden") << QStringLiteral(".hidden");
    }

    void refusesIdentifiersThatAreNoFileName()
    {
        QFETCH(QString, identifier);
        XdgAutostartLoginItem loginItem;
        QVERIFY(!loginItem.setEnabled(identifier, true));
        // A refused identifier must not create anything under the config home, not even the
        // autostart folder.
        QVERIFY(QDir(TestHome::configHome()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void followsXdgConfigHome_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("expected");

        const QString fallback = QDir::homePath() + QStringLiteral("/.config/autostart");
        QTest::newRow("absolute") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/autostart");
        QTest::newRow("unset") << QByteArray() << fallback;
        // A relative XDG_CONFIG_HOME is ignored like an unset one, giving ~/.config/autostart.
        QTest::newRow("relative") << QByteArray("cfg") << fallback;
    }

    void followsXdgConfigHome()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expected);
        // Puts the variable back when the row ends, so the other rows and tests see the saved
        // value.
        const ConfigHomeOverride override(configHome);
        QCOMPARE(XdgAutostartLoginItem::autostartDirectory(), expected);
    }

    void quotesTheProgramInExec_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");

        QTest::newRow("name") << "pendulo-helper"
                              << "pendulo-helper";
        QTest::newRow("space") << "/opt/My Apps/pendulo-helper"
                               << "\"/opt/My Apps/pendulo-helper\"";
        // A literal percent sign is doubled, because '%' starts a field code in Exec.
        QTest::newRow("percent") << "/opt/100%/pendulo-helper"
                                 << "/opt/100%%/pendulo-helper";
        // Inside quotes '$' is escaped with a backslash, and that backslash is doubled when
        // written to the file, giving "/opt/a\\$b/pendulo-helper" in the entry.
        QTest::newRow("dollar") << "/opt/a$b/pendulo-helper"
                                << "\"/opt/a\\\\$b/pendulo-helper\"";
        // The quote gets the same treatment: escaped, then its backslash doubled, giving
        // "/opt/a\\"b/h".
        QTest::newRow("quote") << "/opt/a\"b/h"
                               << "\"/opt/a\\\\\"b/h\"";
    }

    void quotesTheProgramInExec()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostartLoginItem::execArgument(program), exec);
        // The newlines on both sides make sure the quoted value is the whole Exec line, not just
        // part of one.
        QVERIFY(XdgAutostartLoginItem(program).entryContents().contains("\nExec=" + exec.toUtf8() + '\n'));
    }
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_LoginItem.moc"

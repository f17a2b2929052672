/*
 * Checks that the settings documentation and the settings table agree in both directions. It reads
 * the Markdown file and collects every backticked key from the first column of the key tables,
 * together with its Form and When cells and its line. It then requires each described setting to
 * be documented with a matching form word and read time, and each documented key to name a known
 * setting. Failures name the key and its line in the file.
 */
#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// The path climbs three folders above the test data folder; cleanPath folds the ".." parts so a
// failed open shows a plain path.
const QString DocPath = QDir::cleanPath(QStringLiteral(PENDULO_TEST_DATA_DIR "/../../../docs/settings.md"));

// One row of a key table of the settings documentation.
struct DocumentedKey
{
    // Trimmed text of the Form column, compared by prefix against formWord.
    QString form;
    // Trimmed text of the When column, which must be exactly "start" or "use".
    QString when;
    // One-based line number in the file, used only in failure messages.
    int line = 0;
};

// The keys named in the first column of the key tables, with their Form and When columns. The tables of
// stored forms and of old keys name no current keys.
QHash<QString, DocumentedKey> documentedKeys(const QString &text)
{
    // Static so it is compiled once; it captures the text between each pair of backticks, so "`a`,
    // `b`" yields a and b.
    static const QRegularExpression backticked(QStringLiteral("`([^`]+)`"));
    QHash<QString, DocumentedKey> keys;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A "## " heading sets the section until the next heading; rows before the first heading
        // have an empty section and are read.
        if (line.startsWith(QLatin1String("## ")))
            section = line.mid(3).trimmed();
        if (section == u"Stored forms" || section == u"Keys of older versions" || !line.startsWith(u'|'))
            continue;
        // Splitting "| `k` | boolean | start |" on '|' gives an empty cell before the first bar,
        // so index 1 is the key, 2 the Form and 3 the When. Header and separator rows drop out
        // because their first cell does not begin with a backtick.
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 4 || !cells.at(1).trimmed().startsWith(u'`'))
            continue;
        // Every key in one cell gets the same Form and When; a key listed in two rows keeps its
        // last row, since insert replaces.
        for (auto match = backticked.globalMatch(cells.at(1)); match.hasNext();)
            keys.insert(match.next().captured(1), {cells.at(2).trimmed(), cells.at(3).trimmed(), int(i + 1)});
    }
    return keys;
}

// Gives the word the Form column must begin with; Text and Geometry share "string". The empty
// result follows only a value outside the enumeration, and an empty prefix would match any cell.
QString formWord(SettingDescription::Form form)
{
    using Form = SettingDescription::Form;
    switch (form) {
    case Form::Boolean:
        return QStringLiteral("boolean");
    case Form::OneZero:
        return QStringLiteral("\"1\"/\"0\"");
    case Form::Integer:
        return QStringLiteral("integer");
    case Form::DecimalText:
        return QStringLiteral("decimal text");
    case Form::Text:
    case Form::Geometry:
        return QStringLiteral("string");
    case Form::Date:
        return QStringLiteral("date");
    case Form::FieldList:
        return QStringLiteral("export format");
    case Form::QtState:
        return QStringLiteral("Qt state (bytes)");
    }
    return {};
}

} // namespace

// docs/settings.md names exactly the settings of the table, each with its stored form and when it is read.
class TestSettingsDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentationNamesEverySettingAndNoOther()
    {
        QFile file(DocPath);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(DocPath));
        const QHash<QString, DocumentedKey> documented = documentedKeys(QString::fromUtf8(file.readAll()));
        QVERIFY(!documented.isEmpty());

        QStringList missing;
        for (const SettingDescription &description : SettingDescriptions::all()) {
            const auto doc = documented.constFind(description.key);
            if (doc == documented.cend()) {
                missing.append(description.key);
                continue;
            }
            const QString where = QStringLiteral("%1 (line %2)").arg(description.key).arg(doc->line);
            // A prefix match lets the column add detail after the form word.
            QVERIFY2(doc->form.startsWith(formWord(description.form)), qPrintable(where));
            const bool atStart = description.readAt == SettingDescription::ReadAt::Creation;
            // Creation must read "start"; every other read time must read "use".
            QVERIFY2(doc->when == (atStart ? u"start" : u"use"), qPrintable(where));
        }
        // Missing keys are gathered first so that one run reports all of them.
        QVERIFY2(missing.isEmpty(), qPrintable(u"not documented: "_qs + missing.join(u", ")));

        QStringList unknown;
        for (auto it = documented.cbegin(); it != documented.cend(); ++it) {
            // This is the reverse direction: a documented key with no description fails, reported
            // with its line.
            if (!SettingDescriptions::find(it.key()))
                unknown.append(QStringLiteral("%1 (line %2)").arg(it.key()).arg(it->line));
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(u"no such setting: "_qs + unknown.join(u", ")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsDocs)
#include "tst_SettingsDocs.moc"

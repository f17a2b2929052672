/*
 * Carries out the "settings" verb. With no arguments it lists every entry, with a key it shows
 * that entry, and with a key and a value it writes the entry. The SettingsTable is built before
 * the arguments are parsed, because the help epilogue lists its keys. A write is confirmed by
 * reading the entry back after any save error has been checked.
 */
#include "cli/SettingsCommand.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/FieldCodeList.h"
#include "cli/SettingsTable.h"
#include "cli/VerbArguments.h"

namespace {

const QString Verb = QStringLiteral("settings");

// Keys are padded to the longest one, so the value descriptions start in one column.
QString keysHelp(const SettingsTable &table)
{
    qsizetype width = 0;
    for (const SettingsTable::Entry &entry : table.entries())
        width = std::max(width, entry.key.size());
    QString text = QStringLiteral("Settings:\n");
    for (const SettingsTable::Entry &entry : table.entries()) {
        text += QStringLiteral("  %1  %2%3\n")
                    .arg(entry.key.leftJustified(width), entry.values,
                         entry.isReadOnly() ? QStringLiteral(" (read only)") : QString());
    }
    return text;
}

QString epilogue(const SettingsTable &table)
{
    // The key list, the rules for values, the field codes from FieldCodeList and the examples make
    // up the help text after the options.
    return keysHelp(table) +
           QStringLiteral(
               "\nBooleans take true/false, yes/no, on/off or 1/0. A value that is not one of a setting's\n"
               "values is refused and nothing is stored; a count or interval beyond its range is stored as\n"
               "the nearest end of the range (the value stored is printed). A running desktop program takes\n"
               "a change over within two seconds.\n"
               "\ncsv_row_format lists the CSV columns as field codes separated by commas; \"default\"\n"
               "restores the default columns. xml_properties lists the XML attributes added to the fixed\n"
               "uid, invoiced, from and to as NAME=CODE separated by commas (names other than uid, from\n"
               "and to; spaces inside become \"-\"). A code of another field type is written TYPE:CODE\n"
               "(types 100 date, 200 duration, 400 activity). Field codes:\n") +
           FieldCodeList::codesHelp() +
           QStringLiteral("\nExamples:\n"
                          "  pendulo settings recentItemsCount 20\n"
                          "  pendulo settings csv_row_format \"110, 120, 170, 301, 401, 400\"\n"
                          "  pendulo settings xml_properties \"project=401, tasks=402\"\n");
}

int list(const SettingsTable &table)
{
    QString output;
    for (const SettingsTable::Entry &entry : table.entries())
        output += QStringLiteral("%1 = %2\n").arg(entry.key, entry.read());
    CliStatus::print(output);
    return CliStatus::Success;
}

} // namespace

int SettingsCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QStringLiteral("[KEY [VALUE]]"),
                       QStringLiteral("Lists every setting with its value, shows one setting, or sets one."));
    verb.parser().addPositionalArgument(QStringLiteral("KEY"), QStringLiteral("The setting to show or set."),
                                        QStringLiteral("[KEY"));
    verb.parser().addPositionalArgument(QStringLiteral("VALUE"), QStringLiteral("The new value."),
                                        QStringLiteral("[VALUE]]"));

    // The session and table come first, because the help epilogue below needs the table's keys.
    CliSession session;
    SettingsTable table(session.settings(), session.exportFormats());
    verb.setHelpEpilogue(epilogue(table));

    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // Takes zero to two positional arguments; each count selects one of the three actions below.
    if (const std::optional<int> status = verb.expectPositional(0, 2))
        return *status;

    const QStringList positional = verb.parser().positionalArguments();
    if (positional.isEmpty())
        return list(table);

    // An unknown key is a usage error that points to --help.
    const SettingsTable::Entry *entry = table.find(positional.at(0));
    if (!entry)
        return CliStatus::fail(
            Verb,
            QStringLiteral("unknown setting \"%1\"; see 'pendulo settings --help'").arg(positional.at(0)),
            CliStatus::UsageError);
    if (positional.size() == 1) {
        CliStatus::print(entry->read() + QLatin1Char('\n'));
        return CliStatus::Success;
    }

    // A read-only entry is refused before any write is tried, and the refusal counts as Failure.
    if (entry->isReadOnly())
        return CliStatus::fail(Verb, QStringLiteral("%1 is read only (%2)").arg(entry->key, entry->values),
                               CliStatus::Failure);
    // An empty problem means the value was accepted; otherwise nothing is stored and this is a
    // usage error.
    const QString problem = entry->write(positional.at(1));
    if (!problem.isEmpty())
        return CliStatus::fail(
            Verb,
            QStringLiteral("invalid value \"%1\" for %2: %3").arg(positional.at(1), entry->key, problem),
            CliStatus::UsageError);
    // A value can be accepted and still fail to be saved, so the settings' write error is checked
    // separately.
    const QString writeError = session.settings().writeError();
    if (!writeError.isEmpty())
        return CliStatus::fail(Verb, QStringLiteral("%1 was not saved: %2").arg(entry->key, writeError),
                               CliStatus::Failure);
    // The value is read back, so a clamped count or interval shows what was stored, not what was
    // typed.
    CliStatus::print(QStringLiteral("%1 = %2\n").arg(entry->key, entry->read()));
    return CliStatus::Success;
}

/*
 * Builds the command line's table of settings, one Entry for each description that
 * SettingDescriptions::all() yields. Each entry's reader formats the stored value as text by the
 * description's form. Unless the setting is programOnly, its writer parses text into a typed value
 * and stores it only when parsing succeeds. The CSV row format and the XML properties go through
 * ExportFormatSettings in FieldCodeList's text form instead of the plain value path. The lambdas
 * hold the PdSettings and ExportFormatSettings passed to the constructor by pointer, so both must
 * outlive the table.
 */
#include "cli/SettingsTable.h"

#include "cli/FieldCodeList.h"
#include "core/settings/PdSettings.h"
#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"
#include "export/ExportFormatSettings.h"

#include <QDateTime>
#include <QRegularExpression>

#include <variant>

namespace {

using Entry = SettingsTable::Entry;
using Form = SettingDescription::Form;

// Renders a stored value by the description's form; an unset value gives empty text for numbers,
// dates and window state, but "false" for booleans.
QString text(const SettingDescription &description, const QVariant &value)
{
    switch (description.form) {
    case Form::Boolean:
    case Form::OneZero:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Form::Integer:
    case Form::DecimalText:
        // A DecimalText value held as the string "15" still reads back as 15 through toLongLong.
        return value.isValid() ? QString::number(value.toLongLong()) : QString();
    case Form::Date: {
        const QDateTime date = value.toDateTime();
        // Shown in UTC with milliseconds, whatever zone the value carries.
        return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
    }
    case Form::Geometry: {
        const auto geometry = value.value<SidebarGeometry>();
        // Width 220 collapsed reads "220, YES", the same shape parse accepts for Geometry, so a
        // read value can be written back.
        return QStringLiteral("%1, %2").arg(geometry.width).arg(geometry.collapsed ? u"YES" : u"NO");
    }
    case Form::Text:
    case Form::FieldList:
        return value.toString();
    case Form::QtState:
        // Only the size is shown; parse refuses this form, so the text never goes back in.
        return value.isValid() ? QStringLiteral("(%1 bytes of window state)").arg(value.toByteArray().size())
                               : QString();
    }
    // Reached only for a form value outside the cases above.
    return value.toString();
}

// The typed value of `input`, or the reason it is not a value of the setting.
std::variant<QVariant, QString> parse(const SettingDescription &description, const QString &input)
{
    switch (description.form) {
    case Form::Boolean:
    case Form::OneZero:
        // Any word parseBool accepts; OneZero settings are stored as a bool as well.
        if (const std::optional<bool> value = SettingsTable::parseBool(input))
            return QVariant(*value);
        return QStringLiteral("expected true or false");
    case Form::Integer:
    case Form::DecimalText: {
        bool ok = false;
        // Trimmed, so " 12 " gives 12; "12.5" or an empty input fails here.
        const int number = input.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("expected a whole number");
        if (!description.allows(number)) {
            // A range reads as its bounds, a set as "one of …"; both texts come from
            // allowedText().
            if (description.limit == SettingDescription::Limit::Range)
                return QStringLiteral("expected %1").arg(description.allowedText());
            return QStringLiteral("expected one of %1").arg(description.allowedText());
        }
        return QVariant(number);
    }
    case Form::Text:
        // With choices, the trimmed input must equal one exactly (letter case counts) and is
        // stored trimmed; free text is stored as typed, spaces included.
        if (!description.textChoices.isEmpty()) {
            if (!description.textChoices.contains(input.trimmed()))
                return QStringLiteral("expected %1")
                    .arg(description.textChoices.join(QStringLiteral(" or ")));
            return QVariant(input.trimmed());
        }
        return QVariant(input);
    case Form::Geometry: {
        // "WIDTH, YES|NO" or a width alone (not collapsed).
        static const QRegularExpression pattern(
            QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(?:,\\s*(YES|NO)\\s*)?$"));
        // "250" gives width 250, not collapsed; "180.5, YES" gives 180.5, collapsed; "250, yes"
        // fails because the pattern is case-sensitive.
        const QRegularExpressionMatch match = pattern.match(input);
        if (!match.hasMatch())
            return QStringLiteral("expected WIDTH, YES|NO");
        return QVariant::fromValue(
            SidebarGeometry{match.captured(1).toDouble(), match.captured(2) == u"YES"});
    }
    // These forms get a writer when not programOnly, but it always answers the refusal below.
    case Form::Date:
    case Form::FieldList:
    case Form::QtState:
        break;
    }
    return QStringLiteral("cannot be set here");
}

Entry plainEntry(const SettingDescription &description, PdSettings *settings)
{
    Entry entry{description.key,
                description.helpText(),
                [settings, &description] { return text(description, settings->value(description.key)); },
                {}};
    // No writer is set, so isReadOnly() answers true for this entry.
    if (description.programOnly)
        return entry;
    entry.write = [settings, &description](const QString &input) -> QString {
        // The value is parsed before anything is stored, so a refused text leaves the setting
        // unchanged.
        const auto parsed = parse(description, input);
        if (const QString *problem = std::get_if<QString>(&parsed))
            return *problem;
        settings->setValue(description.key, std::get<QVariant>(parsed));
        // An empty answer tells the caller the write succeeded.
        return {};
    };
    return entry;
}

Entry csvRowFormatEntry(const SettingDescription &description, ExportFormatSettings *exportFormats)
{
    return {description.key, description.helpText(),
            [exportFormats] { return FieldCodeList::csvText(exportFormats->getCSVFormat()); },
            [exportFormats](const QString &input) -> QString {
                // The word "default" (spaces around it allowed) restores the default CSV format
                // instead of being parsed as field codes.
                if (input.trimmed() == u"default") {
                    exportFormats->setCSVFormat(ExportFormatSettings::getDefaultCSVFormat());
                    return {};
                }
                QString error;
                const auto fields = FieldCodeList::parseCsv(input, &error);
                // The parser's error text goes back to the caller and the format stays as it was.
                if (!fields)
                    return error;
                exportFormats->setCSVFormat(*fields);
                return {};
            }};
}

Entry xmlPropertiesEntry(const SettingDescription &description, ExportFormatSettings *exportFormats)
{
    return {description.key, description.helpText(),
            [exportFormats] { return FieldCodeList::xmlText(exportFormats->getXMLFormat()); },
            [exportFormats](const QString &input) -> QString {
                QString error;
                // Unlike the CSV entry there is no "default" word: all text goes to the parser.
                const auto fields = FieldCodeList::parseXml(input, &error);
                if (!fields)
                    return error;
                exportFormats->setXMLFormat(*fields);
                return {};
            }};
}

} // namespace

// Entries keep the order of SettingDescriptions::all().
SettingsTable::SettingsTable(PdSettings &settings, ExportFormatSettings &exportFormats)
{
    for (const SettingDescription &description : SettingDescriptions::all()) {
        // These two keys read and write the export formats, not a plain stored value.
        if (description.key == SettingDescriptions::CsvRowFormat)
            m_entries.append(csvRowFormatEntry(description, &exportFormats));
        else if (description.key == SettingDescriptions::XmlProperties)
            m_entries.append(xmlPropertiesEntry(description, &exportFormats));
        else
            m_entries.append(plainEntry(description, &settings));
    }
}

const SettingsTable::Entry *SettingsTable::find(const QString &key) const
{
    // Two passes, so an exact key wins even when another key differs from it only in letter case.
    for (const Entry &entry : m_entries) {
        if (entry.key == key)
            return &entry;
    }
    for (const Entry &entry : m_entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

std::optional<bool> SettingsTable::parseBool(const QString &text)
{
    // Trimmed and lower-cased first, so " YES " is true; "2" or an empty text gives nullopt.
    const QString value = text.trimmed().toLower();
    if (value == u"true" || value == u"yes" || value == u"on" || value == u"1")
        return true;
    if (value == u"false" || value == u"no" || value == u"off" || value == u"0")
        return false;
    return std::nullopt;
}

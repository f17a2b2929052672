/*
 * Reads and writes the CSV columns, the XML properties and the separator through PdSettings,
 * keeping each field list as a compact JSON array made by archive() and read back by unarchive().
 * The getters read the raw setting, unarchive it and mark every field to show its short
 * description. The XML getter puts the four disabled fixed fields in front of the stored ones, and
 * the setter keeps enabled fields only, so the fixed fields are added back on each read and never
 * stored twice.
 */
#include "export/ExportFormatSettings.h"

#include "core/settings/PdSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The list comes by value, so only the copy is marked and the caller's list is left as it was.
QList<CSVTokenField> withShortDescriptions(QList<CSVTokenField> fields)
{
    for (CSVTokenField &field : fields)
        field.setShowShortDescription(true);
    return fields;
}

// The disabled state is how setXMLFormat() tells a fixed field from a user field, so it drops this
// one when storing.
CSVTokenField fixedXmlField(int type, int value, const QString &name)
{
    CSVTokenField field(CSVTokenField::XMLMode, type, value);
    field.setEnabled(false);
    field.setXmlPropertyName(name);
    field.setShowShortDescription(true);
    return field;
}

} // namespace

QList<CSVTokenField> ExportFormatSettings::getCSVFormat() const
{
    const QVariant stored = m_settings.exportFormatValue(PdSettings::CsvRowFormatKey);
    // An empty format is stored as "[]", which unarchive() rejects because the array is empty;
    // value_or then gives an empty list, so an emptied CSV format reads back empty rather than as
    // the defaults.
    if (!stored.isValid())
        return withShortDescriptions(getDefaultCSVFormat());
    return withShortDescriptions(unarchive(stored).value_or(QList<CSVTokenField>()));
}

void ExportFormatSettings::setCSVFormat(const QList<CSVTokenField> &format)
{
    m_settings.setExportFormatValue(PdSettings::CsvRowFormatKey, archive(format));
}

QList<CSVTokenField> ExportFormatSettings::getDefaultCSVFormat()
{
    using T = ActivityTokenType;
    using V = ActivityTokenValue;
    // These columns use CSV mode; the fixed XML fields use XML mode.
    const int csv = CSVTokenField::CSVMode;
    return {CSVTokenField(csv, T::Date, V::StartDateLocal),
            CSVTokenField(csv, T::Date, V::StartTime),
            CSVTokenField(csv, T::Duration, V::DurationFormatted),
            CSVTokenField(csv, T::Activity, V::ProjectName),
            CSVTokenField(csv, T::Activity, V::Text),
            CSVTokenField(csv, T::Activity, V::InvoicedStatus)};
}

QList<CSVTokenField> ExportFormatSettings::getXMLFormat() const
{
    QList<CSVTokenField> format = getDefaultXMLFormat();
    const QVariant stored = m_settings.exportFormatValue(PdSettings::XmlPropertiesKey);
    // With no usable stored value, only the four fixed fields are returned.
    if (stored.isValid())
        format += unarchive(stored).value_or(QList<CSVTokenField>());
    return withShortDescriptions(format);
}

void ExportFormatSettings::setXMLFormat(const QList<CSVTokenField> &format)
{
    QList<CSVTokenField> userFields;
    for (const CSVTokenField &field : format) {
        if (field.isEnabled())
            userFields.append(field);
    }
    m_settings.setExportFormatValue(PdSettings::XmlPropertiesKey, archive(userFields));
}

QList<CSVTokenField> ExportFormatSettings::getDefaultXMLFormat()
{
    using T = ActivityTokenType;
    using V = ActivityTokenValue;
    return {fixedXmlField(T::Activity, V::Uid, QStringLiteral("uid")),
            fixedXmlField(T::Activity, V::InvoicedStatus, QStringLiteral("invoiced")),
            fixedXmlField(T::Date, V::StartDateTime, QStringLiteral("from")),
            fixedXmlField(T::Date, V::EndDateTime, QStringLiteral("to"))};
}

QString ExportFormatSettings::csvSeparatorText() const
{
    return m_settings.csvFieldSeparator();
}

QString ExportFormatSettings::effectiveSeparator(const QString &text)
{
    // Only the exact text matches, so "{tab}" or " {TAB}" is written as it stands.
    return text == u"{TAB}" ? QStringLiteral("\t") : text;
}

QString ExportFormatSettings::archive(const QList<CSVTokenField> &fields)
{
    QVariantList entries;
    entries.reserve(fields.size());
    for (const CSVTokenField &field : fields)
        entries.append(field.toStoredForm());
    // Compact output keeps the stored text on one line with no spaces between the entries.
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromVariantList(entries)).toJson(QJsonDocument::Compact));
}

std::optional<QList<CSVTokenField>> ExportFormatSettings::unarchive(const QVariant &stored)
{
    // Both text and byte arrays are read as text and encoded as UTF-8 for the JSON parser; any
    // other stored type gives none.
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    // Text that does not parse gives a null document, which is not an array, so it also gives
    // none.
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;
    QList<CSVTokenField> fields;
    for (const QVariant &entry : document.array().toVariantList()) {
        // Entries that fromStoredForm() rejects are skipped. A non-empty array whose entries are
        // all rejected gives an empty list, not none.
        if (const std::optional<CSVTokenField> field = CSVTokenField::fromStoredForm(entry))
            fields.append(*field);
    }
    return fields;
}

/*
 * Holds one export field's mode, type code, value code, property name and enabled flag, and turns
 * it into value menus, a stored map and clipboard JSON. The constructors pass type codes through
 * normalisedType, so a new field's type is Date, Duration or Activity, and value changes keep the
 * field's own short-description flag. The stored map is the hub: toPasteboardData writes it as
 * compact JSON, and fromPasteboardData reads that JSON back into a map for fromStoredForm.
 * fromStoredForm rebuilds the field through the constructor and the property name rules.
 */
#include "export/CSVTokenField.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Keys of the stored map; toStoredForm and fromStoredForm must agree on them, since a map without
// the type or value key is refused.
const QString ModeKey = QStringLiteral("tokenMode");
const QString TypeKey = QStringLiteral("tokenType");
const QString ValueKey = QStringLiteral("tokenValue");
const QString NameKey = QStringLiteral("xmlPropertyName");

// Folds every type code other than Date and Duration into Activity, so an unknown code gives an
// Activity field.
int normalisedType(int type)
{
    return type == ActivityTokenType::Date || type == ActivityTokenType::Duration
               ? type
               : ActivityTokenType::Activity;
}

// The value a new field starts with when no value code is given; callers pass the type already
// normalised.
int defaultValue(int type)
{
    switch (type) {
    case ActivityTokenType::Date:
        return ActivityTokenValue::StartDateLocal;
    case ActivityTokenType::Duration:
        return ActivityTokenValue::DurationFormatted;
    default:
        return ActivityTokenValue::Text;
    }
}

// A whole number held by a stored value (JSON numbers arrive as doubles); none for anything else.
std::optional<int> storedInteger(const QVariant &value)
{
    // Integer types are range-checked against int, so a stored 5000000000 gives none instead of
    // wrapping. Any other type, bool and strings included, falls to the default case.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return std::nullopt;
    }
    // Doubles count only when finite and whole: 3.0 gives 3, while 3.5, NaN and infinity give
    // none.
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number &&
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Headers and separators carry value 0 and are never checked.
CSVTokenField::MenuItem header(const QString &title)
{
    return {CSVTokenField::MenuItem::Kind::Header, title, 0, false};
}

CSVTokenField::MenuItem separator()
{
    return {CSVTokenField::MenuItem::Kind::Separator, QString(), 0, false};
}

} // namespace

CSVTokenField::CSVTokenField()
    : CSVTokenField(CSVMode, ActivityTokenType::Activity, ActivityTokenValue::Text)
{}

CSVTokenField::CSVTokenField(int mode, int tokenType)
    : CSVTokenField(mode, tokenType, defaultValue(normalisedType(tokenType)))
{}

// The mode becomes CSV unless it equals XMLMode, and the type is normalised; the value code is
// kept as given, without checking that it belongs to the type.
CSVTokenField::CSVTokenField(int mode, int tokenType, int value)
    : m_mode(mode == XMLMode ? XMLMode : CSVMode)
    , m_tokenType(normalisedType(tokenType))
    , m_tokenValue(value)
{}

void CSVTokenField::setTokenType(const ActivityTokenType &type)
{
    // An equal type returns early so the chosen value is not reset.
    if (type == m_tokenType)
        return;
    m_tokenType = type;
    // The short-description flag is read before the value is replaced and set on the new value
    // afterwards, so switching type keeps how the value is shown.
    const bool shortDescription = m_tokenValue.showShortDescription();
    switch (type.valueType()) {
    case ActivityTokenType::Date:
        m_tokenValue = ActivityTokenValue(ActivityTokenValue::StartDateLocal);
        break;
    case ActivityTokenType::Duration:
        m_tokenValue = ActivityTokenValue(ActivityTokenValue::DurationFormatted);
        break;
    default:
        m_tokenValue = ActivityTokenValue(ActivityTokenValue::ProjectName);
        break;
    }
    m_tokenValue.setShowShortDescription(shortDescription);
}

void CSVTokenField::setTokenValue(const ActivityTokenValue &value)
{
    const bool shortDescription = m_tokenValue.showShortDescription();
    // Only the code of the given value is adopted; the field's own short-description flag is put
    // back on the copy.
    m_tokenValue = value.copy();
    m_tokenValue.setShowShortDescription(shortDescription);
}

void CSVTokenField::setTokenType(int type, int value)
{
    m_tokenType = ActivityTokenType(type);
    // The value goes through setTokenValue, so the short-description flag survives.
    setTokenValue(ActivityTokenValue(value));
}

QString CSVTokenField::cleanedPropertyName(const QString &name, bool enabled)
{
    // A null name stays null, so callers can tell a refused name from a cleaned one.
    if (name.isNull())
        return QString();
    static const QRegularExpression spacesAndTabs(QStringLiteral("[ \\t]+"));
    // Example: "  due  date " with a tab inside trims, splits into "due" and "date" and joins as
    // "due-date"; a name of only spaces gives no pieces and so a null result.
    QStringList pieces = name.trimmed().split(spacesAndTabs, Qt::SkipEmptyParts);
    const QString joined = pieces.join(u'-');
    if (joined.isEmpty())
        return QString();
    // Reserved names are refused only for enabled fields, and the match is case-sensitive, so a
    // disabled field may be named uid and "UID" passes.
    if (enabled && (joined == u"uid" || joined == u"from" || joined == u"to"))
        return QString();
    return joined;
}

void CSVTokenField::setXmlPropertyName(const QString &name)
{
    // In CSV mode every call clears the name, whatever is given.
    if (m_mode != XMLMode) {
        m_xmlPropertyName.clear();
        return;
    }
    // The enabled state at call time decides whether uid, from and to are refused, so a fixed
    // field must be disabled before it gets such a name; a null result keeps the old name.
    const QString cleaned = cleanedPropertyName(name, m_enabled);
    if (!cleaned.isNull())
        m_xmlPropertyName = cleaned;
}

CSVTokenField CSVTokenField::copy() const
{
    // Built from the default constructor, so the copy is enabled and has no property name,
    // whatever this field holds.
    CSVTokenField field;
    field.m_mode = m_mode;
    field.m_tokenType = m_tokenType;
    field.m_tokenValue = m_tokenValue.copy();
    return field;
}

QList<CSVTokenField::MenuItem> CSVTokenField::menu() const
{
    using V = ActivityTokenValue;
    QList<MenuItem> items;
    // Each value item is titled by its code and checked when the code equals the field's current
    // value.
    const auto value = [this](int code) {
        return MenuItem{MenuItem::Kind::Value, V::activityValueToString(code), code,
                        code == m_tokenValue.value()};
    };
    // Any type other than Date and Duration gets the Activity menu.
    switch (m_tokenType.valueType()) {
    case ActivityTokenType::Date:
        items = {header(QCoreApplication::translate("CSVTokenField", "Start Date/Time")),
                 separator(),
                 value(V::StartDateTime),
                 value(V::StartDateLocal),
                 value(V::StartDateUniversal),
                 separator(),
                 value(V::StartYear),
                 value(V::StartMonth),
                 value(V::StartDay),
                 separator(),
                 value(V::StartTime),
                 value(V::StartHour),
                 value(V::StartMinute),
                 value(V::StartSecond),
                 separator(),
                 header(QCoreApplication::translate("CSVTokenField", "End Date/Time")),
                 separator(),
                 value(V::EndDateTime),
                 value(V::EndDateLocal),
                 value(V::EndDateUniversal),
                 separator(),
                 value(V::EndYear),
                 value(V::EndMonth),
                 value(V::EndDay),
                 separator(),
                 value(V::EndTime),
                 value(V::EndHour),
                 value(V::EndMinute),
                 value(V::EndSecond)};
        break;
    case ActivityTokenType::Duration:
        items = {header(QCoreApplication::translate("CSVTokenField", "Duration")), separator(),
                 value(V::DurationFormatted), value(V::DurationMinutes), value(V::DurationDecimalHours)};
        break;
    default:
        items = {header(QCoreApplication::translate("CSVTokenField", "Activity")),
                 separator(),
                 value(V::Text),
                 value(V::ProjectName),
                 value(V::TaskTags),
                 value(V::Uid),
                 value(V::InvoicedStatus)};
        break;
    }
    return items;
}

QList<ActivityTokenType> CSVTokenField::xmlMenu()
{
    return {ActivityTokenType(ActivityTokenType::Activity), ActivityTokenType(ActivityTokenType::Date),
            ActivityTokenType(ActivityTokenType::Duration)};
}

QList<CSVTokenField::ListEntry> CSVTokenField::xmlSubMenu() const
{
    QList<ListEntry> entries;
    // Values become ActivityTokenValue entries, separators the text "-", headers their title; the
    // checked flag is dropped.
    for (const MenuItem &item : menu()) {
        switch (item.kind) {
        case MenuItem::Kind::Value:
            entries.append(ActivityTokenValue(item.value));
            break;
        case MenuItem::Kind::Separator:
            entries.append(QStringLiteral("-"));
            break;
        case MenuItem::Kind::Header:
            entries.append(item.title);
            break;
        }
    }
    return entries;
}

QVariantMap CSVTokenField::toStoredForm() const
{
    QVariantMap map;
    map.insert(ModeKey, int(m_mode));
    map.insert(TypeKey, m_tokenType.valueType());
    map.insert(ValueKey, m_tokenValue.value());
    // The enabled flag is never written, so a field rebuilt by fromStoredForm is always enabled.
    if (m_mode == XMLMode && !m_xmlPropertyName.isNull())
        map.insert(NameKey, m_xmlPropertyName);
    return map;
}

std::optional<CSVTokenField> CSVTokenField::fromStoredForm(const QVariant &entry)
{
    // A non-map entry, or a map whose type or value is missing or not a whole number in int range,
    // gives none.
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const std::optional<int> type = storedInteger(map.value(TypeKey));
    const std::optional<int> value = storedInteger(map.value(ValueKey));
    if (!type || !value)
        return std::nullopt;
    // A missing or unreadable mode falls back to CSV.
    const std::optional<int> mode = storedInteger(map.value(ModeKey));
    CSVTokenField field(mode.value_or(CSVMode) == XMLMode ? XMLMode : CSVMode, *type, *value);
    const QVariant name = map.value(NameKey);
    // The name is applied to a newly built, enabled field, so a stored uid, from or to name is
    // dropped; in CSV mode no name sticks.
    if (name.typeId() == QMetaType::QString)
        field.setXmlPropertyName(name.toString());
    return field;
}

QByteArray CSVTokenField::toPasteboardData() const
{
    // The codes become JSON numbers; storedInteger accepts both integer and whole double forms, so
    // fromPasteboardData gets the same codes back.
    return QJsonDocument(QJsonObject::fromVariantMap(toStoredForm())).toJson(QJsonDocument::Compact);
}

std::optional<CSVTokenField> CSVTokenField::fromPasteboardData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Invalid JSON or a top-level array gives none.
    if (!document.isObject())
        return std::nullopt;
    return fromStoredForm(document.object().toVariantMap());
}

bool operator==(const CSVTokenField &a, const CSVTokenField &b)
{
    // Names are compared through xmlPropertyName(), which is null for every CSV field.
    return a.m_mode == b.m_mode && a.m_tokenType == b.m_tokenType && a.m_tokenValue == b.m_tokenValue &&
           a.xmlPropertyName() == b.xmlPropertyName() && a.m_enabled == b.m_enabled;
}

/*
 * Converts setting values between what the settings file holds and the typed values the program
 * uses, as each SettingDescription's form and limit direct. normalised reads a stored QVariant
 * into its typed value, falling back to defaultValue or outside when the text is unreadable or not
 * allowed, and storedForm goes the other way; both switch on the same forms. integerValue and
 * booleanValue are lenient readers that normalised relies on, and sameStored compares file values
 * whatever QVariant type they arrive as. SidebarGeometry's parse and storedText round-trip the
 * sidebar text, with the local scanners doing the parsing.
 */
#include "core/settings/SettingDescription.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace {

// Leading decimal number of `text` starting at `pos`, as in "180.000000, YES"; advances `pos` past it.
std::optional<double> scanNumber(const QString &text, qsizetype &pos)
{
    // The sign is optional, and digitsStart sits after it so that a lone "-" gives nullopt. Trace
    // "180.000000, YES" from pos 0: the scan stops at the comma, the number is 180.0 and pos
    // becomes 10.
    qsizetype end = pos;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    const qsizetype digitsStart = end;
    bool seenPoint = false;
    // Only the first point is accepted, so "1.2.3" stops at the second point and yields 1.2.
    while (end < text.size() && (text[end].isDigit() || (text[end] == u'.' && !seenPoint))) {
        seenPoint = seenPoint || text[end] == u'.';
        ++end;
    }
    if (end == digitsStart)
        return std::nullopt;
    bool ok = false;
    const double number = text.mid(pos, end - pos).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    pos = end;
    return number;
}

void skipSpaces(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

QDateTime dateValue(const QVariant &value)
{
    // A stored text is parsed as ISO with milliseconds; an unparsable one gives an invalid
    // QDateTime rather than any default. Both paths convert to local time because storedForm
    // writes UTC.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime();
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? date.toLocalTime() : QDateTime();
}

} // namespace

std::optional<qint64> SettingDescription::integerValue(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    // Bool is checked first because its text, "true" or "false", parses as neither an integer nor
    // a double.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The integer parse comes first so that large values stay exact. Otherwise a real is truncated
    // toward zero, so "15.7" gives 15, and the bounds keep the cast within qint64.
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = text.toDouble(&ok);
    if (ok && real > -9.0e18 && real < 9.0e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

bool SettingDescription::booleanValue(const QVariant &value, bool fallback)
{
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Texts other than true, yes or on fall through to integerValue, so "no" reads as 0 (false)
    // and "2" reads as true.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"yes" || text == u"on")
        return true;
    return integerValue(value).value_or(0) != 0;
}

bool SettingDescription::sameStored(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // QSettings hands back what was set until it reads the file again, and texts after that.
    if (a.canConvert<QString>() && b.canConvert<QString>())
        return a.toString() == b.toString();
    return a == b;
}

bool SettingDescription::allows(qint64 number) const
{
    // Clamp allows every number because normalised pulls it into range instead of rejecting it.
    switch (limit) {
    case Limit::None:
    case Limit::Clamp:
        return true;
    case Limit::Range:
        return number >= minimum && number <= maximum;
    case Limit::Choices:
        return std::any_of(choices.cbegin(), choices.cend(),
                           [number](const Choice &choice) { return choice.value == number; });
    }
    return true;
}

QString SettingDescription::allowedText() const
{
    if (limit == Limit::Choices) {
        QStringList texts;
        for (const Choice &choice : choices)
            texts.append(QStringLiteral("%1 %2").arg(choice.value).arg(choice.title));
        return texts.join(QStringLiteral(", "));
    }
    // A clamped setting is shown as its range too, even though allows accepts any number.
    if (limit == Limit::Range || limit == Limit::Clamp)
        return QStringLiteral("%1..%2").arg(minimum).arg(maximum);
    if (isBoolean())
        return QStringLiteral("true|false");
    return valuesText;
}

QVariant SettingDescription::normalised(const QVariant &stored) const
{
    switch (form) {
    case Form::Boolean:
        return booleanValue(stored, defaultValue.toBool());
    case Form::OneZero:
        // Only the exact text "1" is true, so "true" or "01" read as false; an absent key gives
        // the default.
        return stored.isValid() ? stored.toString() == u"1" : defaultValue.toBool();
    case Form::Integer:
    case Form::DecimalText: {
        // An unreadable value gives defaultValue. With Clamp 1..120, "300" gives 120; with Range
        // 1..60, "0" gives outside if valid, otherwise the default. Limit None returns qint64,
        // while the limited cases return int.
        const std::optional<qint64> number = integerValue(stored);
        if (!number)
            return defaultValue;
        if (limit == Limit::None)
            return QVariant::fromValue(*number);
        if (limit == Limit::Clamp)
            return int(std::clamp(*number, minimum, maximum));
        if (!allows(*number))
            return outside.isValid() ? outside : defaultValue;
        return int(*number);
    }
    case Form::Text:
        return stored.isValid() ? stored.toString() : defaultValue;
    case Form::Date:
        // An absent date gives an invalid QDateTime, not defaultValue.
        return dateValue(stored);
    case Form::FieldList:
        return stored;
    case Form::Geometry:
        // An absent value turns into empty text, so it parses as width 0, not collapsed.
        return QVariant::fromValue(SidebarGeometry::parse(stored.toString()));
    case Form::QtState:
        return stored.isValid() ? QVariant(stored.toByteArray()) : defaultValue;
    }
    return stored;
}

QVariant SettingDescription::storedForm(const QVariant &typed) const
{
    switch (form) {
    case Form::Boolean:
        // This is the inverse of normalised. For example, DecimalText 15 becomes "15", and OneZero
        // true becomes "1".
        return typed.toBool();
    case Form::OneZero:
        return typed.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Form::Integer:
        return typed.toInt();
    case Form::DecimalText:
        return QString::number(typed.toInt());
    case Form::Text:
        return typed.toString();
    case Form::Date: {
        const QDateTime date = typed.toDateTime();
        // The date is written in UTC; an invalid date gives an invalid QVariant, so nothing is
        // stored.
        return date.isValid() ? QVariant(date.toUTC().toString(Qt::ISODateWithMs)) : QVariant();
    }
    case Form::FieldList:
        return typed;
    case Form::Geometry:
        return typed.value<SidebarGeometry>().storedText();
    case Form::QtState:
        return typed.toByteArray();
    }
    return typed;
}

SidebarGeometry SidebarGeometry::parse(const QString &text)
{
    SidebarGeometry geometry;
    qsizetype pos = 0;
    // " 240.5 , YES" gives width 240.5, collapsed. "240.5" alone gives not collapsed. "240.5, yes"
    // is not collapsed either, since the match is case-sensitive.
    skipSpaces(text, pos);
    const std::optional<double> width = scanNumber(text, pos);
    if (!width)
        return geometry;
    geometry.width = *width;
    skipSpaces(text, pos);
    if (pos < text.size() && text[pos] == u',') {
        ++pos;
        skipSpaces(text, pos);
        geometry.collapsed = QStringView(text).mid(pos).startsWith(u"YES");
    }
    return geometry;
}

QString SidebarGeometry::storedText() const
{
    // The width keeps six decimals, so 180 not collapsed gives "180.000000, NO".
    return QStringLiteral("%1, %2").arg(QString::number(width, 'f', 6), collapsed ? u"YES" : u"NO");
}

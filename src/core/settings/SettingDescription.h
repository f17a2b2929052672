#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// One setting of the settings file: its key, how it is stored, when the program reads it, the value an
// absent key gives, the values it may take and what it means. The table of all of them
// (SettingDescriptions) is the one place that names the settings; the settings object, the command line,
// the shipped defaults and the documentation check all follow it.
struct SettingDescription
{
    // How the value sits in the file.
    enum class Form
    {
        Boolean,     // the file's own "true"/"false"
        OneZero,     // the text "1" or "0"; exactly "1" is true
        Integer,     // a number
        DecimalText, // a number written as text
        Text,        // any text
        Date,        // ISO 8601 in UTC with milliseconds
        FieldList,   // an export format, given meaning by the export layer
        Geometry,    // the report sidebar: "<width>, YES|NO"
        QtState,     // opaque bytes that Qt saves and restores (window geometry, header state)
    };

    enum class ReadAt
    {
        Creation, // read into memory when the settings object is made, and when the file changes
        Access,   // read from the file at every access
    };

    // What happens to a number outside the allowed ones.
    enum class Limit
    {
        None,    // any value
        Clamp,   // the nearer end of [minimum, maximum]
        Range,   // anything outside [minimum, maximum] reads as `outsideValue`
        Choices, // anything but one of `choices` reads as `outsideValue`
    };

    struct Choice
    {
        qint64 value;
        QString title;
    };

    QString key{};
    Form form = Form::Text;
    ReadAt readAt = ReadAt::Access;
    // Absent or unreadable: this value, in its typed form (int, bool, QString). Invalid for "none".
    QVariant defaultValue{};
    Limit limit = Limit::None;
    qint64 minimum = 0;
    qint64 maximum = 0;
    QList<Choice> choices{};
    // The texts a text setting takes from the command line; empty for any text.
    QStringList textChoices{};
    // A readable number outside the allowed ones; invalid means `defaultValue`.
    QVariant outside{};
    // The typed setter ignores a value outside the allowed ones instead of normalising it.
    bool setterIgnoresOutside = false;
    // The typed setter writes nothing when the normalised value is the one in use.
    bool setterWritesOnlyChanges = false;
    // Only the program changes it (connecting, syncing, recording a shortcut).
    bool programOnly = false;
    // Part of the defaults shipped with the program (registered over absent keys read at access).
    bool shipped = false;
    // The values it takes in words where `choices` or the range do not say it all.
    QString valuesText{};
    // What it means, in one line.
    QString meaning{};

    // The typed, normalised value of what the file holds (invalid QVariant: absent).
    QVariant normalised(const QVariant &stored) const;
    // The value as the file keeps it.
    QVariant storedForm(const QVariant &typed) const;
    // Whether `number` is one of the allowed values; a clamped setting allows every number.
    bool allows(qint64 number) const;
    // The allowed values in words, e.g. "1 Dock, 2 Dock & Statusbar, 3 Statusbar" or "0..50".
    QString allowedText() const;
    // The values as the command line's help shows them.
    QString helpText() const { return valuesText.isEmpty() ? allowedText() : valuesText; }

    bool isNumber() const { return form == Form::Integer || form == Form::DecimalText; }
    bool isBoolean() const { return form == Form::Boolean || form == Form::OneZero; }

    // Reading helpers shared with the conversions of old keys. Numbers and numeric texts count as
    // integers; anything else is treated as absent.
    static std::optional<qint64> integerValue(const QVariant &value);
    // A native boolean: "true", "yes", "on" and non-zero numbers are true, so a hand-edited file means
    // what it says.
    static bool booleanValue(const QVariant &value, bool fallback);
    // Whether two values read from or written to the file are the same, whatever type QSettings gave.
    static bool sameStored(const QVariant &a, const QVariant &b);
};

// The report sidebar's width and whether it is collapsed.
struct SidebarGeometry
{
    double width = 0;
    bool collapsed = false;

    // "<width>, YES" or "<width>, NO"; a text without a leading number is width 0, not collapsed, and only
    // "YES" after the comma means collapsed.
    static SidebarGeometry parse(const QString &text);
    QString storedText() const;
    friend bool operator==(const SidebarGeometry &, const SidebarGeometry &) = default;
};

Q_DECLARE_METATYPE(SidebarGeometry)

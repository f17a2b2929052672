#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// A date pattern in the Unicode date-field syntax (the "yyyy-MM-dd'T'HH:mm:ss" of stored export formats
// and files). Qt's format strings read several letters differently ("yyy", "a", "EEE", "LLL", "D",
// "Q", "w", "Z" and more mean other things or nothing to QDateTime::toString), so the pattern is split
// into fields here: named fields (eras, quarters, months, weekdays, day periods, zone names) are
// rendered by ICU in the given locale's language, numbers are written here in ASCII digits.
//
// Letters without a meaning in the syntax print nothing; text between single quotes is literal, ''
// is one quote.
class UnicodeDatePattern
{
public:
    explicit UnicodeDatePattern(const QString &pattern = QString());

    QString pattern() const { return m_pattern; }
    bool isEmpty() const { return m_parts.isEmpty(); }
    // The letters of the pattern's fields, each once, in the order they first appear.
    QString fieldLetters() const;

    // The moment in the local time zone, rendered.
    QString format(const QDateTime &moment, const QLocale &locale = QLocale::system()) const;
    // The same for a date and time already in local time.
    QString format(QDate date, QTime time, const QDateTime &moment, const QLocale &locale) const;

    // Reads a local time written with this pattern. Only numeric fields (years, months, days, hours,
    // minutes, seconds, fractions) and literals can be read; the whole text must match. Invalid when it
    // does not, or when the fields make no valid date or time.
    QDateTime parse(const QString &text) const;

private:
    struct Part
    {
        QChar letter; // null for literal text
        int count = 0;
        QString literal;
    };

    void appendField(QString &out, const Part &part, QDate date, QTime time, const QDateTime &moment,
                     const QLocale &locale) const;

    QString m_pattern;
    QList<Part> m_parts;
};

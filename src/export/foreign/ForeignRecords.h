#pragma once

#include "export/ActivityXMLReader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a reader of another tracker's file makes of it: the activities it can carry over, each with a
// uid derived from the source's own identity of the entry (so the same file imported again overwrites
// instead of adding), and the entries it cannot carry, counted and the first few described.
class ForeignRecords
{
public:
    // One entry of the source as the readers see it.
    struct Entry
    {
        QString sourceKey; // the source's own id of the entry, or what stands for it
        QString label;     // how messages name the entry: "interval 3", "line 7"
        QDateTime from;
        QDateTime to; // invalid while the entry is still open
        QString project;
        QStringList tags;
        QString description;
        qint64 line = 0;
    };

    static constexpr int describedSkips = 5;

    // `source` keeps the uids of different trackers apart ("timewarrior", "toggl", ...).
    explicit ForeignRecords(const QString &source);

    // Carries the entry over, or counts it as not carried when it has no end or breaks the activity
    // rules. An entry whose uid an earlier one had replaces it.
    void add(const Entry &entry);
    void skip(const QString &label, const QString &reason);

    const QList<ActivityXMLReader::Record> &records() const { return m_records; }
    int notCarried() const { return m_notCarried; }
    const QStringList &notCarriedExamples() const { return m_examples; }
    int merged() const { return m_merged; }

    // "@project #tag1 #tag2 description": the project first, so that a marker word in the description
    // never takes its place.
    static QString activityText(const QString &project, const QStringList &tags, const QString &description);
    // A name as one tag word: white space and the characters that end a tag word become "_".
    static QString tagWord(const QString &name);
    // The uid of an entry: a name-based UUID of the source and its key, upper case.
    static QString uidFor(const QString &source, const QString &key);
    // Whether a tag marks an entry as invoiced ("invoiced" in any letter case).
    static bool isInvoicedTag(const QString &tag);

private:
    QString m_source;
    QList<ActivityXMLReader::Record> m_records;
    QHash<QString, qsizetype> m_indexOfUid;
    int m_notCarried = 0;
    QStringList m_examples;
    int m_merged = 0;
};

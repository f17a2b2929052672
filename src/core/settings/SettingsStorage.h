#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

class QSettings;

// The settings file as the settings object sees it: stored values, registered defaults, the "1"/"0"
// booleans, writes that reach the disk at once (or say why not), and a snapshot of the keys of the
// table that tells which of them another program changed since this object last read or wrote them.
class SettingsStorage
{
public:
    explicit SettingsStorage(QSettings *store);

    QString fileName() const;
    bool contains(const QString &key) const;
    // The value held in the file itself; registered defaults do not count.
    QVariant storedValue(const QString &key) const;
    // The stored value, else the registered default.
    QVariant accessValue(const QString &key) const;

    void registerDefaults(const QVariantMap &defaults);
    QVariant registeredDefault(const QString &key) const { return m_registeredDefaults.value(key); }

    // True exactly when the stored text is "1"; an absent key gives the registered default, else
    // `defaultValue`. Cached until forgetBool() or registerDefaults().
    bool boolForKey(const QString &key, bool defaultValue) const;
    void forgetBool(const QString &key) { m_boolCache.remove(key); }

    // Each write and removal is flushed to the file at once.
    void writeValue(const QString &key, const QVariant &value);
    // Several values in one flush.
    void writeValues(const QList<std::pair<QString, QVariant>> &values);
    void removeKeys(const QStringList &keys);
    // Why the last write did not reach the file ("cannot write to ..."); empty when it did.
    QString writeError() const { return m_writeError; }

    // Rewrites the keys of older versions in their current form.
    void convertOldKeys();

    // What the file held for `key` at the last snapshot, and what it holds now.
    struct Change
    {
        QVariant before;
        QVariant now;
    };
    // Records what the file holds for every key of the table.
    void snapshot();
    // Reads the file again from disk.
    void reread();
    // The change of `key` since the snapshot, which then holds the new value; none when unchanged.
    std::optional<Change> takeChange(const QString &key);

private:
    void flush();
    void restrictFileToUser();

    QSettings *m_store;
    QVariantMap m_registeredDefaults;
    mutable QHash<QString, bool> m_boolCache;
    QHash<QString, QVariant> m_snapshot;
    QString m_writeError;
};

/*
 * Wraps a QSettings store with what the settings object needs: reads that fall back to registered
 * defaults, a cache of "1"/"0" booleans, writes synced to disk at once with a readable reason when
 * they fail, conversion of keys from older versions, and change detection against a snapshot.
 * Writes and removals end in flush(), which syncs, records or clears m_writeError and restricts
 * the file's permissions. For change detection, snapshot() comes first, reread() pulls in edits
 * from disk, and takeChange() compares a key with the snapshot and advances it, so each change is
 * reported once.
 */
#include "core/settings/SettingsStorage.h"
#include "platform/Logging.h"

#include "core/settings/OldKeyConversions.h"
#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"
#include "core/storage/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryFile>

namespace {

// Every key that is converted or renamed must be in the settings table; in a debug build an
// unknown key stops at the assert, which names the key.
const SettingDescription &describe(const QString &key)
{
    const SettingDescription *description = SettingDescriptions::find(key);
    Q_ASSERT_X(description, "SettingsStorage", qPrintable(key));
    return *description;
}

// Why QSettings could not write `path`, as precisely as the file system tells.
QString describeWriteFailure(const QString &path, QSettings::Status status)
{
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    // The checks run from most to least specific: a format error, the path being a folder, a
    // missing parent folder, then a probe file that cannot be created or filled. Only when all of
    // these pass is the generic message returned.
    if (status == QSettings::FormatError)
        return QCoreApplication::translate("PdSettings",
                                           "the settings file %1 is not in a format Pendulo can read")
            .arg(QDir::toNativeSeparators(path));
    if (file.isDir())
        return QCoreApplication::translate("PdSettings", "%1 is a folder")
            .arg(QDir::toNativeSeparators(path));
    if (!QFileInfo(file.absolutePath()).isDir())
        return QCoreApplication::translate("PdSettings", "cannot make the folder %1").arg(folder);
    // The probe is a real file in the target folder, deleted when it goes out of scope;
    // QTemporaryFile replaces the XXXXXX to make its name unique.
    QTemporaryFile probe(file.absolutePath() + QStringLiteral("/.pendulo-write-check-XXXXXX"));
    if (!probe.open())
        return QCoreApplication::translate("PdSettings", "cannot write to %1: %2")
            .arg(folder, probe.errorString());
    // Writing and flushing a 4096-byte block catches a full disk or quota that merely opening a
    // file would not reveal.
    const QByteArray block(4096, ' ');
    if (probe.write(block) != block.size() || !probe.flush())
        return QCoreApplication::translate("PdSettings", "cannot write to %1: %2")
            .arg(folder, probe.errorString());
    return QCoreApplication::translate("PdSettings", "cannot write the settings file %1")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

SettingsStorage::SettingsStorage(QSettings *store)
    : m_store(store)
{
    Q_ASSERT(store);
}

QString SettingsStorage::fileName() const
{
    return m_store->fileName();
}

bool SettingsStorage::contains(const QString &key) const
{
    return m_store->contains(key);
}

QVariant SettingsStorage::storedValue(const QString &key) const
{
    return m_store->value(key);
}

QVariant SettingsStorage::accessValue(const QString &key) const
{
    // A stored value wins over a registered default; an absent key with no default gives an
    // invalid QVariant.
    const QVariant value = m_store->value(key);
    return value.isValid() ? value : m_registeredDefaults.value(key);
}

void SettingsStorage::registerDefaults(const QVariantMap &defaults)
{
    // insert() merges, so keys from earlier calls stay unless overwritten. The bool cache is
    // cleared because its entries may have come from the old defaults.
    m_registeredDefaults.insert(defaults);
    m_boolCache.clear();
}

bool SettingsStorage::boolForKey(const QString &key, bool defaultValue) const
{
    const auto cached = m_boolCache.constFind(key);
    if (cached != m_boolCache.constEnd())
        return *cached;
    const QVariant value = accessValue(key);
    // Only the exact text "1" is true; "true" or "yes" give false. E.g. stored "1" gives true;
    // absent with default "0" gives false; absent without default gives defaultValue. That result
    // is cached too, so a later call with another defaultValue still gets the first.
    const bool result = value.isValid() ? value.toString() == u"1" : defaultValue;
    m_boolCache.insert(key, result);
    return result;
}

void SettingsStorage::writeValue(const QString &key, const QVariant &value)
{
    m_store->setValue(key, value);
    // Recording the written value in the snapshot keeps takeChange() from reporting this object's
    // own write as a change from outside.
    m_snapshot.insert(key, value);
    flush();
}

void SettingsStorage::writeValues(const QList<std::pair<QString, QVariant>> &values)
{
    // All values are set in QSettings first, so the single flush writes them together.
    for (const auto &[key, value] : values)
        m_store->setValue(key, value);
    flush();
}

void SettingsStorage::removeKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        m_store->remove(key);
        m_snapshot.remove(key);
    }
    flush();
}

// A conversion runs only when its trigger key is in the file itself; defaults do not count.
// Computed values are gathered first, then each rename adds the old value normalised for the new
// key, overriding a computed value for the same key.
void SettingsStorage::convertOldKeys()
{
    for (const OldKeyConversion &conversion : OldKeyConversions::all()) {
        if (!m_store->contains(conversion.trigger))
            continue;
        QVariantMap values;
        if (conversion.compute)
            values = conversion.compute([this](const QString &key) { return storedValue(key); });
        QStringList oldKeys = conversion.removed;
        for (const auto &[oldKey, newKey] : conversion.renames) {
            values.insert(newKey, describe(newKey).normalised(storedValue(oldKey)));
            oldKeys.append(oldKey);
        }
        // Every converted key is written, even with the value in use, so that a newer key left beside the
        // old one cannot override the conversion.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_store->setValue(it.key(), describe(it.key()).storedForm(it.value()));
        // The setValue calls above are not flushed on their own; removeKeys() flushes them
        // together with the removals, even when the list is empty.
        removeKeys(oldKeys);
        qCInfo(lcSettings) << "Converted the settings" << oldKeys << "of an older version";
    }
}

void SettingsStorage::snapshot()
{
    // Stored values only: an absent key is recorded as an invalid QVariant, so a key that appears
    // later counts as a change.
    for (const SettingDescription &description : SettingDescriptions::all())
        m_snapshot.insert(description.key, storedValue(description.key));
}

void SettingsStorage::reread()
{
    m_store->sync();
}

std::optional<SettingsStorage::Change> SettingsStorage::takeChange(const QString &key)
{
    Change change{m_snapshot.value(key), storedValue(key)};
    // Whether two stored forms count as equal is decided by sameStored(); an absent key is invalid
    // on both sides and so unchanged.
    if (SettingDescription::sameStored(change.before, change.now))
        return std::nullopt;
    // The snapshot advances only on a change, so a second call without a new reread reports
    // nothing.
    m_snapshot.insert(key, change.now);
    return change;
}

void SettingsStorage::flush()
{
    // sync() writes pending changes and reads the file back, so the status afterwards describes
    // this write.
    m_store->sync();
    if (m_store->status() == QSettings::NoError) {
        m_writeError.clear();
        restrictFileToUser();
        return;
    }
    m_writeError = describeWriteFailure(m_store->fileName(), m_store->status());
    qCWarning(lcSettings) << "Cannot write the settings file:" << m_writeError;
}

// QSettings replaces the file with one made under the umask; the settings are the user's alone.
void SettingsStorage::restrictFileToUser()
{
    const QString fileName = m_store->fileName();
    // A store without a file name, or whose file does not exist yet, is skipped, so permissions
    // are applied only to a real file.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    PrivateFiles::makeFolder(QFileInfo(fileName).absolutePath());
    PrivateFiles::restrictFile(fileName);
}

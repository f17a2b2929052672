/*
 * Owns a temporary folder, a fake clock and an ObjectStore opened with that clock on the file
 * storedata in that folder. The constructor opens the store through reopen. The static helpers
 * insert activities into any context given to them, and rowCount reads the file directly.
 */
#include "StoreFixture.h"

#include "core/entities/Activity.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

StoreFixture::StoreFixture(const QDateTime &now)
    : m_clock(now)
{
    reopen();
}

void StoreFixture::reopen()
{
    // The old store is released before opening, so two stores never hold the file at once.
    m_store.reset();
    PdError error;
    m_store = ObjectStore::open(path(), m_clock).valueReportingTo(&error);
    if (!m_store)
        qFatal("Opening the test store failed: %s", qPrintable(error.description));
}

Activity *StoreFixture::makeActivity(Context &context, const QString &text, const QDateTime &from,
                                     const QDateTime &to)
{
    Activity *activity = context.insertActivity();
    activity->setText(text);
    activity->setTimeFrom(from);
    activity->setTimeTo(to);
    return activity;
}

Activity *StoreFixture::saveActivity(Context &context, const QString &text, const QDateTime &from,
                                     const QDateTime &to)
{
    Activity *activity = makeActivity(context, text, from, to);
    const PdError error = context.save().error();
    if (error)
        qWarning("Saving the fixture activity failed: %s", qPrintable(error.toString()));
    return activity;
}

qint64 StoreFixture::rowCount(const QString &table) const
{
    // Opens a read-only connection of its own, so the count shows what the file holds rather than
    // the store's unsaved state.
    SQLite::Database database(path().toStdString(), SQLite::OPEN_READONLY);
    return database.execAndGet(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toStdString()).getInt64();
}

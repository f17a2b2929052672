/*
 * Gives the export tests a real store file in a fresh temporary folder, driven by a fake clock,
 * plus helpers that create activities in its main context and a runner for external programs. The
 * store is opened once in the constructor and held for the fixture's lifetime. A failure to open
 * the store or to save an activity aborts the run with qFatal rather than returning.
 */
#include "ExportFixture.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"

#include <QProcess>
#include <QTest>

ExportFixture::ExportFixture(const QDateTime &now)
    : m_clock(now)
{
    PdError error;
    m_store =
        ObjectStore::open(m_folder.filePath(QStringLiteral("storedata")), m_clock).valueReportingTo(&error);
    if (!m_store)
        qFatal("Cannot open the test store: %s", qPrintable(error.toString()));
}

Activity *ExportFixture::makeActivity(Context &context, const QString &text, const QDateTime &from,
                                      const QDateTime &to, bool invoiced, const QString &uid)
{
    Activity *activity = context.insertActivity();
    // An empty uid keeps the one insertActivity generated.
    if (!uid.isEmpty())
        activity->setUid(uid);
    activity->setText(text);
    activity->setTimeFrom(from);
    activity->setTimeTo(to);
    activity->setInvoiced(invoiced);
    return activity;
}

Activity *ExportFixture::addActivity(const QString &text, const QDateTime &from, const QDateTime &to,
                                     bool invoiced, const QString &uid)
{
    Activity *activity = makeActivity(context(), text, from, to, invoiced, uid);
    // Saves the whole main context, so any other unsaved changes in it are written too.
    const PdError error = context().save().error();
    if (error)
        qFatal("Cannot save a test activity: %s", qPrintable(error.toString()));
    return activity;
}

QDateTime localTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

int runTool(const QString &program, const QStringList &arguments, QByteArray *standardOutput,
            QByteArray *standardError, const QByteArray &standardInput)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!standardInput.isEmpty())
        process.write(standardInput);
    // Closing stdin even when nothing was written lets a program that reads it see end of input.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return -1;
    if (standardOutput)
        *standardOutput = process.readAllStandardOutput();
    if (standardError)
        *standardError = process.readAllStandardError();
    // A crash gives -1, as do the start and finish timeouts (10 s and 60 s), which leave the
    // outputs unset.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

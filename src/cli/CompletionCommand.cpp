/*
 * Answers a shell's completion request with the matching names, one per line, taken from the verb
 * table, the settings table or the store's projects and tasks.
 */
#include "cli/CompletionCommand.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/SettingsTable.h"
#include "core/storage/StoreController.h"
#include "core/tracking/ActivityManager.h"

#include <QFileInfo>

namespace {

// Case-sensitive prefix test that keeps the input order; an empty prefix keeps every name.
QStringList withPrefix(const QStringList &names, const QString &prefix)
{
    QStringList matching;
    for (const QString &name : names) {
        if (name.startsWith(prefix))
            matching.append(name);
    }
    return matching;
}

QStringList settingKeys(CliSession &session)
{
    QStringList keys;
    const SettingsTable table(session.settings(), session.exportFormats());
    for (const SettingsTable::Entry &entry : table.entries())
        keys.append(entry.key);
    return keys;
}

QStringList tagNames(CliSession &session, bool projects, const QString &prefix)
{
    // Passing no error pointer asks for no message: a store that cannot be opened just yields no
    // names.
    Context *context = session.mainContext(nullptr);
    if (!context)
        return {};
    ActivityManager manager(*context, session.settings(), session.clock());
    return projects ? manager.findProjectNames(prefix, false) : manager.findTaskNames(prefix, false);
}

} // namespace

int CompletionCommand::run(const QStringList &arguments, const QStringList &verbs)
{
    // value() gives an empty string for a missing argument, so a missing WHAT ends in the usage
    // error and a missing PREFIX matches every name.
    const QString what = arguments.value(0);
    const QString prefix = arguments.value(1);
    QStringList names;
    if (what == u"verbs") {
        names = withPrefix(verbs, prefix);
    } else if (what == u"settings") {
        CliSession session;
        names = withPrefix(settingKeys(session), prefix);
    } else if (what == u"projects" || what == u"tasks") {
        // A completion never creates or migrates a store: without one there are no names.
        if (QFileInfo::exists(StoreController::storeFilePath())) {
            CliSession session;
            names = tagNames(session, what == u"projects", prefix);
        }
    } else {
        return CliStatus::fail(QString::fromLatin1(Verb),
                               QStringLiteral("complete verbs, settings, projects or tasks"),
                               CliStatus::UsageError);
    }
    // No names prints nothing, not a blank line; otherwise every name, the last one included, ends
    // in a newline.
    CliStatus::print(names.isEmpty() ? QString() : names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return CliStatus::Success;
}

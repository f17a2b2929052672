/*
 * Holds one activity's stored fields and its relations to a project and tasks, calling
 * willChange() before each real change. The times are held as StoredTime values; setting either
 * end recomputes the whole-second duration, and setting the start also sets yearMonth. Before a
 * save, willSave parses the text with the default ActivityParser and resolves the "@" project and
 * the "#" tasks through the context, creating any that are missing; validateForSave then checks
 * the uid, the year range and the duration. Row values pass in and out through columnValues and
 * setColumnValues in storedTable's column order. The project stays a row id until first read, and
 * the tasks are read from the context on first use.
 */
#include "core/entities/Activity.h"

#include "core/entities/ActivityRules.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/Context.h"
#include "core/store/SqlValues.h"
#include "core/store/StoreErrors.h"
#include "core/time/DateHelpers.h"

#include "core/tracking/ActivityParser.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

const QString Activity::durationErrorDomain = QStringLiteral("activity_duration");
// Marked with QT_TRANSLATE_NOOP, so the English text is stored and only translated when
// translatedDurationErrorReason is called.
const QString Activity::durationErrorReason =
    QStringLiteral(QT_TRANSLATE_NOOP("Activity", "Duration must be atleast one second long"));

QString Activity::translatedDurationErrorReason()
{
    // Uses the same "Activity" context the string was marked with, so the lookup finds it in
    // whatever translation is loaded at call time.
    return QCoreApplication::translate("Activity", durationErrorReason.toUtf8().constData());
}

const EntityTable &Activity::storedTable()
{
    // The column order here fixes the indexes 0 to 8 that columnValues writes and setColumnValues
    // reads; the three must change together.
    static const EntityTable table{
        EntityType::Activity,
        "activity",
        {"uid", "text", "time_from", "time_to", "created_at", "modified_at", "is_invoiced", "year_month",
         "project_id"},
        [](Context *context) { return std::unique_ptr<StoredObject>(new Activity(context)); }};
    return table;
}

Activity::Activity(Context *context)
    : StoredObject(context)
{}

void Activity::setUid(const QString &uid)
{
    // A uid still waiting to be made counts as different from any value, so even setting the same
    // string clears the flag and keeps that uid.
    if (!m_uidToMake && uid == m_uid)
        return;
    willChange();
    m_uid = uid;
    m_uidToMake = false;
}

void Activity::setText(const QString &text)
{
    // QString's == treats null and empty as equal; null-ness is compared too because a null text
    // makes willSave skip parsing.
    if (text == m_text && text.isNull() == m_text.isNull())
        return;
    willChange();
    m_text = text;
}

void Activity::setTimeFrom(const QDateTime &timeFrom)
{
    const StoredTime next(timeFrom);
    if (next.isSameMoment(m_timeFrom))
        return;
    willChange();
    m_timeFrom = next;
    // Derived from the start as given, e.g. a start in March 2016 gives 201603; recomputeDuration
    // runs after both members are assigned because it reads them.
    m_yearMonth = DateHelpers::yearMonth(timeFrom);
    recomputeDuration();
}

void Activity::setTimeTo(const QDateTime &timeTo)
{
    const StoredTime next(timeTo);
    if (next.isSameMoment(m_timeTo))
        return;
    willChange();
    m_timeTo = next;
    recomputeDuration();
}

void Activity::setCreatedAt(const QDateTime &createdAt)
{
    const StoredTime next(createdAt);
    if (next.isSameMoment(m_createdAt))
        return;
    willChange();
    m_createdAt = next;
}

void Activity::setModifiedAt(const QDateTime &modifiedAt)
{
    const StoredTime next(modifiedAt);
    if (next.isSameMoment(m_modifiedAt))
        return;
    willChange();
    m_modifiedAt = next;
}

void Activity::setInvoiced(bool invoiced)
{
    if (invoiced == m_invoiced)
        return;
    willChange();
    m_invoiced = invoiced;
}

QString Activity::uid() const
{
    if (m_uidToMake) {
        // Generated on first read rather than at insert; the members are mutable so that this
        // const getter can store it.
        m_uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_uidToMake = false;
    }
    return m_uid;
}

Project *Activity::project() const
{
    // The row id is turned into a pointer once; from then on m_project is what counts, and a row
    // id of 0 means no project.
    if (!m_projectLoaded) {
        m_projectLoaded = true;
        m_project = m_projectRowId ? context()->objectWithId<Project>({EntityType::Project, m_projectRowId})
                                   : nullptr;
    }
    return m_project;
}

void Activity::setProject(Project *project)
{
    // Comparing with project() rather than m_project forces the load, so setting the stored
    // project again is no change.
    if (project == this->project())
        return;
    Q_ASSERT(!project || project->context() == context());
    willChange();
    m_project = project;
    // The pointer is now what counts, and project() has already marked it loaded, so the old row
    // id is cleared.
    m_projectRowId = 0;
}

QList<Task *> Activity::tasks() const
{
    if (!m_tasksLoaded) {
        m_tasksLoaded = true;
        m_tasks.clear();
        // Tasks are looked up by this activity's row id; ids the context resolves to no object are
        // skipped.
        for (qint64 rowId : context()->taskRowIdsOfActivity(objectId().rowId)) {
            if (Task *task = context()->objectWithId<Task>({EntityType::Task, rowId}))
                m_tasks.append(task);
        }
    }
    return m_tasks;
}

void Activity::setTasks(const QList<Task *> &tasks)
{
    // Duplicates are dropped while the order of first appearance is kept: A, B, A becomes A, B.
    QList<Task *> distinct;
    distinct.reserve(tasks.size());
    QSet<Task *> seen;
    for (Task *task : tasks) {
        Q_ASSERT(task && task->context() == context());
        if (!seen.contains(task)) {
            seen.insert(task);
            distinct.append(task);
        }
    }
    // std::equal rather than QList's ==, which hands memcmp the null data of two empty lists.
    const QList<Task *> current = this->tasks();
    // Order matters, so the same tasks in another order count as a change.
    if (std::equal(distinct.cbegin(), distinct.cend(), current.cbegin(), current.cend()))
        return;
    willChange();
    m_tasks = distinct;
    // Marks the task links to be rewritten; didSave clears the flag through tasksWritten.
    m_tasksChanged = true;
}

qint64 Activity::durationMins() const
{
    // Any part of a minute counts as a whole one: 61 seconds give 2, 60 give 1, 0 gives 0.
    return static_cast<qint64>(std::ceil(static_cast<double>(m_durationSecs) / 60.0));
}

QString Activity::tasksStr() const
{
    QStringList names;
    for (const Task *task : tasks())
        names.append(task->name());
    if (names.isEmpty())
        return {};
    std::sort(names.begin(), names.end());
    // std::unique only removes neighbouring equals, which is why the names are sorted first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names.join(QStringLiteral(", "));
}

QString Activity::dateStr(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // Converted to local time first, so the shown time is in the user's zone whatever zone the
    // value carries.
    return QLocale::system().toString(date.toLocalTime(), QLocale::ShortFormat);
}

void Activity::recomputeDuration()
{
    // A missing end gives 0, which validateForSave then rejects as too short.
    if (!m_timeFrom.isValid() || !m_timeTo.isValid()) {
        m_durationSecs = 0;
        return;
    }
    // Each end is floored before subtracting: 10:00:00.900 to 10:00:01.100 gives 1 second although
    // only 200 ms apart. An end before the start gives a negative value, which is also rejected.
    m_durationSecs =
        DateHelpers::flooredSeconds(*m_timeTo.msecs()) - DateHelpers::flooredSeconds(*m_timeFrom.msecs());
}

void Activity::awakeFromInsert()
{
    // Made when first read: imports replace it at once, and each one costs a system call.
    m_uidToMake = true;
    // In milliseconds: a local time would ask the time zone for every new activity of an import.
    m_createdAt = m_modifiedAt = StoredTime::fromMSecs(context()->nowMSecsSinceEpoch());
}

void Activity::awakeFromFetch()
{
    // The duration has no column, so it is rebuilt from the loaded times.
    recomputeDuration();
}

void Activity::willSave()
{
    // A null text leaves the relations as they are; prepareForDeletion sets the text to null, so
    // the relations it clears are not parsed back from the text.
    if (m_text.isNull())
        return;
    const ActivityComponents components = ActivityParser::defaultParser().componentsFromText(m_text);
    resolveProject(components.project());
    resolveTasks(components.tasks());
}

void Activity::resolveProject(const std::optional<QString> &parsedName)
{
    // No "@" tag means no project.
    if (!parsedName) {
        setProject(nullptr);
        return;
    }
    Project *current = project();
    // Names are compared through their name keys, so a tag whose key matches keeps the current
    // project instead of being looked up again.
    if (!current || current->nameKey() != TagEntity::nameKeyFor(*parsedName))
        setProject(context()->findOrCreateProject(*parsedName));
}

void Activity::resolveTasks(const QStringList &parsedNames)
{
    if (parsedNames.isEmpty()) {
        setTasks({});
        return;
    }
    const QList<Task *> current = tasks();
    // The current tasks are kept when the count matches and each name, lower-cased, is among the
    // parsed ones: tasks Design and Review with parsed "design" and "review" cause no change.
    if (current.size() == parsedNames.size()) {
        QSet<QString> parsedKeys;
        for (const QString &name : parsedNames)
            parsedKeys.insert(name.toLower());
        const bool allKnown = std::all_of(current.begin(), current.end(), [&](const Task *task) {
            return parsedKeys.contains(task->name().toLower());
        });
        if (allKnown)
            return;
    }
    QList<Task *> resolved;
    // Resolved in parsed order; if two names give the same task, setTasks keeps one.
    for (const QString &name : parsedNames)
        resolved.append(context()->findOrCreateTask(name));
    setTasks(resolved);
}

PdError Activity::validateForSave()
{
    PdError standard;
    // uid() makes a pending uid first, so this only fires for a uid explicitly set to an empty
    // string.
    if (uid().isEmpty()) {
        standard = PdError::make(StoreErrors::validationDomain, StoreErrors::missingValueCode,
                                 QCoreApplication::translate("Activity", "An activity needs a uid."),
                                 QCoreApplication::translate("Activity", "uid is empty"));
        standard.subject = QVariant::fromValue(this);
    }
    // Only checked when both ends exist; a missing end is caught by the duration check below.
    if (m_timeFrom.isValid() && m_timeTo.isValid() &&
        (!ActivityRules::isYearInRange(*m_timeFrom.msecs()) ||
         !ActivityRules::isYearInRange(*m_timeTo.msecs()))) {
        PdError range = PdError::make(
            StoreErrors::validationDomain, StoreErrors::outOfRangeCode,
            QCoreApplication::translate("Activity", "The activity could not be saved."),
            QCoreApplication::translate("Activity", "Activity %1 lies outside the years %2 to %3")
                .arg(uid())
                .arg(ActivityRules::firstYear)
                .arg(ActivityRules::lastYear));
        range.subject = QVariant::fromValue(this);
        standard = standard ? StoreErrors::combineValidationErrors(range, standard) : range;
    }
    // A duration of at least one whole second passes.
    if (m_durationSecs > 0)
        return standard;
    PdError duration =
        PdError::make(durationErrorDomain, durationErrorCode,
                      QCoreApplication::translate("Activity", "The activity could not be saved."),
                      translatedDurationErrorReason());
    duration.subject = QVariant::fromValue(this);
    return standard ? StoreErrors::combineValidationErrors(duration, standard) : duration;
}

void Activity::prepareForDeletion()
{
    // The text is cleared first, so a later willSave does not resolve the tags again; clearing the
    // relations then marks the change.
    setText(QString());
    setTasks({});
    setProject(nullptr);
}

void Activity::forgetRelated(StoredObject *object)
{
    if (object->entity() == EntityType::Project) {
        // Once loaded the pointer is compared; before that the stored row id, so nothing is
        // loaded. Marking it loaded stops project() from reading the old row id again.
        if (m_projectLoaded ? m_project == object : m_projectRowId == object->objectId().rowId) {
            m_project = nullptr;
            m_projectRowId = 0;
            m_projectLoaded = true;
        }
    } else if (object->entity() == EntityType::Task && m_tasksLoaded) {
        // Unloaded tasks have nothing to remove; they are read from the context when first asked
        // for.
        m_tasks.removeAll(static_cast<Task *>(object));
    }
}

void Activity::replaceRelated(StoredObject *from, StoredObject *to)
{
    // Only a loaded pointer is replaced; an unloaded row id is left as it is.
    if (from->entity() == EntityType::Project && m_projectLoaded && m_project == from)
        m_project = static_cast<Project *>(to);
    if (from->entity() == EntityType::Task && m_tasksLoaded) {
        const qsizetype index = m_tasks.indexOf(static_cast<Task *>(from));
        if (index >= 0) {
            // If the new task is already listed, the old entry is dropped instead of being
            // duplicated: A, B with A replaced by B gives B.
            if (m_tasks.contains(static_cast<Task *>(to)))
                m_tasks.removeAt(index);
            else
                m_tasks[index] = static_cast<Task *>(to);
        }
    }
}

QVariantList Activity::columnValues() const
{
    QVariant projectId;
    // A loaded project writes its row id unless it is absent or deleted, which writes an invalid
    // QVariant; an unloaded one writes its row id without loading.
    if (m_projectLoaded) {
        if (m_project && !m_project->isDeleted())
            projectId = m_project->objectId().rowId;
    } else if (m_projectRowId) {
        projectId = m_projectRowId;
    }
    return {uid(),
            SqlValues::fromText(m_text),
            SqlValues::fromMSecs(m_timeFrom.msecs()),
            SqlValues::fromMSecs(m_timeTo.msecs()),
            SqlValues::fromMSecs(m_createdAt.msecs()),
            SqlValues::fromMSecs(m_modifiedAt.msecs()),
            m_invoiced,
            m_yearMonth,
            projectId};
}

void Activity::setColumnValues(const QVariantList &values)
{
    // Indexes follow the column order of storedTable; the duration is not set here but in
    // awakeFromFetch.
    m_uid = SqlValues::toText(values.at(0));
    m_uidToMake = false;
    m_text = SqlValues::toText(values.at(1));
    m_timeFrom = StoredTime::fromMSecs(SqlValues::toMSecs(values.at(2)));
    m_timeTo = StoredTime::fromMSecs(SqlValues::toMSecs(values.at(3)));
    m_createdAt = StoredTime::fromMSecs(SqlValues::toMSecs(values.at(4)));
    m_modifiedAt = StoredTime::fromMSecs(SqlValues::toMSecs(values.at(5)));
    m_invoiced = values.at(6).toLongLong() != 0;
    m_yearMonth = static_cast<int>(values.at(7).toLongLong());
    // An invalid value maps to 0; with 0 the project counts as loaded, so project() returns null
    // without asking the context.
    m_projectRowId = values.at(8).isValid() ? values.at(8).toLongLong() : 0;
    m_project = nullptr;
    m_projectLoaded = m_projectRowId == 0;
    m_tasks.clear();
    // The tasks are marked unloaded, so the next tasks() reads them from the context.
    m_tasksLoaded = false;
    m_tasksChanged = false;
}

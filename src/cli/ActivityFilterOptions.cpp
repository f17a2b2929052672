/*
 * Defines the period, date, search, project, task and invoiced options, turns their parsed values
 * into checked fields, and turns those into a report filter over a store context. The calls follow
 * a fixed order: addTo() before parsing, read() after it, and resolve() last, since resolve()
 * builds only on the fields read() left. read() checks the form of values alone, while resolve()
 * needs the context to look project and task names up.
 */
#include "cli/ActivityFilterOptions.h"

#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/Context.h"

#include <QCommandLineParser>

namespace {

// Exact, case-sensitive match on the four names; any other spelling gives no value, which read()
// turns into an error.
std::optional<ReportPeriod> periodNamed(const QString &name)
{
    if (name == u"day")
        return ReportPeriod::Day;
    if (name == u"week")
        return ReportPeriod::Week;
    if (name == u"month")
        return ReportPeriod::Month;
    if (name == u"all")
        return ReportPeriod::All;
    return std::nullopt;
}

// Besides yes and no it also accepts all, which gives the same choice as leaving --invoiced out.
std::optional<ReportFilter::Invoiced> invoicedNamed(const QString &name)
{
    if (name == u"yes")
        return ReportFilter::Invoiced::OnlyInvoiced;
    if (name == u"no")
        return ReportFilter::Invoiced::OnlyNotInvoiced;
    if (name == u"all")
        return ReportFilter::Invoiced::All;
    return std::nullopt;
}

// The tag named, tried as typed and then without a leading tag sign.
template <class T, class Lookup> T *tagNamed(const QString &name, QChar sign, Lookup lookup)
{
    // The name as typed wins, so a tag really named with a leading sign is found before the one
    // without it.
    if (T *tag = lookup(name))
        return tag;
    // Only a sign followed by at least one character is stripped, so a lone sign is never looked
    // up as an empty name.
    if (name.startsWith(sign) && name.size() > 1)
        return lookup(name.mid(1));
    return nullptr;
}

} // namespace

// Only the period option carries a default value (week), so parser.value() yields week when
// --period is absent; read() supplies today and all for the date and invoiced options itself.
ActivityFilterOptions::ActivityFilterOptions()
    : m_periodOption(QStringLiteral("period"),
                     QStringLiteral("The period around the date: day, week (default), month or all."),
                     QStringLiteral("day|week|month|all"), QStringLiteral("week"))
    , m_dateOption(QStringLiteral("date"), QStringLiteral("A day in the period (default: today)."),
                   QStringLiteral("YYYY-MM-DD"))
    , m_searchOption(QStringLiteral("search"),
                     QStringLiteral("Only activities whose text contains TEXT, in any letter case; "
                                    "* stands for any characters, ? for one."),
                     QStringLiteral("TEXT"))
    , m_projectOption(QStringLiteral("project"),
                      QStringLiteral("Only activities of this project (repeat for several)."),
                      QStringLiteral("NAME"))
    , m_taskOption(QStringLiteral("task"),
                   QStringLiteral("Only activities with this task (repeat for several: any of them)."),
                   QStringLiteral("NAME"))
    , m_invoicedOption(QStringLiteral("invoiced"),
                       QStringLiteral("Only invoiced (yes) or not invoiced (no) activities; all by default."),
                       QStringLiteral("yes|no"))
{}

void ActivityFilterOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions(
        {m_periodOption, m_dateOption, m_searchOption, m_projectOption, m_taskOption, m_invoicedOption});
}

bool ActivityFilterOptions::read(const QCommandLineParser &parser, QString *error)
{
    const QString periodName = parser.value(m_periodOption);
    const std::optional<ReportPeriod> period = periodNamed(periodName);
    if (!period) {
        *error = QStringLiteral("invalid --period \"%1\" (use day, week, month or all)").arg(periodName);
        return false;
    }
    m_period = *period;

    // Set on every read, so a reused object never keeps a date from an earlier read.
    m_date = QDate::currentDate();
    if (parser.isSet(m_dateOption)) {
        const QString dateText = parser.value(m_dateOption);
        // Only this exact layout parses; a different layout or an impossible day gives an invalid
        // date and the error below.
        m_date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!m_date.isValid()) {
            *error = QStringLiteral("invalid --date \"%1\" (use YYYY-MM-DD)").arg(dateText);
            return false;
        }
    }

    // Reset before the check so that a missing --invoiced never keeps the choice of an earlier
    // read.
    m_invoiced = ReportFilter::Invoiced::All;
    if (parser.isSet(m_invoicedOption)) {
        const QString invoicedName = parser.value(m_invoicedOption);
        const std::optional<ReportFilter::Invoiced> invoiced = invoicedNamed(invoicedName);
        if (!invoiced) {
            *error = QStringLiteral("invalid --invoiced \"%1\" (use yes or no)").arg(invoicedName);
            return false;
        }
        m_invoiced = *invoiced;
    }

    // An absent --search gives an empty text; values() collects every repetition of --project and
    // --task in the order given.
    m_searchText = parser.value(m_searchOption);
    m_projects = parser.values(m_projectOption);
    m_tasks = parser.values(m_taskOption);
    return true;
}

bool ActivityFilterOptions::resolve(Context &context, ReportFilter *filter, QString *error) const
{
    // The filter is built locally and assigned only at the end, so on an unknown name the caller's
    // filter stays as it was; the first unknown name ends the lookups.
    ReportFilter result;
    // The date and period from read() give the range, for example the week that contains the date.
    result.bounds = reportPeriodBounds(m_period, m_date);
    result.searchText = m_searchText;
    result.invoiced = m_invoiced;
    for (const QString &name : m_projects) {
        const Project *project = tagNamed<Project>(
            name, QLatin1Char('@'), [&context](const QString &n) { return context.projectNamed(n); });
        if (!project) {
            *error = QStringLiteral("no project named \"%1\"").arg(name);
            return false;
        }
        // Ids go into a set, so a project named twice, or once with and once without "@", counts
        // once.
        result.projectIds.insert(project->objectId());
    }
    for (const QString &name : m_tasks) {
        const Task *task = tagNamed<Task>(name, QLatin1Char('#'),
                                          [&context](const QString &n) { return context.taskNamed(n); });
        if (!task) {
            *error = QStringLiteral("no task named \"%1\"").arg(name);
            return false;
        }
        // Several tasks add up to any of them, as the --task help says.
        result.taskIds.insert(task->objectId());
    }
    *filter = result;
    return true;
}

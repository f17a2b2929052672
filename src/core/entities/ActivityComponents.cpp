/*
 * Builds the immutable parse of an activity text: the public factory passes its three values to
 * the private constructor, which copies them into the members unchanged.
 */
#include "core/entities/ActivityComponents.h"

ActivityComponents::ActivityComponents(const QString &text, const std::optional<QString> &project,
                                       const QStringList &tasks)
    : m_text(text)
    , m_project(project)
    , m_tasks(tasks)
{}

ActivityComponents ActivityComponents::componentsWithText(const QString &text,
                                                          const std::optional<QString> &project,
                                                          const QStringList &tasks)
{
    return ActivityComponents(text, project, tasks);
}

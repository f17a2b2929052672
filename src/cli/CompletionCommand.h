#pragma once

#include <QStringList>

// `pendulo __complete WHAT [PREFIX]`: the names the shell completions offer, one a line. Not listed in
// the help; the scripts under data/completions call it. WHAT is `verbs`, `settings`, `projects` or
// `tasks`; project and task names come from the store, which is never created for them.
class CompletionCommand
{
public:
    static constexpr const char *Verb = "__complete";

    static int run(const QStringList &arguments, const QStringList &verbs);
};

#pragma once

#include "core/store/ObjectId.h"

#include <QString>

// One entry of the report sidebar: a project or a task as it was when the list was fetched.
struct ReportSidebarItem
{
    enum Type
    {
        TitleOnly = 0,
        ProjectItem = 1,
        TaskItem = 2,
    };

    QString title;
    // Ticked: the report lists only activities of the ticked entries.
    bool selected = false;
    ObjectId objectId;
    Type itemType = TitleOnly;
    // The record's "visible" flag (the sidebar's edit mode shows it).
    bool visible = false;
};

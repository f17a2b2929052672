/*
 * Builds the fixed pane for the no-sync method: one wrapping label above a stretch on a
 * margin-free layout, with nothing to load or save.
 */
#include "prefs/PrefPaneSyncNoneViewController.h"

#include <QLabel>
#include <QVBoxLayout>

PrefPaneSyncNoneViewController::PrefPaneSyncNoneViewController(QWidget *parent)
    : PrefPane(parent)
{
    setObjectName(QStringLiteral("syncNonePane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("Activities stay on this computer."), this);
    label->setObjectName(QStringLiteral("syncNoneLabel"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
}

/*
 * A tree view set up for the sidebar. It has no selection and no edit triggers; clicks and Return,
 * Enter or Space tick entries through the model. The base class starts a drag only from a
 * selection, so drags are started by hand from the press and move events. The pressed entry is
 * kept as a persistent index, so it still points at its entry if the lists are refreshed between
 * press and move. The model must be set with setSidebarModel, because ticking goes through m_model
 * and not through model().
 */
#include "reports/ReportSidebarView.h"

#include "reports/ReportSidebarModel.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

ReportSidebarView::ReportSidebarView(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("reportSidebar"));
    setAccessibleName(tr("Projects and tasks"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // A double click on a group row does not fold it; groups open and close through their branch
    // indicator.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drags start in mouseMoveEvent: the view's own start needs a selection, which it never has.
    setDragEnabled(false);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    // A click on a group row reaches toggle too, which ignores it.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A click on an edit-mode check box changes the visibility and is not reported as a click.
        if (m_model)
            m_model->toggle(index);
    });
}

void ReportSidebarView::setSidebarModel(ReportSidebarModel *model)
{
    m_model = model;
    setModel(model);
}

void ReportSidebarView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Return and Enter always tick. Space ticks only outside edit mode; in edit mode it goes on to
    // the base class.
    const bool tickKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         (event->key() == Qt::Key_Space && m_model && !m_model->manager().isEditMode());
    // Only without modifiers, and only on an entry; every other key press goes to the base class.
    if (m_model && tickKey && current.isValid() && !ReportSidebarModel::isGroup(current) &&
        event->modifiers() == Qt::NoModifier) {
        m_model->toggle(current);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ReportSidebarView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on an entry can start a drag; any other press forgets the entry pressed
    // before.
    m_pressedEntry =
        (event->button() == Qt::LeftButton && index.isValid() && !ReportSidebarModel::isGroup(index))
            ? QPersistentModelIndex(index)
            : QPersistentModelIndex();
    m_pressPosition = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void ReportSidebarView::mouseMoveEvent(QMouseEvent *event)
{
    // The drag starts once the pointer, with the left button still held, has moved the platform's
    // drag distance from the press. Example: 3 pixels across and 2 down make a distance of 5.
    if (m_reorderingEnabled && m_pressedEntry.isValid() && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        startEntryDrag();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void ReportSidebarView::startEntryDrag()
{
    // Cleared before the drag runs, so later move events of the same press start no second drag.
    const QModelIndex entry = m_pressedEntry;
    m_pressedEntry = QPersistentModelIndex();
    QMimeData *dragged = m_model ? m_model->mimeData({entry}) : nullptr;
    if (!dragged)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(dragged);
    // The model moves the entry when it is dropped; nothing is removed here afterwards.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // The mouse release went to the drag, so the view's interaction state from the press is reset
    // here.
    setState(NoState);
}

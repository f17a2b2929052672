#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

class ReportSidebarModel;

// The sidebar's tree of projects and tasks. A click on an entry (or Space or Return on the current
// one) ticks or unticks it; in edit mode the check box shows and changes whether the entry is listed.
// Entries are dragged within their group to order them by hand. The view never shows a selection.
class ReportSidebarView : public QTreeView
{
    Q_OBJECT

public:
    explicit ReportSidebarView(QWidget *parent = nullptr);

    void setSidebarModel(ReportSidebarModel *model);
    ReportSidebarModel *sidebarModel() const { return m_model; }
    // Whether entries can be dragged to order them (not in the import preview).
    void setReorderingEnabled(bool enabled) { m_reorderingEnabled = enabled; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void startEntryDrag();

    ReportSidebarModel *m_model = nullptr;
    QPersistentModelIndex m_pressedEntry;
    QPoint m_pressPosition;
    bool m_reorderingEnabled = true;
};

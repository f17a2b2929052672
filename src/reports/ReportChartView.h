#pragma once

#include "core/report/ReportChartData.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// The report's chart: the time per day, week or month as bars stacked by project, and below them the
// projects and tasks by their share of the time. Drawn with the widget's palette, so it follows dark
// and light styles; the same drawing goes to the clipboard, PNG and SVG files.
class ReportChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportChartView(QWidget *parent = nullptr);

    void setData(ReportChartData data);
    const ReportChartData &data() const { return m_data; }

    // Draws the chart into `area` of any painter (the widget, an image, an SVG file).
    void paintChart(QPainter &painter, const QRect &area);
    QImage toImage();
    bool saveAsPng(const QString &filePath);
    bool saveAsSvg(const QString &filePath);
    void copyToClipboard();

    // The project drawn at a point (empty: the activities without a project); none elsewhere.
    std::optional<QString> projectAt(const QPointF &point) const;
    // Where a project's row of the share list was last drawn (empty when it was not).
    QRectF projectRowRect(const QString &name) const;

    QSize sizeHint() const override { return {560, 480}; }
    QSize minimumSizeHint() const override { return {280, 260}; }

Q_SIGNALS:
    // A project was clicked (or chosen with the keyboard): the report narrows to it.
    void projectClicked(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Hit
    {
        QRectF rect;
        QString project;
    };

    QColor projectColor(qsizetype index) const;
    QString projectTitle(const QString &name) const;
    QString bucketLabel(const ReportChartData::Bucket &bucket, bool narrow) const;
    void paintBars(QPainter &painter, const QRectF &area);
    void paintShares(QPainter &painter, const QRectF &area, const QString &title,
                     const QList<ReportChartData::Share> &shares, bool projects);
    void chooseFile(bool svg);
    void updateAccessibleDescription();

    ReportChartData m_data;
    QList<Hit> m_hits;
    // The project row chosen with the arrow keys, -1 for none.
    qsizetype m_focusedProject = -1;
};

/*
 * Draws a report chart onto any QPainter target: a stacked bar per time bucket (day, week or
 * month) above two share lists, one for projects and one for tasks. Each paint rebuilds m_hits,
 * the rectangles of bar segments and project rows with their project names, which clicks and
 * projectRowRect then look up, so they describe the last surface painted. Keyboard focus walks the
 * project rows, and Enter or Space emits projectClicked like a click. Copying and saving paint the
 * same chart into an image or SVG and then schedule a repaint of the widget.
 */
#include "reports/ReportChartView.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal margin = 12;
constexpr qreal swatchSize = 10;
// Projects beyond these many share one neutral colour: more hues only turn the bars into noise.
constexpr qsizetype colouredProjects = 10;

// Hues far apart, in the order the projects take them (most time first).
constexpr int projectHues[] = {210, 30, 120, 0, 275, 180, 55, 330, 90, 240};

QString hoursText(double seconds)
{
    // Seconds to hours with one decimal in the user's locale: 5400 gives "1.5 h".
    return ReportChartView::tr("%1 h").arg(QLocale().toString(seconds / 3600, 'f', 1));
}

QString percentText(double fraction)
{
    // Shares under ten percent keep a decimal: 0.05 gives "5.0 %", 0.25 gives "25 %".
    return ReportChartView::tr("%1 %").arg(QLocale().toString(fraction * 100, 'f', fraction < 0.1 ? 1 : 0));
}

QString axisText(double hours, double step)
{
    // Fractional steps need two decimals, so a 0.25 h grid reads "0.75 h" rather than a rounded
    // whole number.
    return ReportChartView::tr("%1 h").arg(QLocale().toString(hours, 'f', step < 1 ? 2 : 0));
}

// A round number of hours for the grid lines, about five of them up to `maxHours`.
double gridStep(double maxHours)
{
    // The floor of 0.25 keeps the step positive even when every bucket is empty, so the axis top
    // built from it is never zero. Example: 7 hours gives rough 1.4 and step 2; 0.5 hours gives
    // 0.25.
    const double rough = std::max(maxHours / 5, 0.25);
    for (double step : {0.25, 0.5, 1.0, 2.0, 4.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 250.0, 500.0})
        if (step >= rough)
            return step;
    // Past the table, a power of ten: rough 800 gives 1000.
    return std::pow(10, std::ceil(std::log10(rough)));
}

bool isDark(const QPalette &palette)
{
    // Decided from the window colour's lightness on its 0 to 255 scale.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

ReportChartView::ReportChartView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportChart"));
    setAccessibleName(tr("Chart of the listed time"));
    // Strong focus lets the chart take the Up, Down, Enter and Space keys handled in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMouseTracking(false);
    setToolTip(
        tr("Click a project to list only its activities; the context menu copies and saves the chart"));

    auto *copy = new QAction(tr("Copy Chart"), this);
    copy->setObjectName(QStringLiteral("copyChartAction"));
    copy->setShortcut(QKeySequence::Copy);
    // The copy shortcut fires only while the chart itself has focus, not elsewhere in the window.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ReportChartView::copyToClipboard);
    addAction(copy);
}

void ReportChartView::setData(ReportChartData data)
{
    m_data = std::move(data);
    // Keeps the focused row inside the new list; with no project shares it becomes -1, which Enter
    // ignores, and a later Down moves to the first row.
    m_focusedProject = std::min(m_focusedProject, m_data.projectShares.size() - 1);
    updateAccessibleDescription();
    update();
}

void ReportChartView::updateAccessibleDescription()
{
    QStringList parts;
    for (const ReportChartData::Share &share : std::as_const(m_data.projectShares))
        parts.append(
            tr("%1: %2, %3")
                .arg(projectTitle(share.name), hoursText(share.seconds), percentText(share.fraction)));
    // Screen readers get one entry per project, for example "Name: 1.5 h, 25 %", joined with
    // semicolons.
    setAccessibleDescription(parts.isEmpty() ? tr("No activities") : parts.join(QStringLiteral("; ")));
}

QColor ReportChartView::projectColor(qsizetype index) const
{
    // Indices from colouredProjects on share one grey, 120 on dark palettes and 170 on light ones.
    if (index >= colouredProjects)
        return isDark(palette()) ? QColor(120, 120, 120) : QColor(170, 170, 170);
    // Lighter colours on a dark background, deeper ones on a light one.
    return QColor::fromHsl(projectHues[index % std::size(projectHues)], 150, isDark(palette()) ? 150 : 110);
}

QString ReportChartView::projectTitle(const QString &name) const
{
    // The empty name stands for activities without a project; hits and signals keep the empty
    // name, only the shown text changes.
    return name.isEmpty() ? tr("No project") : name;
}

QString ReportChartView::bucketLabel(const ReportChartData::Bucket &bucket, bool narrow) const
{
    const QLocale locale;
    switch (m_data.step) {
    case ReportChartData::Step::Day:
        // Narrow day labels show the day number alone, e.g. "3"; wide ones add the weekday.
        return narrow ? QString::number(bucket.start.day())
                      : locale.toString(bucket.start, QStringLiteral("ddd d"));
    case ReportChartData::Step::Week:
        return locale.toString(bucket.start, narrow ? QStringLiteral("d/M") : QStringLiteral("d MMM"));
    case ReportChartData::Step::Month:
        break;
    }
    // Month steps, and any other value, use month and year.
    return locale.toString(bucket.start, narrow ? QStringLiteral("MMM yy") : QStringLiteral("MMM yyyy"));
}

void ReportChartView::paintChart(QPainter &painter, const QRect &area)
{
    // Cleared first so the hit list holds only what this paint draws; an empty chart leaves none.
    m_hits.clear();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    const QRectF inner = QRectF(area).adjusted(margin, margin, -margin, -margin);
    if (m_data.buckets.isEmpty() || m_data.totalSeconds <= 0) {
        painter.drawText(inner, Qt::AlignCenter, tr("No activities to chart"));
        painter.restore();
        return;
    }
    // Bars take half the inner height but at least 120: an area 400 high gives inner 376, bars 188
    // and lists 176 below a 12 px gap.
    const qreal barsHeight = std::max(inner.height() * 0.5, 120.0);
    paintBars(painter, QRectF(inner.left(), inner.top(), inner.width(), barsHeight));
    const QRectF lists(inner.left(), inner.top() + barsHeight + margin, inner.width(),
                       inner.height() - barsHeight - margin);
    // The two list columns split the width left after a margin between them.
    const qreal half = (lists.width() - margin) / 2;
    paintShares(painter, QRectF(lists.left(), lists.top(), half, lists.height()), tr("Projects"),
                m_data.projectShares, true);
    paintShares(painter, QRectF(lists.left() + half + margin, lists.top(), half, lists.height()), tr("Tasks"),
                m_data.taskShares, false);
    // Restores the caller's painter state; exports hand in their own painter.
    painter.restore();
}

void ReportChartView::paintBars(QPainter &painter, const QRectF &area)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    const QColor text = palette().color(QPalette::Text);
    QColor grid = text;
    grid.setAlphaF(0.18);

    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    const QString title = m_data.step == ReportChartData::Step::Day    ? tr("Time per day")
                          : m_data.step == ReportChartData::Step::Week ? tr("Time per week")
                                                                       : tr("Time per month");
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                     tr("Total: %1").arg(hoursText(m_data.totalSeconds)));
    painter.setFont(font());

    double maxSeconds = 0;
    for (const ReportChartData::Bucket &bucket : std::as_const(m_data.buckets))
        maxSeconds = std::max(maxSeconds, bucket.seconds);
    const double step = gridStep(maxSeconds / 3600);
    // Rounded up to whole steps, at least one: a 7 h maximum with step 2 gives a top of 8 h.
    const double top = std::max(step, std::ceil(maxSeconds / 3600 / step) * step);

    // Room for the widest axis label, the one at the top, plus 6 px.
    const qreal axisWidth = metrics.horizontalAdvance(axisText(top, step)) + 6;
    // The plot starts 1.5 lines down, under the title, and leaves about 1.2 lines below it for the
    // bucket labels.
    const QRectF plot(area.left() + axisWidth, area.top() + line * 1.5, area.width() - axisWidth,
                      area.height() - line * 2.7);
    // The tolerance keeps the top grid line if the summed steps round slightly above top.
    for (double hours = 0; hours <= top + 1e-9; hours += step) {
        const qreal y = plot.bottom() - plot.height() * hours / top;
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(area.left(), y - line / 2, axisWidth - 6, line),
                         Qt::AlignRight | Qt::AlignVCenter, axisText(hours, step));
    }

    const qsizetype count = m_data.buckets.size();
    const qreal slot = plot.width() / qreal(count);
    // Each bar fills 70 % of its slot, centred, and never drops below 1 px.
    const qreal barWidth = std::max(slot * 0.7, 1.0);
    bool narrow = false;
    qreal labelWidth = 0;
    for (const ReportChartData::Bucket &bucket : std::as_const(m_data.buckets))
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(bucketLabel(bucket, false)));
    // Wide labels are tried first; if the widest plus 6 px spacing does not fit a slot, every
    // label switches to its narrow form.
    if (labelWidth + 6 > slot) {
        narrow = true;
        labelWidth = 0;
        for (const ReportChartData::Bucket &bucket : std::as_const(m_data.buckets))
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(bucketLabel(bucket, true)));
    }
    // Labels are thinned to fit: 40 px labels in 15 px slots give ceil(46 / 15) = 4, so every
    // fourth bucket is labelled.
    const qsizetype labelEvery = std::max<qsizetype>(1, qsizetype(std::ceil((labelWidth + 6) / slot)));

    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < count; ++i) {
        const ReportChartData::Bucket &bucket = m_data.buckets.at(i);
        const qreal x = plot.left() + slot * qreal(i) + (slot - barWidth) / 2;
        qreal bottom = plot.bottom();
        double others = 0;
        // Segments stack upwards in project index order; zero entries are skipped so no empty
        // rectangle enters the hit list.
        for (qsizetype p = 0; p < bucket.secondsByProject.size(); ++p) {
            const double seconds = bucket.secondsByProject.at(p);
            if (p >= colouredProjects)
                others += seconds;
            if (seconds <= 0 || p >= colouredProjects)
                continue;
            // Scaled to the axis top: 3 h against a top of 8 h fills 3/8 of the plot height.
            const qreal height = plot.height() * seconds / 3600 / top;
            const QRectF segment(x, bottom - height, barWidth, height);
            painter.fillRect(segment, projectColor(p));
            // Index p names the project in m_data.projects, so secondsByProject is read in that
            // list's order.
            m_hits.append({segment, m_data.projects.at(p)});
            bottom -= height;
        }
        // The other projects together, on top: no single project to narrow to.
        if (others > 0) {
            const qreal height = plot.height() * others / 3600 / top;
            painter.fillRect(QRectF(x, bottom - height, barWidth, height), projectColor(colouredProjects));
        }
        if (i % labelEvery == 0) {
            painter.setPen(text);
            // The label box is centred on the slot and twice the label width, so a label may reach
            // into neighbouring slots, which stay unlabelled.
            painter.drawText(QRectF(plot.left() + slot * qreal(i) + slot / 2 - labelWidth, plot.bottom() + 2,
                                    labelWidth * 2, line),
                             Qt::AlignHCenter | Qt::AlignTop, bucketLabel(bucket, narrow));
            painter.setPen(Qt::NoPen);
        }
    }
}

void ReportChartView::paintShares(QPainter &painter, const QRectF &area, const QString &title,
                                  const QList<ReportChartData::Share> &shares, bool projects)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height() + 4;
    const QColor text = palette().color(QPalette::Text);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    painter.setFont(font());
    if (shares.isEmpty()) {
        painter.drawText(QRectF(area.left(), area.top() + line, area.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, projects ? tr("No projects") : tr("No tasks"));
        return;
    }

    // The number of rows that fit under the title, at least one.
    const qsizetype fitting = std::max<qsizetype>(1, qsizetype((area.height() - line) / line));
    // On overflow the last row gives way to the "and N more" line: 176 px with 20 px rows fits 7,
    // so 12 shares show 6 and "and 6 more".
    const qsizetype shown = shares.size() > fitting ? fitting - 1 : shares.size();
    const qreal valueWidth =
        metrics.horizontalAdvance(tr("%1 · %2").arg(hoursText(shares.first().seconds), percentText(0.555))) +
        8;
    const qreal nameWidth = std::min(area.width() * 0.4, 180.0);
    const qreal barLeft = area.left() + swatchSize + 6 + nameWidth + 6;
    const qreal barSpace = std::max(area.width() - (barLeft - area.left()) - valueWidth, 10.0);
    // Bars are scaled against the first share, which thus spans the full bar space; a largest of 0
    // draws only the 1 px minimum.
    const double largest = shares.first().seconds;
    for (qsizetype i = 0; i < shown; ++i) {
        const ReportChartData::Share &share = shares.at(i);
        const QRectF row(area.left(), area.top() + line * qreal(i + 1), area.width(), line);
        const QColor colour = projects ? projectColor(i) : palette().color(QPalette::Highlight);
        if (projects) {
            painter.fillRect(QRectF(row.left(), row.center().y() - swatchSize / 2, swatchSize, swatchSize),
                             colour);
            // The focus frame is drawn only while the widget has focus, around the row that
            // keyboard navigation points at.
            if (i == m_focusedProject && hasFocus()) {
                painter.setPen(palette().color(QPalette::Highlight));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(row.adjusted(-2, 0, 2, 0));
            }
        }
        painter.setPen(text);
        const QString name = projects ? projectTitle(share.name) : share.name;
        painter.drawText(QRectF(row.left() + swatchSize + 6, row.top(), nameWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(name, Qt::ElideRight, nameWidth));
        const qreal barLength = largest > 0 ? barSpace * share.seconds / largest : 0;
        painter.fillRect(QRectF(barLeft, row.top() + 3, std::max(barLength, 1.0), line - 6), colour);
        painter.drawText(QRectF(barLeft + barLength + 6, row.top(), valueWidth, line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         tr("%1 · %2").arg(hoursText(share.seconds), percentText(share.fraction)));
        if (projects)
            m_hits.append({row, share.name});
    }
    // The count of hidden shares picks the plural form of "and %n more".
    if (shown < shares.size())
        painter.drawText(
            QRectF(area.left() + swatchSize + 6, area.top() + line * qreal(shown + 1), area.width(), line),
            Qt::AlignLeft | Qt::AlignVCenter, tr("and %n more", nullptr, int(shares.size() - shown)));
}

std::optional<QString> ReportChartView::projectAt(const QPointF &point) const
{
    // The first hit containing the point wins; a click outside every segment and project row gives
    // no project.
    for (const Hit &hit : m_hits)
        if (hit.rect.contains(point))
            return hit.project;
    return std::nullopt;
}

QRectF ReportChartView::projectRowRect(const QString &name) const
{
    // The share list's rows come after the bar segments: the last hit of the name is its row.
    for (auto it = m_hits.crbegin(); it != m_hits.crend(); ++it)
        if (it->project == name)
            return it->rect;
    // When the name has no listed row, the last match may be a bar segment; with no match at all
    // the rectangle is empty.
    return {};
}

void ReportChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChart(painter, rect());
}

void ReportChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<QString> project = projectAt(event->position())) {
            // Bar segments and project rows both emit the stored name, empty for "No project";
            // other clicks go to QWidget.
            Q_EMIT projectClicked(*project);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void ReportChartView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_data.projectShares.size();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            const qsizetype moved = m_focusedProject + (event->key() == Qt::Key_Down ? 1 : -1);
            // Up and Down stop at the ends: Up on the first row stays there.
            m_focusedProject = std::clamp<qsizetype>(moved, 0, count - 1);
            // The description now names the focused row, e.g. "2 of 5: Name", until setData
            // rebuilds the full summary.
            setAccessibleDescription(tr("%1 of %2: %3")
                                         .arg(m_focusedProject + 1)
                                         .arg(count)
                                         .arg(projectTitle(m_data.projectShares.at(m_focusedProject).name)));
            update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focusedProject >= 0 && m_focusedProject < count) {
            Q_EMIT projectClicked(m_data.projectShares.at(m_focusedProject).name);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ReportChartView::contextMenuEvent(QContextMenuEvent *event)
{
    // Parented to the chart and deleted when closed; popup does not block, so the actions run
    // later through their connections.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chartMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Copy Chart"), this, &ReportChartView::copyToClipboard);
    menu->addAction(tr("Save Chart as PNG…"), this, [this] { chooseFile(false); });
    menu->addAction(tr("Save Chart as SVG…"), this, [this] { chooseFile(true); });
    menu->popup(event->globalPos());
}

QImage ReportChartView::toImage()
{
    // Exports are at least the size hint, even when the widget is smaller on screen.
    const QSize size = this->size().expandedTo(sizeHint());
    const qreal ratio = devicePixelRatioF();
    // Scaled by the device pixel ratio so copies are as sharp as the screen; the ratio set on the
    // image keeps painting in logical units.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    paintChart(painter, QRect(QPoint(0, 0), size));
    painter.end();
    update(); // the hit areas follow the widget again
    return image;
}

bool ReportChartView::saveAsPng(const QString &filePath)
{
    return toImage().save(filePath, "PNG");
}

bool ReportChartView::saveAsSvg(const QString &filePath)
{
    const QSize size = this->size().expandedTo(sizeHint());
    QSvgGenerator generator;
    generator.setFileName(filePath);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(tr("Pendulo chart"));
    QPainter painter;
    // begin fails, for example, when the file cannot be opened, and the caller then gets false.
    if (!painter.begin(&generator))
        return false;
    paintChart(painter, QRect(QPoint(0, 0), size));
    const bool done = painter.end();
    // Painting the SVG rebuilt the hit list in its own coordinates; the repaint puts the widget's
    // back.
    update();
    return done;
}

void ReportChartView::copyToClipboard()
{
    auto *data = new QMimeData;
    data->setImageData(toImage());
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
}

void ReportChartView::chooseFile(bool svg)
{
    auto *panel = new QFileDialog(this, svg ? tr("Save Chart as SVG") : tr("Save Chart as PNG"));
    panel->setObjectName(QStringLiteral("chartSavePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilter(svg ? tr("SVG images (*.svg)") : tr("PNG images (*.png)"));
    // A name typed without an extension receives the matching one.
    panel->setDefaultSuffix(svg ? QStringLiteral("svg") : QStringLiteral("png"));
    panel->selectFile(svg ? tr("Chart.svg") : tr("Chart.png"));
    // Window-modal and shown with open(), so this returns at once and saving happens in the
    // fileSelected handler.
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, [this, svg](const QString &file) {
        if (svg ? saveAsSvg(file) : saveAsPng(file))
            return;
        // A failed write is reported with the chosen path.
        QMessageBox::warning(this, tr("Chart not saved"),
                             tr("The chart cannot be written to “%1”.").arg(file));
    });
    panel->open();
}

/*
 * Produces the status item's image. For Icon it scales the program's own icon; for the two timer
 * types it paints a rounded plate with the time split into two centred lines. render draws one
 * size through drawTimer, which asks digitFont for the largest font whose ink fits half the plate.
 * icon collects renders at six sizes so the tray can pick one.
 */
#include "app/tray/TrayIconRenderer.h"

#include "app/AppResources.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor timerPlate(0x2e, 0x34, 0x36);
const QColor brandPlate(0x1b, 0x7a, 0x8c);
const QColor digits(0xff, 0xff, 0xff);

// "01:05" → {"01", "05"}; no text (nothing runs) shows dashes.
QStringList timerLines(const QString &timerText)
{
    // Only text with exactly one colon splits into two lines; an empty string or "1:02:03" shows
    // "--" twice.
    const QStringList parts = timerText.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return {QStringLiteral("--"), QStringLiteral("--")};
    return parts;
}

// The largest bold font whose digits fit a line box of this size.
QFont digitFont(const QStringList &lines, const QSizeF &lineBox)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setStretch(QFont::SemiCondensed);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Starts above the box height, since a digit's ink is shorter than the pixel size, and shrinks
    // one pixel at a time. For example, a 22 pixel icon has an 18 × 8 line box and starts at 12
    // pixels. If nothing above 4 fits, 4 is used.
    for (int pixels = int(lineBox.height() * 1.6); pixels > 4; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        bool fits = true;
        for (const QString &line : lines) {
            const QRectF ink = metrics.tightBoundingRect(line);
            fits = fits && ink.width() <= lineBox.width() && ink.height() <= lineBox.height();
        }
        if (fits)
            return font;
    }
    font.setPixelSize(4);
    return font;
}

void drawTimer(QPainter &painter, const QColor &plate, const QString &timerText, qreal size)
{
    const qreal radius = size * 0.18;
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);

    const QStringList lines = timerLines(timerText);
    // Margin and gap drop to 1 below 20 pixels, so the line box is 14 × 6.5 at 16 pixels and 18 ×
    // 8 at 22.
    const qreal margin = size >= 20 ? 2.0 : 1.0;
    const qreal gap = size >= 20 ? 2.0 : 1.0;
    const QSizeF lineBox(size - 2 * margin, (size - 2 * margin - gap) / 2);
    const QFont font = digitFont(lines, lineBox);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(digits);

    // Lines are centred by their advance, so "12" and "05" keep their digits in the same columns, and
    // by the ink of a digit vertically, so dashes sit at mid-height like a clock's colon.
    const QRectF digitInk = metrics.tightBoundingRect(QStringLiteral("0"));
    for (int i = 0; i < 2; ++i) {
        const QRectF box(margin, margin + i * (lineBox.height() + gap), lineBox.width(), lineBox.height());
        const qreal x = box.left() + (box.width() - metrics.horizontalAdvance(lines.at(i))) / 2;
        // Subtracting the ink's top, which lies above the baseline and so is negative, turns the
        // centred ink box into a baseline position.
        const qreal y = box.top() + (box.height() - digitInk.height()) / 2 - digitInk.top();
        // Rounding the origin to whole pixels keeps the hinted digits sharp.
        painter.drawText(QPointF(qRound(x), qRound(y)), lines.at(i));
    }
}

} // namespace

QImage TrayIconRenderer::render(StatusItemType type, const QString &timerText, int size, qreal pixelRatio)
{
    // Sizes are in device-independent pixels: the image holds size × ratio pixels and draws
    // through the ratio, so drawTimer works in logical units.
    const QSize pixels = QSize(size, size) * pixelRatio;
    if (type == StatusItemType::Icon) {
        QImage image = applicationIcon().pixmap(pixels).toImage();
        image.setDevicePixelRatio(pixelRatio);
        return image;
    }

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Timer and Icon & Timer differ only in the plate's colour.
    drawTimer(painter, type == StatusItemType::Timer ? timerPlate : brandPlate, timerText, size);
    return image;
}

QIcon TrayIconRenderer::icon(StatusItemType type, const QString &timerText)
{
    QIcon icon;
    // Each size is rendered at ratio 1.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(type, timerText, size)));
    return icon;
}

QIcon TrayIconRenderer::applicationIcon()
{
    return AppResources::icon(QStringLiteral("com.penduloapp.Pendulo"));
}

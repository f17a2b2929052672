/*
 * Builds an icon that stays visible on the given palette: the theme's icon when one exists,
 * otherwise the style's built-in pixmaps tinted with the palette's colour for the role.
 */
#include "widgets/PaletteIcon.h"

#include <QApplication>
#include <QPainter>

namespace {

QPixmap recoloured(const QPixmap &picture, const QColor &colour)
{
    QPixmap result = picture;
    QPainter painter(&result);
    // SourceIn keeps each pixel's alpha and takes its colour from the fill, so the picture's shape
    // is painted in one flat colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

} // namespace

QIcon PaletteIcon::standard(QStyle::StandardPixmap pixmap, const QString &themeName, const QPalette &palette,
                            QPalette::ColorRole role)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QIcon builtIn = QApplication::style()->standardIcon(pixmap);
    QIcon icon;
    // Sizes the style can't supply are skipped; each size that it can supply gets a normal tint
    // and a disabled tint.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap picture = builtIn.pixmap(size, size);
        if (picture.isNull())
            continue;
        icon.addPixmap(recoloured(picture, palette.color(QPalette::Active, role)), QIcon::Normal);
        icon.addPixmap(recoloured(picture, palette.color(QPalette::Disabled, role)), QIcon::Disabled);
    }
    return icon;
}

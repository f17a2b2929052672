#pragma once

#include <QIcon>
#include <QPalette>
#include <QStyle>

// A standard icon that stays visible on light and dark palettes. The icon theme's icon when the theme
// has one; otherwise the style's built-in picture recoloured in the palette's colour for the role, since
// those pictures are dark bitmaps that vanish on a dark palette.
namespace PaletteIcon {

QIcon standard(QStyle::StandardPixmap pixmap, const QString &themeName, const QPalette &palette,
               QPalette::ColorRole role = QPalette::ButtonText);

} // namespace PaletteIcon

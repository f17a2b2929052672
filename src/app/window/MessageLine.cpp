/*
 * A wrapping, selectable plain-text label that stays hidden until it is given an error or an
 * information message. It colours its text by the message kind and by how dark the parent's window
 * colour is, and recolours when the palette changes.
 */
#include "app/window/MessageLine.h"

#include <QEvent>

namespace {

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255; anything below 128 counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

MessageLine::MessageLine(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void MessageLine::showError(const QString &message)
{
    m_kind = Kind::Error;
    setText(message);
    applyColour();
    show();
}

void MessageLine::showInfo(const QString &message)
{
    m_kind = Kind::Info;
    setText(message);
    applyColour();
    show();
}

void MessageLine::hideMessage()
{
    // Kind None gets the same colour as Info if applyColour runs later.
    m_kind = Kind::None;
    clear();
    hide();
}

void MessageLine::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColour();
}

void MessageLine::applyColour()
{
    // Red and dark grey, lightened on a dark window so that they stay readable.
    const bool dark = isDark(parentWidget() ? parentWidget()->palette() : palette());
    QColor colour;
    if (m_kind == Kind::Error)
        colour = dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc0, 0x1c, 0x28);
    else
        colour = dark ? QColor(0xb0, 0xb0, 0xb0) : QColor(0x4d, 0x4d, 0x4d);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    // setPalette sends a PaletteChange event, and changeEvent calls back into this method. Setting
    // it only when it differs stops that from repeating.
    if (colours != palette())
        setPalette(colours);
}

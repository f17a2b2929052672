/*
 * Shows a non-blocking about box with the version, licence terms and credits as rich text.
 */
#include "app/window/AboutDialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>

namespace {

QString aboutText()
{
    // The text comes in three separately translated pieces; only the first takes the version,
    // through %1.
    return QCoreApplication::translate("AboutDialog", "<h3>Pendulo %1</h3>"
                                                      "<p>Tracks the time you spend on your activities.</p>"
                                                      "<p>Copyright © 2016–2026 The Pendulo developers. "
                                                      "All rights reserved.</p>")
               .arg(QCoreApplication::applicationVersion()) +
           QCoreApplication::translate(
               "AboutDialog", "<p>Licence: Pendulo may be installed and used as distributed; it may not be "
                              "redistributed in modified form.</p>") +
           QCoreApplication::translate(
               "AboutDialog", "<p>Made with Qt, SQLite, SQLiteCpp, ICU, QtKeychain and libsecret, each under "
                              "its own licence (see /usr/share/doc/pendulo/copyright).</p>"
                              "<p><a href=\"https://penduloapp.com/\">penduloapp.com</a></p>");
}

} // namespace

void AboutDialog::open(QWidget *parent)
{
    // Created on the heap and deleted by Qt on close, because open() returns at once and the box
    // outlives this call.
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QCoreApplication::translate("AboutDialog", "About Pendulo"));
    box->setObjectName(QStringLiteral("aboutPendulo"));
    box->setTextFormat(Qt::RichText);
    // Makes the text selectable and its link reachable by mouse and keyboard.
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    box->setText(aboutText());
    // The icon comes from the resource SVG, rendered at 64 × 64.
    box->setIconPixmap(QIcon(QStringLiteral(":/icons/com.penduloapp.Pendulo.svg")).pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Close);
    box->open();
}

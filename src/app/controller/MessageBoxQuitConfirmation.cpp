/*
 * Commits pending edits by taking the focus away, and asks the quit question in a blocking warning
 * box with a quit button and a cancel button.
 */
#include "app/controller/MessageBoxQuitConfirmation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

bool MessageBoxQuitConfirmation::commitEditing()
{
    // Item views and editors commit on losing the focus.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    return true;
}

bool MessageBoxQuitConfirmation::confirmQuit(const QuitQuestion &question)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), question.message,
                    QMessageBox::NoButton, m_parent);
    box.setInformativeText(question.information);
    QPushButton *quit = box.addButton(question.quitButton, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(question.cancelButton, QMessageBox::RejectRole);
    // Cancel is the default, so pressing Enter does not quit; any way of closing the box other
    // than the quit button returns false.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == quit;
}

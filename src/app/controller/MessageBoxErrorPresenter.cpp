/*
 * Logs the error and shows it in a blocking critical message box: the description as the text, the
 * failure reason beneath it, and each detailed error's description as one line of the details.
 */
#include "app/controller/MessageBoxErrorPresenter.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>

bool MessageBoxErrorPresenter::presentError(const PdError &error)
{
    qCWarning(lcAppController, "%s", qUtf8Printable(error.toString()));
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), error.description,
                    QMessageBox::Ok, m_parent);
    box.setInformativeText(error.failureReason);
    QStringList details;
    for (const PdError &detail : error.detailedErrors)
        details.append(detail.description);
    if (!details.isEmpty())
        box.setDetailedText(details.join(QLatin1Char('\n')));
    box.exec();
    return false;
}

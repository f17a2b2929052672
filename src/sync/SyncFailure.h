#pragma once

#include "core/PdError.h"

#include <QCoreApplication>
#include <QString>

// The failures of a sync run as errors: the description is the message the run reports.
namespace SyncFailure {

inline const QString domain = QStringLiteral("PenduloSync");

inline PdError message(const QString &text)
{
    return PdError::make(domain, 1, text);
}

// "Local storage error (<place>): <description>", or without a place "Local storage error: ...".
inline PdError storage(const QString &place, const PdError &cause)
{
    const QString text =
        place.isEmpty()
            ? QCoreApplication::translate("SyncFailure", "Local storage error: %1").arg(cause.description)
            : QCoreApplication::translate("SyncFailure", "Local storage error (%1): %2")
                  .arg(place, cause.description);
    return PdError::make(domain, 2, text);
}

} // namespace SyncFailure

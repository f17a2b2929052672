#pragma once

#include <QLoggingCategory>

// The log categories of the Dropbox service and its protocol, which share nothing with the rest of Pendulo.
Q_DECLARE_LOGGING_CATEGORY(lcCourierConnection) // pendulo.courier
Q_DECLARE_LOGGING_CATEGORY(lcChannel)           // pendulo.courier.channel
Q_DECLARE_LOGGING_CATEGORY(lcDropbox)           // pendulo.courier.dropbox
Q_DECLARE_LOGGING_CATEGORY(lcCourierService)    // pendulo.courier.service

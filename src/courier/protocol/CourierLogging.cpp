/*
 * Defines the four logging categories declared in the header, each under its own category name.
 */
#include "courier/protocol/CourierLogging.h"

Q_LOGGING_CATEGORY(lcCourierConnection, "pendulo.courier")
Q_LOGGING_CATEGORY(lcChannel, "pendulo.courier.channel")
Q_LOGGING_CATEGORY(lcDropbox, "pendulo.courier.dropbox")
Q_LOGGING_CATEGORY(lcCourierService, "pendulo.courier.service")

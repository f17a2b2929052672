/*
 * Defines the lcStorage logging category, named "pendulo.core", for the storage code.
 */
#include "core/storage/StorageLog.h"

Q_LOGGING_CATEGORY(lcStorage, "pendulo.core")

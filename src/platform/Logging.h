#pragma once

#include <QLoggingCategory>

// Every log category of Pendulo, one per area, declared here so that they are all in one list. Turn one on
// with, for example, QT_LOGGING_RULES="pendulo.sync.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)            // pendulo.app
Q_DECLARE_LOGGING_CATEGORY(lcAppController)  // pendulo.app.controller
Q_DECLARE_LOGGING_CATEGORY(lcComputerEvents) // pendulo.app.events
Q_DECLARE_LOGGING_CATEGORY(lcStorage)        // pendulo.core
Q_DECLARE_LOGGING_CATEGORY(lcReport)         // pendulo.core.report
Q_DECLARE_LOGGING_CATEGORY(lcSettings)       // pendulo.core.settings
Q_DECLARE_LOGGING_CATEGORY(lcStore)          // pendulo.core.store
Q_DECLARE_LOGGING_CATEGORY(lcTracking)       // pendulo.core.tracking
Q_DECLARE_LOGGING_CATEGORY(lcExport)         // pendulo.export
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)       // pendulo.platform
Q_DECLARE_LOGGING_CATEGORY(lcWaylandIdle)    // pendulo.platform.idle
Q_DECLARE_LOGGING_CATEGORY(lcInstance)       // pendulo.platform.instance
Q_DECLARE_LOGGING_CATEGORY(lcLoginItem)      // pendulo.platform.loginitem
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)  // pendulo.platform.notifications
Q_DECLARE_LOGGING_CATEGORY(lcShortcut)       // pendulo.platform.shortcut
Q_DECLARE_LOGGING_CATEGORY(lcSleep)          // pendulo.platform.sleep
Q_DECLARE_LOGGING_CATEGORY(lcTimeZone)       // pendulo.platform.timezone
Q_DECLARE_LOGGING_CATEGORY(lcStoreWatch)     // pendulo.reports.storewatch
Q_DECLARE_LOGGING_CATEGORY(lcReportWindow)   // pendulo.reports.window
Q_DECLARE_LOGGING_CATEGORY(lcSync)           // pendulo.sync

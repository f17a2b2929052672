/*
 * Installs translators for the system locale, first Qt's own and then Pendulo's. Each translator
 * is parented to the application and kept only when its file loads.
 */
#include "app/Translations.h"

#include "app/InstalledFiles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

void load(QCoreApplication &application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    // An empty folder skips the load. A translator whose file does not load is deleted instead of
    // being installed.
    if (!folder.isEmpty() && translator->load(QLocale(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void Translations::install(QCoreApplication &application)
{
    load(application, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    load(application, QStringLiteral("pendulo"), InstalledFiles::locate(QStringLiteral("translations")));
}

#pragma once

class QCoreApplication;

// Loads the translations of the user's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): Pendulo's own
// from share/pendulo/translations and Qt's (standard buttons and dialogs) from Qt's folder. English,
// the language of the source texts, needs none.
namespace Translations {

void install(QCoreApplication &application);

} // namespace Translations

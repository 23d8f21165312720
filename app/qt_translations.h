// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace nadrasil {

// Makes the words Qt draws for the program (the standard menus of text boxes, the buttons of
// message boxes) Arabic, as the rest of the interface is, whatever the user's locale. Uses the
// catalogue the system's Qt keeps (Debian: qt6-translations-l10n); without it they stay English.
// Returns whether the catalogue was found. The layout direction of the application is not
// touched: set it before calling, since Qt otherwise takes it from the catalogue.
bool InstallQtArabicTranslations(QCoreApplication& application);

}  // namespace nadrasil

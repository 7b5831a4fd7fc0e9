#pragma once
// The toolkit's own texts (the buttons of standard dialogs, the file and folder pickers) in
// Lithuanian, as every other screen text is, whatever the desktop's language. Loaded once at
// start, after the application object exists. UI thread only.
class QTranslator;

namespace vx {

// Installs the toolkit's Lithuanian catalogue; nullptr when the system has none (the
// package qt6-translations-l10n is missing) and the toolkit speaks English.
QTranslator* installToolkitTranslations();

}  // namespace vx

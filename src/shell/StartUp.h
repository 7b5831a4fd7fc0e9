#pragma once
// The program start: the root folders of a fresh installation, the warning of a machine
// without printers (never blocking), the start-up worker with the data-description file,
// the default company, its settings, and the register of companies when no company could
// be opened. main() runs it once; tests run its steps on a fixture installation.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

extern QString StartUpError;  // message of a failed start-up step; empty when all went well

namespace vx {

// Runs aOpen on a worker thread; meanwhile the window's caption grows a dot every 250 ms
// and pending events are processed, so the window stays responsive. A failure of aOpen
// lands in StartUpError (the worker shows nothing). aOpen must not touch widgets.
void runStartUpThread(QWidget& aWindow, const std::function<void()>& aOpen);

// Creates the SYS, GENERAL, ARCHIVE and SPOOL folders under root where they are missing;
// false when one cannot be made, and then aFault (when given) says why and what to do.
bool layOutRoot(const QString& root, QString* aFault = nullptr);
// Without printers, tells the user once in a box that does not wait for an answer, owned
// by aOwner (the main window).
void warnWhenNoPrinter(const QStringList& printerNames, QWidget* aOwner);

}  // namespace vx

class TBtrieve;
extern TBtrieve* DescriptionFile;  // SYS/vexaSCR.db, opened by the start-up worker and kept open

namespace vx {

// A data-description file of format 4 or lower (the file version's high nibble) is too old.
bool descriptionFormatSupported(int32_t aFileVersion);
// The start-up worker's body: connects to the record manager and opens the
// data-description file of SysFolder.
void openDescriptionFile();
// A fresh installation's data-description file, created through the record manager.
void createDescriptionFile();
// After the worker: a failure or a too-old file is shown in the caption and a box, and
// the answer is false (the program then ends).
bool descriptionFileUsable(QWidget& aMainWindow);
void closeDescriptionFile();

// The company the start opens: the register's record marked "T" (by its key on Default),
// else its first record in that key's order, else an all-zero record; sets
// CurrentCompanyCode and CompanyFolder. A failure to read the register is shown once
// (DamagedRegisterNotice), no company is chosen and the answer is false.
bool chooseDefaultCompany();
// What the user reads when the register of companies cannot be read: aFailure and what to do.
QString DamagedRegisterNotice(const QString& aFailure);

}  // namespace vx

class TMainForm;

namespace vx {

// What loading a company's settings does to the shell: the main window's caption, the
// action DrCrCurrencyRecurring (on only when its dialog exists too) and the "+Data"
// setting of the record browsers ("DEFAULT INVOICE" byte 171).
void installSettingsHooks(TMainForm& aMainForm);
// Loads the chosen company's settings; a failure lands in StartUpError and is shown in a
// box (the caption is left alone); a folder that cannot be written is warned of. False when
// no company is open afterwards (also with an empty register).
bool loadCompanySettings();
// The register of companies, shown modally and freed when it closes (its class comes
// from an area above the shell, through the dialog registry).
void showCompanyRegister(TMainForm& aMainForm);
// The start proper, once the window is on the screen: the worker, the data-description
// file, the company and its settings, the register when they fail, the caption. False
// when the program must end.
bool runStartUp(TMainForm& aMainForm, bool aFreshInstallation);

}  // namespace vx

#pragma once
// Steps of the program start that need no company: the root folders of a fresh
// installation and the warning of a machine without printers, which must never
// block the start. Called once from main() before the main window is shown.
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
// false when one cannot be made.
bool layOutRoot(const QString& root);
// Without printers, tells the user once in a box that does not wait for an answer.
void warnWhenNoPrinter(const QStringList& printerNames);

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
// CurrentCompanyCode and CompanyFolder. A numbered error while opening the register is
// shown and the start goes on.
void chooseDefaultCompany();

}  // namespace vx

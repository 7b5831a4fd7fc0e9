#pragma once
// TFileRestoreForm, "Grąžinti iš kopijos": lists the archives of a folder with their date, kind
// and size and restores the chosen one over the open company (maintenance/RestoreArchive.h),
// the books whole or not at all. It asks when the data are from a later day than the archive,
// passes the destructive tools' gate, and asks every other record dialog to close as closing
// the main window does; report windows stay. An archive of the DOS kind is listed but never
// restored: its unarchiver command arrives with the archives, and running it would let an
// archive run programs. Modeless; the run happens on the UI thread.
#include "maintenance/ArchiveFolder.h"
#include "shell/Lookup.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class TFileRestoreForm : public TPookupForm {
    Q_OBJECT
public:
    // Raises error 1025 when the right to edit is refused.
    explicit TFileRestoreForm(QWidget* aOwner);

    void eNameChange();
    void lvFilesClick();
    void sbPathClick();
    void F10Click();

    // rgDOS's and rgRates' item indexes.
    static constexpr int kDOS = vx::kArchiveDos;
    static constexpr int kWindows = vx::kArchiveWindows;
    static constexpr int kNo = 0;
    static constexpr int kYes = 1;
    // lvFiles' columns.
    enum { colFile, colDate, colKind, colSize };

    TLookupEdit* elPath = nullptr;
    QLineEdit* eName = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QLineEdit* sFileName = nullptr;
    QGroupBox* rgDOS = nullptr;
    QButtonGroup* rgDOSItems = nullptr;
    QGroupBox* rgRates = nullptr;
    QButtonGroup* rgRatesItems = nullptr;
    QLabel* im_OK = nullptr;
    // The run's line under the inputs (vx::runLine); StatusBar1 keeps the same text as its message.
    QLabel* lStatus = nullptr;
    QLabel* imSTOP = nullptr;

protected:
    bool FormCloseQuery() override;

private:
    void setRunEnabled(bool aEnabled);
    void refuse(const QString& aText);
    void showStatus(const QString& aText);
    bool choosingFolder_ = false;
};

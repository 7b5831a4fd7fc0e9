#pragma once
// TFileImportForm, "Failų importas": loads the lines of a delimited text file straight into
// the company's sales invoices or their lines (maintenance/FileImpRun.h), the whole file in
// one transaction or nothing of it. Execute (the Copy button, F10) stays off until a target is
// chosen, "Atsarginė kopija yra" says "Taip" and a file is chosen; a run asks the right to add
// records first. A close asked during a run undoes it and closes the window. The choices stay
// as they are between runs. Modeless; the run happens on the UI thread.
#include "shell/Lookup.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class TFileImportForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TFileImportForm(QWidget* aOwner);

    // The import of the chosen file into the chosen target.
    void F10Click();
    // The execute state after a change of the target, the backup answer or the duplicates.
    void cbClick();
    void rgCheckArchiveClick();
    // The files of elPath that match eName and carry no attribute other than "archive".
    void eNameChange();
    void lvFilesClick();
    void elPathRightButtonClick();

    // rgCheckArchive's and rgDuplicates' items.
    static constexpr int kNo = 0;
    static constexpr int kYes = 1;
    static constexpr int kStop = 0;
    static constexpr int kSkip = 1;
    enum { colFile, colDate, colSize };

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* rgDbFile = nullptr;
    QButtonGroup* rgDbFileItems = nullptr;  // ids are the items of the target list
    QGroupBox* rgCheckArchive = nullptr;
    QButtonGroup* rgCheckArchiveItems = nullptr;
    QGroupBox* rgDuplicates = nullptr;
    QButtonGroup* rgDuplicatesItems = nullptr;
    QGroupBox* gbImportFiles = nullptr;
    TLookupEdit* elPath = nullptr;
    QLineEdit* eName = nullptr;
    QLineEdit* eDelimiter = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QLineEdit* sFileName = nullptr;
    QLabel* im_OK = nullptr;
    QLabel* imSTOP = nullptr;
    QLabel* imBackup = nullptr;

protected:
    // A close asked during a run only stops it; the window closes once the run is undone.
    bool FormCloseQuery() override;

private:
    void CopyStart() override { F10Click(); }
    void executeState();
    bool choosingFolder_ = false;
};

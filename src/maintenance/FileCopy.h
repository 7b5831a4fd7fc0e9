#pragma once
// TFileCopyForm, "Kopijuoti": copies one registered company's books into another's
// (maintenance/CompanyCopy.h), the whole folder ("Viską") or chosen data sets, with the
// balances of the copied chart kept or cleared and the links of copied documents cut when the
// journal is not copied. Both companies are named by their codes in the register of companies
// (a browser over it opens inside the dialog); the open company is the default target. The
// run asks the source's read right, the target's add and control rights, then the destructive
// tools' gate, which names the target and what each replaced file holds now and then; "Viską"
// into the open company first asks every other record dialog to close.
// A failure, or a close request during the run, leaves the target as it was. Modeless; the
// run happens on the UI thread.
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QString>

#include <map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace vx {
struct CopyCount;
}

// The gate's words before its question: the target (its folder), the source, each file with
// its records to come and those the target loses, and the advice to back the target up.
QString copyGateText(const QString& aFrom, const QString& aTo, const QString& aToPath, bool aAll,
                     const std::vector<vx::CopyCount>& aCounts);

class TFileCopyForm : public TPookupForm {
    Q_OBJECT
public:
    explicit TFileCopyForm(QWidget* aOwner);
    ~TFileCopyForm() override;

    void F10Click();
    void eCompanyChange();
    void UpdateExecuteButton();
    void cbAllClick();
    void cbClick();
    void cbAccountsClick();
    void sbFileClick(TLookupEdit* aEdit);
    void LookupFromFileDblClick();
    void LookupFromFileCancelClick();
    void LookupFromFileEnd();

    // rgBalances' item indexes.
    static constexpr int kNo = 0;
    static constexpr int kYes = 1;

    TLookupEdit* elFrCompany = nullptr;
    TLookupEdit* elToCompany = nullptr;
    QCheckBox* cbAll = nullptr;
    std::vector<QCheckBox*> dataSetBoxes;  // in the order of vx::copyDataSets()
    std::map<db_type, QCheckBox*> cbDb;    // the box that stands for each file
    QGroupBox* rgBalances = nullptr;
    QButtonGroup* rgBalancesItems = nullptr;
    QLabel* im_OK = nullptr;
    // The run's line under the data sets (vx::runLine); StatusBar1 keeps the same text as its
    // message.
    QLabel* lStatus = nullptr;
    TLookupListView* LookupFromFile = nullptr;
    QString frPath;
    QString toPath;

protected:
    bool FormClose() override;

private:
    QCheckBox* box(const char* aName) const;
    // The data folder of a code by the register's key 2, empty when it is not there.
    QString folderOf(const QString& aCode);
    void setRunning(bool aRunning);
    void showStatus(const QString& aText);

    TLookupEdit* Active = nullptr;
    QPointer<QWidget> oldControl;
    vx::RecordPicker filePicker_{*this, LookupFromFile};
    bool running_ = false;
};

#pragma once
// TBankImportForm, "Banko išrašų importas": the user picks a camt.053 or camt.052 file of
// the statement folder, sees it as an XML tree and as the list of classified entries,
// checks the company and the three ledger accounts, prints the list and posts it. Reading
// writes nothing; the posting (OKClick) is one transaction over every item and skips the
// entries a run has posted before. The main window's "BankImp" action opens it modeless;
// several may be open. UI thread only.
#include "cashbank/BankImpItems.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QString>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TMyDateTimePicker;

namespace vx {
struct BankImportAccounts;
struct BankPostResult;
class DialogRun;
struct RunHooks;
namespace statement {
struct Element;
}
}

class TBankImportForm : public TPookupForm {
    Q_OBJECT
public:
    // Raises 1087 or 1052 (the dialog is not made) when the company's own code is missing
    // from the settings or names no customer card.
    explicit TBankImportForm(QWidget* aOwner);
    ~TBankImportForm() override;

    // The folder shown first, kept for each company: the stored one, else "Bankai" under the program's
    // root (the root itself when there is no such folder).
    QString BankStatementFolder() const;
    void SetBankStatementFolder(const QString& aFolder);
    // The folder and the two bank accounts last used are kept for each company apart.
    QString KeptValue(const QString& aName) const;
    void KeepValue(const QString& aName, const QString& aValue);

    void CreateForm() override;
    // The folder choice ("Banko išrašų katalogas"); another folder than the current one
    // becomes elPath.
    void sbPathClick();
    // The file list of elPath: every file ending in ".xml" in any letter case.
    void ePathChange();
    // Reads the file of the selected row of lvFiles.
    void lvFilesClick();
    // Shows its progress; Esc meanwhile stops it with nothing read, a close stops it too and
    // the window closes once the reading has ended.
    void ReadFile(const QString& aPath);
    void gbCheckArchiveClick();
    // The company's card from the customer browser.
    void sbCustomerClick();
    // The account edits: the chart's pick, entering and leaving (the checks).
    void elBankAcctRightButtonClick(TLookupEdit* aEdit);
    void elBankAcctEnter(TLookupEdit* aEdit);
    // The checks of an edit being left; false when one failed (shown).
    bool elBankAcctExit(TLookupEdit* aEdit);
    void RzPageControl1PageChange();
    // The print-out (report 1083), with the report right.
    void F2Click();
    // The posting of the items read last.
    void OKClick();
    void CopyStart() override;

    vx::BankImportAccounts Accounts() const;
    // The status line shown now.
    QString StatusText() const;
    bool ExecuteEnabled() const;
    // What the grey Execute says while only the backup's confirmation is missing.
    static QString BackupNotice();
    // What the letters of the entries and of the reading's summary stand for.
    static QString EntryLettersLegend();
    bool PrintEnabled() const;

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TLookupEdit* elPath = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QGroupBox* gbBank = nullptr;
    QGroupBox* rzgbPeriod = nullptr;
    TMyDateTimePicker* dtFrDate = nullptr;
    TMyDateTimePicker* dtToDate = nullptr;
    TLookupEdit* elCustomerCode = nullptr;
    QGroupBox* gbCheckArchive = nullptr;
    QRadioButton* rbArchiveNo = nullptr;
    QRadioButton* rbArchiveYes = nullptr;
    QGroupBox* rzgbAccounts = nullptr;
    TLookupEdit* elBankAcct1 = nullptr;
    TLookupEdit* elBankAcct2 = nullptr;
    TLookupEdit* elBankAcct3 = nullptr;
    QLabel* sBankAcct1 = nullptr;
    QLabel* sBankAcct2 = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    QTreeView* rztvXML = nullptr;  // the file's tree (XmlFileModel.h)
    QTreeWidget* rzlvMemo = nullptr;
    QButtonGroup* rzrgShowXML = nullptr;
    TLookupListView* LookupFromCustomer = nullptr;
    vx::RecordPicker customerPicker_{*this, LookupFromCustomer};
    QLabel* lStatus = nullptr;  // the summary texts of reading and posting

    QPointer<TLookupEdit> Active;
    QString custCode, custRegister, custVATCode, ownrStr;
    TBankCustomerCollection bankCustList;
    TBankImportCollection bankImportList;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool FormClose() override;
    bool FormKeyDown(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildControls();
    QWidget* buildFilePart(QWidget* aParent);
    QWidget* buildPages(QWidget* aParent);
    void loadCompany();
    void showCompanyAccounts(const QString& aCode);
    void setPeriod(int32_t aFrom, int32_t aTo);
    void setStatus(const QString& aText);
    void updateExecute();
    void updatePrint();
    void showRows();
    // aTree (the reading's, of the file aFileName) in the view as the choice says; none empties it.
    void showTree(std::shared_ptr<const vx::statement::Element> aTree, const QString& aFileName,
                  const vx::RunHooks& aHooks);
    void readFile(const QString& aPath, const vx::RunHooks& aHooks);
    bool postable_ = false;
    vx::DialogRun* reading_ = nullptr;  // the reading of a file, while it goes
    bool choosingFolder_ = false;
    QString shownFolder_;
};

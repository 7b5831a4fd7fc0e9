#pragma once
// TCompanyForm ("Įmonės duomenys"): the editor of the company's settings records. Four
// pages, the last with thirteen sub-pages down its left side; a page is filled from the
// loaded records each time it is shown, through its byte map (ledger/CompanyFields.h).
// "Vykdyti" changes the loaded records only; Save writes the page's records in one
// transaction and tells the other dialogs (WM_DBCHANGED, wParam 42). Always in edit mode.
// Made by the main window's actions; UI thread only.
#include "ledger/CompanySettings.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTabWidget;
class TLookupListView;
struct TLookupItem;

class TCompanyForm : public TLookupForm {
    Q_OBJECT
public:
    // aPayroll opens the form on "Pradiniai duomenys" / "Darbo užmokestis".
    explicit TCompanyForm(QWidget* aOwner, bool aPayroll = false);
    ~TCompanyForm() override;

    void CreateForm() override;
    void SetData() override;
    void GetData() override;
    void SetMode(ld_mode_type aMode) override;
    void AnyEditChanged(QObject* Sender) override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void EditCancel() override;
    void CopyStart() override;  // the Copy button is "Vykdyti"
    bool FormCloseQuery() override;

    void SetChangesPending(bool aOn);
    // Radio groups, check boxes, combo boxes, grids, the pivot and the date control.
    void Changed();
    void F10SpeedButtonClick();
    void CancelSpeedButtonClick();
    // Whether the shown page may be left.
    bool PageControlChanging();
    void PageControl1Change();
    void ts3_PageControl2Change();
    // The account edit's button: the chart of accounts is brought up and asked for the code.
    void sbAcctClick(QLineEdit* aEdit);
    // A code edit's button: a record browser of its file inside the form, from its text.
    void sbBrowseClick(QLineEdit* aEdit);
    // The export file's button: its folder is chosen, its file name kept.
    void ts302_sbPathClick();
    // Chooses the browser's selected record: its code goes into the edit.
    void LookupDblClick();
    void LookupEnd();
    // The browser while one is shown, else nullptr.
    TLookupListView* Browser() const;

    vx::company::CompanyPage ActivePage() const;
    // The control of a page's field (a grid for the grid's cells), nullptr for another name.
    QWidget* Control(vx::company::CompanyPage p, const QString& aName) const;
    // The values the active page's controls hold, one per field of its byte map.
    QVariantList PageValues() const;
    // Whether page 2 is waiting for the customer register.
    bool WaitingForCustomers() const { return waitLoop_ != nullptr; }
    uint16_t CustomerTag() const { return customerTag_; }

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* ts3_PageControl2 = nullptr;
    QTabWidget* ts312_PageControl = nullptr;
    QLabel* ts300_sYear = nullptr;
    vx::company::TCompanySettings Settings;

protected:
    bool event(QEvent* e) override;

private:
    struct Bound {
        const vx::company::Field* field;
        QWidget* control;
    };

    void buildPages();
    QWidget* buildPage(vx::company::CompanyPage p);
    QWidget* makeControl(const vx::company::Field& f, QWidget* parent);
    void showValue(const Bound& b, const QVariant& value);
    QVariant takeValue(const Bound& b) const;
    void fillLists(vx::company::CompanyPage p);
    void tabChanged(QTabWidget* tabs, int& shown, int now);
    void waitForCustomerRegister();
    void endCustomerWait(std::intptr_t lParam);
    void accountPicked(std::intptr_t position);
    void browseRow(TLookupItem& item) const;
    bool browseAccepts() const;
    void updateCenturyText();

    std::vector<Bound> bound_[vx::company::cpCount];
    int page1Shown_ = 0;
    int page2Shown_ = 0;
    bool filling_ = false;
    bool switching_ = false;
    std::optional<vx::company::RecordSet> pending_;  // what GetData read, not yet taken
    std::optional<vx::company::Replaced> replaced_;  // what a save took, until it commits
    QPointer<QLineEdit> activeAcctEdit_;
    TLookupListView* browser_ = nullptr;
    QPointer<QLineEdit> browseEdit_;
    int browseKind_ = 0;
    QPointer<QWidget> customerForm_;
    uint16_t customerTag_ = 0;
    class QEventLoop* waitLoop_ = nullptr;
    vx::RecordPicker browserPicker_{*this, browser_, vx::keptList};
};

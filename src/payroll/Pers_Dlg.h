#pragma once
// TPersonForm, the employee card ("Darbuotojo kortelė") over the person file, behind the
// personnel password: the person's data on four pages, eight wage codes with their pay
// rates, the tax-free amounts, the advance, the enforcement (alimony) deduction, the dates of
// employment and of the current holiday, and a live pay preview (vx::computePayPreview) whose
// applied tax-free amount is what a save stores in PrivSume. A changed code replaces the
// record (delete and insert in the save's transaction); a save always writes. A check that
// fails focuses its control on its page; the page shown before comes back either way.
// Opened from a sheet, the card is told apart by its tag (see PersonLink.h). UI thread only.
#include "data/Pers_Dat.h"
#include "payroll/PayPreview.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTabWidget;
class TAlignedEdit;
class TDemoDate;
class TLookupEdit;
class TNumInp;
class TxMemo;

class TPersonForm : public TLookupForm {
    Q_OBJECT
public:
    // The pages, in their order.
    enum Page { pgAdditional, pgPay, pgAlimony, pgOrders };

    explicit TPersonForm(QWidget* aOwner);
    ~TPersonForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void SetData() override;
    void GetData() override;
    void EditSave() override;
    void AddStart() override;
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;

    // The preview as the card's texts give it now (see PayPreview.h): run in browsing mode
    // always, while adding or editing only when one of its texts changed since the last run.
    // A formula error is raised.
    void RecalcPayPreview();
    // The applied tax-free amount the preview found last (what a save stores).
    std::int64_t AppliedTaxFree() const { return applied_; }

    void sbLookupClick(TLookupEdit* aEdit);
    void LookupPersonDblClick() { search_.DblClick(); }
    void LookupPersonCancelClick() { search_.End(); }
    void dbWageClick(int aEntry);
    void dbAlimonyClick();
    void sbBankClick();
    void LookupDblClick() { pick_.DblClick(); }
    void LookupCancelClick() { pick_.End(); }
    void dbCtrlAcctClick();
    void eWageChange(QLineEdit* aSender);
    void eAlimonyBankChange();

    // Whether a control shows the preview's error shade.
    static bool Tinted(const QWidget* aControl);

    QWidget* GroupBox1 = nullptr;  // the header, which the person browser covers
    TLookupEdit* elCode = nullptr;
    TLookupEdit* elPersonName = nullptr;
    TLookupEdit* elDepartment = nullptr;
    TLookupEdit* elPost = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    QButtonGroup* rgSex = nullptr;
    QLineEdit* ePersonID = nullptr;
    QLineEdit* eSocialID = nullptr;
    QButtonGroup* rgMStatus = nullptr;
    QLineEdit* eNotes = nullptr;
    QTabWidget* PageControl1 = nullptr;

    TxMemo* mAddress = nullptr;
    QLineEdit* mePhone = nullptr;
    TDemoDate* dtBirthDate = nullptr;
    QLineEdit* eEducation = nullptr;
    QLineEdit* eSpeciality = nullptr;

    std::array<TLookupEdit*, vx::PreviewWages> elWageCode{};
    std::array<QLineEdit*, vx::PreviewWages> eWageCoeff{};
    TAlignedEdit* asSume = nullptr;
    TAlignedEdit* aeMin = nullptr;
    TAlignedEdit* aePNPD = nullptr;
    TAlignedEdit* asMin = nullptr;
    TNumInp* niDaysWorked = nullptr;
    TAlignedEdit* asPay = nullptr;
    QLineEdit* eAdvance = nullptr;
    std::array<QLineEdit*, vx::PreviewSlots> sDeduCode{};
    std::array<TAlignedEdit*, vx::PreviewSlots> asDeduAmnt{};
    TAlignedEdit* asDeduSume = nullptr;

    TLookupEdit* elAlimony = nullptr;
    TAlignedEdit* asAlimony = nullptr;
    TDemoDate* dtAlimonyToDate = nullptr;
    QLineEdit* eAlimonyReceiver = nullptr;
    TLookupEdit* elAlimonyBank = nullptr;
    QLineEdit* sAlimonyBankName = nullptr;
    QLineEdit* eAlimonyBankAccount = nullptr;

    TDemoDate* dtStartDate = nullptr;
    TDemoDate* dtEndDate = nullptr;
    TDemoDate* dtBegHoliday = nullptr;
    TDemoDate* dtEndHoliday = nullptr;
    QLineEdit* eHolidayNotes = nullptr;

    TLookupListView* LookupPerson = nullptr;  // shown while the persons are searched
    TLookupListView* LookupCodes = nullptr;   // shown while a wage, alimony or bank code is picked

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    void buildHeader();
    QWidget* buildAdditionalPage();
    QWidget* buildPayPage();
    QWidget* buildAlimonyPage();
    QWidget* buildOrdersPage();
    void markChanged();
    // The pick list over aFile for aEdit; the pick's code (aCode of the record) goes into it.
    void pickInto(TLookupEdit* aEdit, db_type aFile, TKeyNumber aKey, const char* aName,
                  vx::RecordSearchColumns aColumns, std::function<bool(const void*)> aAccept,
                  std::function<QString(const void*)> aCode);
    vx::PayPreviewTexts previewTexts() const;
    void showPreview(const vx::PayPreviewResult& aResult);
    void tint(QWidget* aControl, bool aOn);
    // Puts the focus on aControl on its page; the page is remembered for the restore.
    void focusOn(QWidget* aControl);
    void readInto(person_record_type& aRec, const std::function<void(QWidget*)>& aAt);
    void checkCode(const QString& aCode);
    // The bank of that code and its name; false when there is none.
    bool findBank(const QString& aCode, QString& aName);

    vx::RecordSearch search_{*this, LookupPerson};
    vx::RecordPicker pick_{*this, LookupCodes};
    std::unique_ptr<TVexaBtrieve> scanPers_;  // the code check's reads; ldBtr keeps the record shown
    QString oldCode_;                         // the code of the record shown, empty for none
    std::optional<vx::PayPreviewTexts> previewed_;  // the texts of the last preview run
    std::int64_t applied_ = 0;
    bool showing_ = false;
    QPointer<QLineEdit> acctAsker_;
};

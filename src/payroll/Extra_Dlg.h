#pragma once
// TExtraForm, the register of payment codes ("Išmokos", file WEXT browsed by code): a code's
// group, name, rate, ledger account, kind, department, validity dates and up to seven
// deductions charged on it, with the checks of TExtraCodes before a save. A changed code is
// saved by delete and insert in the save's one transaction. A deduction slot whose code is
// unknown turns pink and struck out, and keeps Save off until it is corrected; the slot of a
// 'P' code is labelled "+n". The account is picked from the chart of accounts (detail
// accounts of groups K and l only). UI thread only.
#include "payroll/ExtraCodes.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <QPointer>
#include <array>
#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class TDemoDate;
class TLookupEdit;

class TExtraForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TExtraForm(QWidget* aOwner);
    ~TExtraForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void EditSave() override;
    void EditStart() override;
    void AddStart() override;
    void SetMode(ld_mode_type aMode) override;
    void DefaultCopyData() override;

    void rgTypeClick();
    void dtDateChange();
    void AcctChange();
    void sbAccountClick();
    void sbExtraClick(TLookupEdit* aEdit);
    void sbCalcClick();
    void dbDeduClick(int aSlot);
    void eDeduCodeChange(int aSlot);
    void LookupExtraDblClick() { search_.DblClick(); }
    void LookupExtraCancelClick() { search_.End(); }
    void LookupDeduDblClick() { pick_.DblClick(); }
    void LookupDeduCancelClick() { pick_.End(); }

    // The slot shows an unknown code.
    bool SlotUnknown(int aSlot) const;
    vx::ExtraCardValues Values() const;

    QByteArray oldCode;  // the code as shown; empty for a new or copied code

    TLookupEdit* eLookupCode = nullptr;
    TLookupEdit* eLookupGroup = nullptr;
    TLookupEdit* eLookupName = nullptr;
    TLookupEdit* eAmount = nullptr;
    TLookupEdit* eLookupAccount = nullptr;
    QLineEdit* sAccount = nullptr;
    QButtonGroup* rgType = nullptr;
    QButtonGroup* rgGroup = nullptr;
    QLineEdit* eDept = nullptr;
    TDemoDate* dtOrderDate = nullptr;
    TDemoDate* dtEndDate = nullptr;
    std::array<QLabel*, vx::ExtraDeductionSlots> lDedu{};
    std::array<TLookupEdit*, vx::ExtraDeductionSlots> elDeduCode{};
    std::array<QLineEdit*, vx::ExtraDeductionSlots> sDeduName{};
    QWidget* gbFields = nullptr;               // what the lists cover
    TLookupListView* LookupExtra = nullptr;    // shown while the codes are searched
    TLookupListView* LookupDedu = nullptr;     // shown while a slot's code is picked

protected:
    bool event(QEvent* e) override;
    void WMDbChanged(const TWindowMessage& m) override;

private:
    void buildControls();
    void markChanged();
    void refreshSlot(int aSlot);
    bool otherSlotAdds(int aSlot) const;
    void setGroupIndex(int aIndex);

    vx::RecordSearch search_{*this, LookupExtra};
    vx::RecordPicker pick_{*this, LookupDedu};
    std::unique_ptr<TVexaBtrieve> scanWext_;  // the checks' reads; ldBtr keeps the record shown
    std::unique_ptr<vx::TExtraCodes> codes_;
    QPointer<QLineEdit> acctAsker_;           // the account field asked the chart
    std::array<bool, vx::ExtraDeductionSlots> unknown_{};
    std::array<bool, vx::ExtraDeductionSlots> adds_{};  // the slot holds a 'P' code
    bool showing_ = false;
};

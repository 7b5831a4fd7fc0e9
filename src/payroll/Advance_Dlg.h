#pragma once
// TAdvanceForm, the monthly advance sheets ("Avansai", file AVHD by period) behind the
// personnel password. As on the pay sheets, a line is never typed: each comes from its
// person's card through computeAdvanceLine, when a sheet starts, when its edit starts (unless
// "Paredaguoti") and after the person's card was edited from the sheet; the save stores the
// lines as shown, with the fewest writes. The sheet reaches the ledger through the
// journal-entry form (Ctrl+F10) and prints as the advance list. UI thread only.
#include "data/Adv_Dat.h"
#include "data/Wage_Utl.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QListWidget;
class TDemoDate;
class TLookupEdit;

class TAdvanceForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TAdvanceForm(QWidget* aOwner);
    ~TAdvanceForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void SetMode(ld_mode_type aMode) override;
    void AddStart() override;
    void EditStart() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void DeleteInTransaction() override;
    void Delete() override;

    void AltEditStart();
    void LineSelect(int aRow);
    void LineAdd();
    void LineEdit();
    void LineDelete();
    void LookupPersonDblClick() { pick_.DblClick(); }
    void LookupWagesDblClick() { search_.DblClick(); }
    void sbWagesClick();
    void ePeriodChange();
    // The sheet's journal entry: its linked entry opened for editing, or the proposal of the
    // advances paid; TransNo is stored after a save only.
    void CtrlF10Click();
    // The advance list (report 1035); printed at once when aSender is the button "Spausdinti".
    void F2Click(QObject* aSender);

    std::vector<advance_line_record_type> Lines() const;

    TLookupEdit* elPeriod = nullptr;
    QLabel* sPeriod = nullptr;
    TDemoDate* dtPayDate = nullptr;
    QButtonGroup* rgStatus = nullptr;
    QLabel* sHeader1 = nullptr;
    QListWidget* lbLines = nullptr;
    QLabel* sTotal = nullptr;
    QLabel* sRegistered = nullptr;
    QWidget* GroupBox1 = nullptr;
    TLookupListView* LookupPerson = nullptr;
    TLookupListView* LookupWages = nullptr;
    int iSel = -1;
    std::int32_t oldPeriod = 0;

protected:
    bool event(QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void buildControls();
    advance_header_record_type& header() const;
    void setLines(const std::vector<advance_line_record_type>& aLines, const char* aRefusal);
    void showSheet();
    void lineButtons();
    void markChanged();
    void registeredText();
    void recomputeAll();
    advance_line_record_type recomputed(const advance_line_record_type& aLine);

    vx::RecordSearch search_{*this, LookupWages};
    vx::RecordPicker pick_{*this, LookupPerson};
    std::unique_ptr<TAdvanceLineCollection> lnList_;
    bool altFlag_ = false;
    bool showing_ = false;
};

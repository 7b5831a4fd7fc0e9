#pragma once
// TPayRollForm, the monthly pay sheets ("Atlyginimai", file WPHD by period) behind the
// personnel password. A sheet's lines are never typed: each comes from its person's card
// through ComputePayLine, when a sheet starts, when its edit starts (unless "Paredaguoti"),
// after the person's card was edited from the sheet, and again for every line at the save, so
// that a saved sheet holds the cards as they were then. The lines are written in the save's
// transaction with the fewest writes (vx::saveSheetLines). The list shows the sheet in the
// column layout of the settings (PaySheetLayout.h). UI thread only.
#include "data/Wage_Dat.h"
#include "data/Wage_Utl.h"
#include "payroll/PaySheetLayout.h"
#include "payroll/PaySheetPrint.h"
#include "shell/RecordPicker.h"
#include "shell/Lookup.h"
#include "shell/RecordSearch.h"

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class TDemoDate;
class TLookupEdit;
struct TReportGrids;
struct PayLineContext;

class TPayRollForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TPayRollForm(QWidget* aOwner);
    ~TPayRollForm() override;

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

    // The edit of a stored sheet that shows its lines as stored.
    void AltEditStart();
    // The line commands while adding or editing.
    void LineSelect(int aRow);
    void LineAdd();
    void LineEdit();
    void LineDelete();
    void LookupPersonDblClick() { pick_.DblClick(); }
    void LookupPersonCancelClick() { pick_.End(); }
    void sbWagesClick();
    // The printed pay sheet (report 1035), the settlement slips (1034), the pay slips (1032)
    // and the choice among them (the sheet's group and panel off while it is open).
    void F2Click();
    void PrintPayList();
    void PrintPerson();
    // The wage cash orders of the persons paid in cash, each saved and printed into a PDF of
    // the spool folder (the add right asked first). Answers the orders made.
    int PrintKIO();
    void F12Click();
    // The sheet's journal entry (Ctrl+F10): its linked entry opened for editing, or the
    // proposal of the sheet's lines; the sheet waits, and TransNo is stored after a save only.
    void CtrlF10Click();
    void LookupWagesDblClick() { search_.DblClick(); }
    void ePeriodChange();
    void eAddTaxChange(int aField);

    // The sheet's lines in its order.
    std::vector<wage_payment_line_record_type> Lines() const;
    const vx::PrintLines& Print() const { return prt_; }

    TLookupEdit* elPeriod = nullptr;
    QLabel* sPeriod = nullptr;
    TDemoDate* dtPayDate = nullptr;
    QButtonGroup* rgStatus = nullptr;
    std::array<TLookupEdit*, 4> elAddTax{};
    std::array<QLineEdit*, 4> rzeAddPTax{};
    QLabel* sHeader1 = nullptr;
    QLabel* sHeader2 = nullptr;
    QListWidget* lbLines = nullptr;
    QLabel* sTotal = nullptr;
    QLabel* sRegistered = nullptr;
    QWidget* GroupBox1 = nullptr;
    TLookupListView* LookupPerson = nullptr;  // shown while a person is added
    TLookupListView* LookupWages = nullptr;   // shown while the sheets are searched
    int iSel = -1;
    std::int32_t oldPeriod = 0;

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    wage_payment_header_record_type& header() const;
    PayLineContext context(std::int32_t aPeriodDate) const;
    std::array<QString, 4> addTaxTexts() const;
    void setLines(const std::vector<wage_payment_line_record_type>& aLines, const char* aRefusal);
    void recomputeAll();
    void showSheet();
    void lineButtons();
    void markChanged();
    void registeredText();
    struct vx::PaySheetPrint printOf(const vx::PaySheetColumns& aColumns,
                                     const std::vector<wage_payment_line_record_type>& aLines) const;
    void report(std::uint16_t aReportNo, const QString& aCaption,
                const std::function<void(TReportGrids&, const vx::PaySheetPrint&)>& aBuild);

    vx::RecordSearch search_{*this, LookupWages};
    vx::RecordPicker pick_{*this, LookupPerson};
    std::unique_ptr<TWPayLineCollection> lnList_;
    vx::PrintLines prt_;
    bool altFlag_ = false;
    bool showing_ = false;
};

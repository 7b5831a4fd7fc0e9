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
#include "payroll/SheetLinesForm.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
struct TReportGrids;
struct PayLineContext;

class TPayRollForm : public TSheetLinesForm<wp_line_class_type, TWPayLineCollection> {
    Q_OBJECT
public:
    explicit TPayRollForm(QWidget* aOwner);
    ~TPayRollForm() override;

    void CreateForm() override;
    void SetData() override;
    void GetData() override;
    void EditSaveInTransaction() override;
    void DeleteInTransaction() override;

    // The printed pay sheet (report 1035), the settlement slips (1034), the pay slips (1032)
    // and the choice among them (the sheet's group and panel off while it is open).
    void F2Click();
    void PrintPayList();
    void PrintPerson();
    // The wage cash orders of the persons paid in cash, each saved and printed into a PDF of
    // the spool folder (the add right asked first). Answers the orders made.
    int PrintKIO();
    void F12Click();
    void eAddTaxChange(int aField);
    // The employer-tax codes ('P') of WDED from the field's text; the pick goes into the field.
    void sbAddTaxClick(int aField);

    const vx::PrintLines& Print() const { return prt_; }

    std::array<TLookupEdit*, 4> elAddTax{};
    std::array<QLineEdit*, 4> rzeAddPTax{};
    QLabel* sHeader2 = nullptr;
    TLookupListView* LookupAddTax = nullptr;  // shown while an employer tax is picked

protected:
    SheetHead head() const override;
    void clearShownTransNo() override;
    void showSheet() override;
    void startSheet() override;
    void recomputeAll() override;
    int insertLineOf(const person_record_type& aPerson) override;
    void prefillPerson(int aLine, person_record_type& aPerson) const override;
    void lineEdited(int aLine) override;
    vx::GlProposal glProposal() override;
    vx::RecordSearchColumns sheetColumns(int aWidth) const override;

private:
    void buildControls();
    wage_payment_header_record_type& header() const;
    PayLineContext context(std::int32_t aPeriodDate) const;
    std::array<QString, 4> addTaxTexts() const;
    struct vx::PaySheetPrint printOf(const vx::PaySheetColumns& aColumns,
                                     const std::vector<wage_payment_line_record_type>& aLines) const;
    void report(std::uint16_t aReportNo, const QString& aCaption,
                const std::function<void(TReportGrids&, const vx::PaySheetPrint&)>& aBuild);

    vx::PrintLines prt_;
    vx::RecordPicker taxPick_{*this, LookupAddTax};
};

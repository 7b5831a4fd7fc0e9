#pragma once
// TAdvanceForm, the monthly advance sheets ("Avansai", file AVHD by period) behind the
// personnel password. As on the pay sheets, a line is never typed: each comes from its
// person's card through computeAdvanceLine, when a sheet starts, when its edit starts (unless
// "Paredaguoti") and after the person's card was edited from the sheet; the save stores the
// lines as shown, with the fewest writes. The sheet reaches the ledger through the
// journal-entry form (Ctrl+F10) and prints as the advance list. UI thread only.
#include "data/Adv_Dat.h"
#include "data/Wage_Utl.h"
#include "payroll/SheetLinesForm.h"

#include <memory>
#include <vector>

class QKeyEvent;

class TAdvanceForm : public TSheetLinesForm<advance_line_class_type, TAdvanceLineCollection> {
    Q_OBJECT
public:
    explicit TAdvanceForm(QWidget* aOwner);
    ~TAdvanceForm() override;

    void CreateForm() override;
    void SetData() override;
    void GetData() override;
    void SetMode(ld_mode_type aMode) override;
    void EditSaveInTransaction() override;
    void DeleteInTransaction() override;

    // The advance list (report 1035); printed at once when aSender is the button "Spausdinti".
    void F2Click(QObject* aSender);


protected:
    bool FormKeyDown(QKeyEvent* e) override;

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
    advance_header_record_type& header() const;
    advance_line_record_type recomputed(const advance_line_record_type& aLine);

};

#pragma once
// TSheetForm, the base of the pay sheet and the advance sheet dialogs: a monthly sheet whose
// lines come from the person cards and are never typed. It holds what both show (the month,
// the pay-out date, the status, the list of lines with its headings and total, the link to
// the journal entry) and their form flow: the sheet started, edited with or without its lines
// computed again ("Paredaguoti"), saved and deleted; the line commands on Add, Edit and Delete
// while adding or editing (a line inserted from the person browser, which hides the persons
// already on the sheet; a line's person edited on the card, the sheet waiting; a line
// removed); the sheet browser; the journal entry. What a kind of sheet computes, checks and
// stores is its own (the hooks below). UI thread only.
#include "ledger/GlLink.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"
#include "shell/RecordSearch.h"

#include <QString>
#include <cstdint>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QListWidget;
class TDemoDate;
class TLookupEdit;
struct person_record_type;

class TSheetForm : public TLookupForm {
    Q_OBJECT
public:
    TSheetForm(QWidget* aOwner, const QString& aName, sb_set_type aButtons);
    ~TSheetForm() override;

    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void AddStart() override;
    void EditStart() override;
    void EditSave() override;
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
    void LookupWagesDblClick() { search_.DblClick(); }
    void sbWagesClick();
    void ePeriodChange();
    // The sheet's journal entry (Ctrl+F10): its linked entry opened for editing, or the
    // proposal of the sheet's lines; the sheet waits, and TransNo is stored after a save only.
    void CtrlF10Click();

    TLookupEdit* elPeriod = nullptr;
    QLabel* sPeriod = nullptr;
    TDemoDate* dtPayDate = nullptr;
    QButtonGroup* rgStatus = nullptr;
    QLabel* sHeader1 = nullptr;
    QListWidget* lbLines = nullptr;
    QLabel* sTotal = nullptr;
    QLabel* sRegistered = nullptr;
    QWidget* GroupBox1 = nullptr;
    TLookupListView* LookupPerson = nullptr;  // shown while a person is added
    TLookupListView* LookupWages = nullptr;   // shown while the sheets are searched
    int iSel = -1;
    std::int32_t oldPeriod = 0;

protected:
    // The shown sheet's header fields both kinds have.
    struct SheetHead {
        std::int32_t PeriodDate = 0;
        std::int32_t TransNo = 0;
        char Status = 'P';
    };

    bool event(QEvent* e) override;

    // The fields box: the month with its period name and the pay-out date in row 0, the
    // status ("Paruoštas" or aDone) in row 1 over aStatusColumns.
    QGridLayout* buildSheetBox(const QString& aDone, int aStatusColumns);
    // The list from grid row aRow: its headings (aSecond under sHeader1 when given), the rows,
    // the total and the link text, over aColumns.
    void addSheetList(QGridLayout* aGrid, int aRow, int aColumns, QLabel* aSecond = nullptr);
    // The buttons both kinds have: "Paredaguoti", "Grįžti" and the journal entry.
    void connectSheetButtons();
    // Once the files are open: the last sheet shown in browsing mode.
    void showLastSheet();
    void markChanged();
    void registeredText();
    // A stored sheet's month, pay-out date and status shown (inside the caller's showing_).
    void showHeadFields(std::int32_t aPeriodDate, std::int32_t aPaymentDate, char aStatus);
    // The sheet's rows in the list, the chosen row kept while the list still has it.
    void showRows(const QStringList& aRows);
    // Browsing: Add as aAdd says; the shown sheet's edits while prepared, its prints with
    // lines, its journal entry once linked or accrued.
    void enableBrowseButtons(bool aAdd);
    // aTransNo, or 0 when its journal entry is gone.
    std::int32_t linkedEntry(std::int32_t aTransNo) const;
    void lineButtons();

    virtual SheetHead head() const = 0;
    virtual void clearShownTransNo() = 0;
    virtual int lineCount() const = 0;
    // The sheet's lines shown again (list, headings, total).
    virtual void showSheet() = 0;
    // A new sheet once the base add has started.
    virtual void startSheet() = 0;
    // Every line from its person's card; the record marked changed when any line differs.
    virtual void recomputeAll() = 0;
    virtual QString lineCode(int aLine) const = 0;
    virtual bool hasLineOf(const person_record_type& aPerson) const = 0;
    // The person's line computed and inserted; answers its index after LineNo was renumbered.
    virtual int insertLineOf(const person_record_type& aPerson) = 0;
    // A new person's card filled from line aLine, for a person no longer on file.
    virtual void prefillPerson(int aLine, person_record_type& aPerson) const = 0;
    // Line aLine computed again after its person's card was saved.
    virtual void lineEdited(int aLine) = 0;
    virtual void removeLine(int aLine) = 0;
    virtual vx::GlProposal glProposal() = 0;
    virtual vx::RecordSearchColumns sheetColumns(int aWidth) const = 0;

    vx::RecordSearch search_{*this, LookupWages};
    vx::RecordPicker pick_{*this, LookupPerson};
    bool altFlag_ = false;
    bool showing_ = false;
};

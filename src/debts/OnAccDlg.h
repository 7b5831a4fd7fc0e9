#pragma once
// TOnAccForm, the accountable-person cards ("Atsiskaitymai su atskaitingais asmenimis"):
// one card per person over OAHD with its lines in OALN, shown in a grid in date order with
// the running balance (left when the person owes the company, right when the company owes
// the person). It browses the cards (also on keys 1 to 4 through its card browser), adds,
// edits and deletes them; a save writes the header and the lines by difference in one
// transaction (debts/OnAccLines.h). Documents drive it too:
//   1. create it owned by the main window with a tag of its own (vx::newFormTag), show it;
//   2. find the person's card by key 2 into CurOaHd and ldDataRef: found, ldMode := ldLOOKUP,
//      SetData, EditStart; not found, AddStart, fill the header (PersonCode, Name, maybe
//      LastDate) and SetData;
//   3. select the row of its own line (the row whose column-0 tag is the line's No) with
//      SelectLine, or AddDocumentRow;
//   4. mark its row: a new row of kind dbMPTH or dbPCHD (or the date cell's tag
//      kDocumentRowMark) reports the saved line's No in linkNo; or rSel := the row, which
//      the save leaves as that line's index in lnList;
//   5. wait on dbOAHD and the card's tag (shell/FormWait.h).
// The bank import instead positions the card, inserts an OALN line itself and calls
// SetData, GetData and updates the header, which stores the recomputed balance. UI
// thread only.
#include "data/OnAcc_Dat.h"
#include "debts/OnAccLines.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;
class TEmiStringGrid;
class TLookupEdit;
class TLookupListView;
class TMyDateTimePicker;
struct TLookupItem;

namespace vx {
struct AdvanceReportValues;
struct OnAccGlRow;
}

struct person_record_type;

namespace vx {
// The employee at a browser row's position (PERS); false when there is none any more.
bool readPersonAt(TxBtrieve& aPersons, int32_t aPosition, person_record_type& aPerson);
}  // namespace vx

class TOnAccForm : public TLookupForm {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column : int { colNo, colTrans, colDate, colDoc, colPaid, colReturned, colBalance, colNotes, colCount };
    // The date cell's tag on a calling document's row.
    static constexpr int kDocumentRowMark = -1;

    // A refused personnel password shows the gate's message and closes the form unopened.
    explicit TOnAccForm(QWidget* aOwner);
    ~TOnAccForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void AddStart() override;
    void Delete() override;
    void DeleteInTransaction() override;
    void GetData() override;
    void SetData() override;
    void Size() override;

    on_account_header_record_type& CurOaHd() const;

    // Column 6 and, while adding or editing, the balance edit from the amount columns.
    void RecalcSumes();
    // The grid's selection on row aRow, keeping its column.
    void SelectLine(int aRow);
    // A calling document's row at the end of the grid (the first row of an empty card):
    // returns it. aReturned puts the amount under "Grąžinta (atsiskaityta)".
    int AddDocumentRow(int32_t aDate, uint8_t aKind, const QString& aNumber, int64_t aAmount, bool aReturned);

    // The grid (debts/OnAccGrid.cpp).
    void InsertLineDown();
    void InsertLineUp();
    void DeleteLine();
    // Shift+F2 and the calculator button on an amount cell.
    void CalcCell();
    // The calculator: true on OK with the result in aValue (units). Tests answer it through `calculator`.
    bool Calculator(double& aValue);
    std::function<bool(double&)> calculator;

    // A cell's value holder (column-dependent meaning), invalid when it has none.
    QVariant cellTag(int aCol, int aRow) const;
    void setCellTag(int aCol, int aRow, const QVariant& aTag);
    // A typed cell: the other amount column emptied, the sums, the change pending.
    void CellEdited(int aCol, int aRow);

    // Registers the selected row in the general journal (add and edit mode): its entry
    // opened for editing, else a proposal from "DEFAULT ONACCT"; a saved new entry becomes
    // the row's link (stored with the card).
    void LinkedTrans();
    // The advance report (browse mode, a card with lines): the range asked, then PrintForm
    // with the shared folder's template. Sender bbiEXCEL gives the workbook, bbiADOBE a PDF.
    void CtrlF2Click(QObject* Sender);
    void PrintForm(QObject* Sender, const QString& aTemplate);
    // The range dialog: true on OK with the range in aRange. Tests answer it through
    // `dateRangeAsker`.
    bool AskRange(std::array<int32_t, 2>& aRange);
    std::function<bool(std::array<int32_t, 2>&)> dateRangeAsker;
    std::array<int32_t, 2> ftDate{};  // the report's range, from and to

    // Browsers and pickers.
    void sbLookupClick(int aKeyNo);
    void LookupOnAccountDblClick();
    void LookupOnAccountEnd();
    void dbPersonClick();
    void LookupFromPersonDblClick();
    void LookupFromPersonEnd();
    void eCodeChange();
    void dbCtrlAcctClick();

    std::unique_ptr<ToaLineCollection> lnList;
    std::unique_ptr<ToaLineCollection> newList;
    std::unique_ptr<ToaTransCollection> trnList;
    person_code_type oldCode{};
    code_type oldCtrlAcct{};
    QRect selRect{-1, -1, 0, 0};  // top: the selected row, -1 none
    int rSel = -1;
    int rSelLineNo = -1;
    const oa_line_class_type* linkP = nullptr;
    int32_t linkNo = 0;
    int oaKeyNo = 2;
    QPixmap imTrans;

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TLookupEdit* elCode = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    TLookupEdit* elName = nullptr;
    TLookupEdit* elBalance = nullptr;
    QWidget* gridHeader = nullptr;
    TEmiStringGrid* sgLines = nullptr;
    TMyDateTimePicker* DateTimePicker1 = nullptr;
    QToolButton* sbCalc = nullptr;
    TLookupListView* LookupOnAccount = nullptr;
    TLookupListView* LookupFromPerson = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* aWatched, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    void buildControls();
    void buildGrid();
    void layOutColumns();
    void setButtonHint(TsbName b, const QString& aHint);
    void setButtons();
    void setRegGlButton();
    vx::OnAccGlRow glRow(int aRow) const;
    vx::AdvanceReportValues reportValues(int32_t aFrom, int32_t aTo) const;
    void fillRow(int aRow, const on_account_line_record_type& aLine, int64_t aBalance);
    void clearGrid();
    void markChanged();
    void readHeader();
    void readLines();
    void lookupSetData(TLookupItem& aItem) const;
    void personSetData(TLookupItem& aItem) const;
    // The browsers stand in the header box in place of the header grid and the lines.
    vx::PickPlace browserPlace();
    vx::RecordPicker cardBrowser_{*this, LookupOnAccount};
    vx::RecordPicker personPicker_{*this, LookupFromPerson};
    bool personExists(const QString& aCode, QString* aName = nullptr) const;
    QString headerText(int aItem) const;

    // The grid's cell rules (debts/OnAccGrid.cpp).
    bool cellSelectable(int aCol) const;
    void gridSelectCell(int aCol, int aRow);
    void gridEnter();
    void gridExit();
    bool gridKeyDown(int aKey, Qt::KeyboardModifiers aShift);
    void openDatePicker(int aRow);
    void closeDatePicker(bool aTake);

    std::array<QLabel*, colCount> headings_{};
    QLabel* docPicture_ = nullptr;
    QPointer<TLookupEdit> accountAsker_;
    bool showing_ = false;  // the form fills the grid or the edits itself
    int pickerRow_ = -1;    // the row the date picker edits
};

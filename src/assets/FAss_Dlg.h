#pragma once
// TFixedAssetsForm, the fixed-asset card ("Ilgalaikis turtas"): one FAHD record with its FALN
// depreciation lines shown as a grid of calendar quarters (assets/FAssGrid.h holds the
// grid's rules). It browses the cards (also on keys 1 to 4 and 6 through its record browser),
// adds, copies, edits and deletes them; a save writes the card and its lines by difference
// in one transaction (assets/FAssCardLines.h), a changed code taking every line along. From
// the card a month's amount is recalculated by the asset's formula (F7), a month's
// depreciation (edit mode) or the acquisition (browse mode) is posted through the
// journal-entry form (Ctrl+F10), and the card is printed (F2). A month's new link stays in
// its cell until the card is saved (glFlag); cancelling or closing asks before it is lost.
// The company's depreciation period decides what the grid edits: monthly the month cells,
// quarterly the quarter cell; lines of the other kind are left as they are. UI thread only.
#include "assets/FAssGrid.h"
#include "assets/FAssLines.h"
#include "data/FAss_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class TAlignedEdit;
class TDemoDate;
class TEmiStringGrid;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

class TFixedAssetsForm : public TLookupForm {
    Q_OBJECT
public:
    // A refused fixed-assets password shows the gate's message and closes the form unopened.
    explicit TFixedAssetsForm(QWidget* aOwner);
    ~TFixedAssetsForm() override;

    void CreateForm() override;
    bool FormCloseQuery() override;
    void Clear() override;
    void SetData() override;
    void GetData() override;
    void SetMode(ld_mode_type aMode) override;
    void AnyEditChanged(QObject* Sender) override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void DeleteInTransaction() override;
    void AddStart() override;
    void CopyStart() override;
    void DefaultCopyData() override;
    void EditCancel() override;
    void Size() override;
    // Posting (Ctrl+F10, "Užregistruoti ORŽ"): the selected month's entry in edit mode, the
    // acquisition's in browse mode.
    virtual void LinkedGlTrans();

    fixed_assets_header_record_type& CurFaHd() const;
    // Whether the company keeps quarterly lines ("DEFAULT FA").
    bool Quarterly() const;

    // The grid (assets/FAssDlgGrid.cpp).
    void SetDataLines();
    void FillDepreciationGrid(int32_t aStart, int32_t aEnd);
    void SumDepreciationGrid();
    std::unique_ptr<TfaLineCollection> GridToDepreciationRows() const;
    vx::fa::Grid gridCells() const;
    // Recalculates the selected amount cell by the asset's formula (F7, "Perskaičiuoti").
    void F7Click();
    // A cell as the user typed it: the sums, the change pending.
    void CellEdited(int aCol, int aRow);
    // Selects an editable cell (edit mode only); false when the cell takes no selection.
    bool SelectCell(int aRow, int aCol);

    void SetButtons();
    // The status text of the journal links of the card and its lines (browse mode).
    void EvaluateGLTrans();
    // The card print (F2): report 1025.
    void F2Click();
    // The acceptance act (assets/FAssAct.h): Ctrl+F2 by the shared folder's ITIEAktas.xlsx,
    // Shift+F2 by a template picked there; the button pressed (Sender) gives the spreadsheet
    // or the PDF. Answers the file written, empty when none was.
    QString CtrlF2Click(QObject* Sender);
    QString ShiftF2Click(QObject* Sender);
    QString PrintForm(QObject* Sender, const QString& aTemplate);
    void CtrlF10Click() { LinkedGlTrans(); }

    // Checks while editing.
    void DateChange();
    void MoneyChange(QLineEdit* aEdit);
    void PersonCodeChange();
    void FromCodeChange();
    // The end value's button: the calculator on the end value.
    void sbCalcEndValueClick();

    // Browsers and pickers.
    void sbLookupClick(int aKeyNo);
    void LookupAssetDblClick();
    void LookupAssetEnd();
    void PersonLookup();
    void CustomerLookup();
    void FormulaLookup();
    void AccountLookup(TLookupEdit* aEdit);
    // The picker's row chosen (tests call it on the picker shown).
    void PickerDblClick();
    void PickerEnd();

    std::unique_ptr<TfalnCollection> lnList;
    std::unique_ptr<TfalnCollection> newList;
    std::unique_ptr<TfaLineCollection> faList;
    QPointer<QWidget> glForm;
    bool glFlag = false;
    bool frmFlag = false;  // ITIEAktas.xlsx was in the shared folder: the act's buttons are there
    code_type oldCode{};
    int32_t oldStartDate = 0;
    int32_t oldEndDate = 0;
    int faKeyNo = 1;
    QPixmap imTrans;

    QWidget* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    TLookupEdit* elCode = nullptr;
    TLookupEdit* elName = nullptr;
    TLookupEdit* elPersonCode = nullptr;
    TLookupEdit* elPersonName = nullptr;
    TDemoDate* dtPrchDate = nullptr;
    TDemoDate* dtStartDate = nullptr;
    TDemoDate* dtEndDate = nullptr;
    QLineEdit* eExploitated = nullptr;
    TLookupEdit* elDBAcct = nullptr;
    TLookupEdit* elCRAcct = nullptr;
    TAlignedEdit* aeStartValue = nullptr;
    TAlignedEdit* aeNewValue = nullptr;
    TLookupEdit* elFormulaCode = nullptr;
    TAlignedEdit* aeFirstMonth = nullptr;
    TAlignedEdit* aeMonthDepr = nullptr;
    TLookupEdit* elEndValue = nullptr;
    QGroupBox* rgUsed = nullptr;
    QButtonGroup* rgUsedItems = nullptr;
    TAlignedEdit* aeUnits = nullptr;
    QLineEdit* eMeasure = nullptr;
    TLookupEdit* elFromCode = nullptr;
    QLineEdit* ePrchSource = nullptr;
    QLineEdit* ePrchDoc = nullptr;
    QLabel* sCurValue = nullptr;
    // The plan of a card of fixed amounts, under the grid: what the run would write.
    QLabel* lPlan = nullptr;
    QLabel* sTrans = nullptr;
    TEmiStringGrid* sgLines = nullptr;
    QMenu* pmLines = nullptr;
    QAction* miRecalc = nullptr;
    QAction* miRegister = nullptr;
    TLookupListView* LookupAsset = nullptr;
    TLookupListView* Picker = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* aWatched, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    void WMDbChanged(const TWindowMessage& m) override;

private:
    void buildControls();
    void buildGrid();
    void showPlan();
    void layOutColumns();
    void setButtonHint(TsbName b, const QString& aHint);
    void enable(TsbName b, bool aOn);
    void markChanged();
    // Save follows the pending changes unless a date, an amount or a cell refuses it.
    bool saveRefused() const;
    void refreshSave();
    void showCells(const vx::fa::Grid& aGrid);
    void setCell(int aCol, int aRow, const QString& aText);
    QString cell(int aCol, int aRow) const;
    void showResidual(int64_t aTotal);
    void gridSelected(int aRow, int aCol);
    void gridExit();
    bool gridKeyDown(int aKey, Qt::KeyboardModifiers aMods);
    void popUp(const QPoint& aAt);
    bool cellUnparsable(int aCol, int aRow) const;
    int32_t intDate(const TDemoDate* aDate) const;
    void setIntDate(TDemoDate* aDate, int32_t aValue);
    void setUsed(char aMode);
    char usedLetter(char aKept) const;
    QString itemText(db_type aDb, int aItem) const;
    bool findPerson(const QString& aCode, QString* aName) const;
    bool findCustomer(const QString& aCode, QString* aName) const;
    bool findFormula(const QString& aCode) const;
    bool glRefused() const;
    void setRegister();
    bool leaveWithLink();
    // The browsers stand in the lines box in place of the grid.
    vx::PickPlace browserPlace();
    void assetSetData(TLookupItem& aItem) const;
    void openPicker(db_type aDb, TKeyNumber aKey, const QStringList& aCaptions, const QList<int>& aWidths,
                    const QString& aStart, std::function<void(TLookupItem&)> aFill, std::function<void()> aPick,
                    std::function<bool(const void* aRecord)> aAccept = {});

    vx::RecordPicker assetBrowser_{*this, LookupAsset};
    vx::RecordPicker picker_{*this, Picker};
    QPointer<TLookupEdit> accountAsker_;
    bool datesRefused_ = false;  // the start before the acquisition, or the end before the start
    bool showing_ = false;  // the form fills the controls itself: no change is the user's
    int selRow_ = -1;       // the selected editable cell, -1 none
    int selCol_ = -1;
};

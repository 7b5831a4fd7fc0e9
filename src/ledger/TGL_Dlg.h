#pragma once
// TGLForm: the journal-entry window through which the user and every document create,
// change, cancel and delete ledger transactions. A thin view over vx::GlEntry (numbering,
// validation, save, delete): SetData shows CurGlTh and tdList, GetData reads exactly what
// the controls show. Its files are open once the constructor returns, so a document may
// fill and save it unseen. The grid has 255 rows, one per item of tdList. Created by the
// main window's action and by documents (see ledger/GlLink.h); UI thread only.
#include "ledger/GlEntry.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <memory>

class QLabel;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TLookupEdit;
class TLookupListView;
class TMyDateTimePicker;
class TxMemo;
struct TLookupItem;

class TGLForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TGLForm(QWidget* aOwner);
    ~TGLForm() override;

    // Grid columns.
    enum Column { colAccount, colName, colDebit, colCredit, ColumnCount };

    void Clear() override;
    void SetNavButtons() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void AddStart() override;
    void DefaultCopyData() override;
    void Delete() override;
    void GetData() override;
    void SetData() override;
    void LookupStart(TKeyNumber aKeyNum, const QString& aKey) override;
    void Size() override;

    // tdList to the grid, totals and their equivalent.
    void SetDataLines();
    bool EDCheck(case_edit_delete_type ED);
    // Deletes or cancels the shown transaction; no question, no link check.
    void DeleteIt();

    // The logic and its state; CurGlTh is the main file's record buffer.
    vx::GlEntry& Entry() { return *entry_; }
    gl_trans_header_record_type& CurGlTh() { return entry_->CurGlTh; }
    TCollection<trans_detail_list_class>& tdList() { return entry_->tdList; }

    // Grid handlers (the grid's editor calls them; tests may too).
    bool sgTransSelectCell(int aCol, int aRow);
    void sgTransSetEditText(int aCol, int aRow, const QString& aValue);
    // Shift+F2 in an amount cell: the calculator over the cell's amount.
    void sbCalcClick();
    // The account search button: the chart of accounts shows the selected cell's account.
    void sbAccountClick();
    // The note button of the description: the note browser.
    void sbDescrClick();
    // The journal edit's button in add and edit mode: the journal browser.
    void sbDbJournalClick();
    void dtDateChange();
    void eJournalChange();
    // What a typed code of no journal yet tells: the save makes that journal.
    static QString NewJournalNotice(const QString& aCode);

    // Cell text of the grid.
    QString Cell(int aCol, int aRow) const;
    void SetCell(int aCol, int aRow, const QString& aText);

    bool lteFlag = true;

    TLookupEdit* eHeaderNo = nullptr;
    TLookupEdit* eJournal = nullptr;
    QLabel* lNumber = nullptr;
    TMyDateTimePicker* dtDate = nullptr;
    TLookupEdit* eProprty = nullptr;
    TxMemo* mDescription = nullptr;
    QToolButton* sbDescr = nullptr;
    QRadioButton* rgKind[3] = {};
    QLabel* lStatus = nullptr;
    QTableWidget* sgTrans = nullptr;
    QLabel* lTotalDebit = nullptr;
    QLabel* lTotalCredit = nullptr;
    QLabel* lTotalLTE = nullptr;
    QLabel* lTotalDebitLTE = nullptr;
    QLabel* lTotalCreditLTE = nullptr;
    QToolButton* sbAccount = nullptr;
    QToolButton* sbCalc = nullptr;
    // The open browser (transactions, journals or notes), none when closed.
    TLookupListView* Lookup = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;

private:
    QString journalNote_;  // the new-journal words the status line shows
    void sizeColumns();
    void buildControls();
    void showHeader(bool aCheckYear);
    void showTotals();
    // Cell colours: a summary account's row, an amount's empty account (pink), row 0's amounts
    // while it has no account, the selected row while editing.
    void paintCells();
    void recalcFromCells();
    std::vector<vx::GlEntryRow> gridRows() const;
    vx::GlEntryInput controlsInput() const;
    void focusErrorCell();
    void deleteGridLine();
    void setKindRadio(char aKind, bool aEnabled);
    char kindFromRadio() const;
    void onPicked(std::intptr_t wParam, std::intptr_t lParam);
    // After a browser went: the panel back and the entry's record read again.
    void leaveBrowser();
    void startBrowser(vx::PickRequest aRequest);
    void transactionRow(TLookupItem& aItem);

    std::unique_ptr<vx::GlEntry> entry_;
    int selCol_ = -1;
    int selRow_ = -1;
    bool filling_ = false;  // cells being written by the form, not typed
    // Rows past textRows_ hold no text, rows past paintedRows_ have the plain colours: a
    // batch fills some 255 rows for an entry of a few lines.
    int textRows_ = 0;
    int proposedRow_ = -1;  // the row showing the form's balancing amount, -1 when none
    int paintedRows_ = 0;
    vx::RecordPicker browser_{*this, Lookup};
};

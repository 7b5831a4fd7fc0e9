#pragma once
// TDrCrForm, the debt cards ("Skolos"): one card per customer, control account and kind
// 'C' over DCHD with its lines in DCLN. It browses the cards (also on keys 1, 2 and 3
// through its card browser), adds, edits and deletes them, shows the lines as text rows
// with their open marks, the balance (per currency in currency mode) and the counter
// balance of the customer's other cards. A save writes the header and the lines by
// difference in one transaction (debts/DrCrCard.h) and then deletes the journal entries
// whose lines or links were removed; a cancel deletes the entries made during the edit.
// The card's side is the Group of its own control account. Documents and the bank import
// drive it too. A card whose lines could not all be read refuses Edit and Save. UI thread
// only.
#include "data/DrCr_Dat.h"
#include "data/Collect.h"
#include "debts/DebtPrintLines.h"
#include "debts/DrCrCard.h"
#include "ledger/CustForm.h"
#include "shell/RecordPicker.h"
#include "shell/TemplateFiller.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QTabWidget;
class TDemoDate;
class TDrCrLineCollection;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;
namespace vx {
class DebtActValues;
class TemplateWorkbook;
}

enum drcr_trans_type { dctrNOT_FOUND, dctrDELETED, dctrINSERTED };

// A journal entry touched while a card is shown or edited.
class _drcr_trans_class_type {
public:
    _drcr_trans_class_type(drcr_trans_type aType, int32_t aTransNo) : _type(aType), TransNo(aTransNo) {}
    drcr_trans_type _type;
    int32_t TransNo;  // the entry's HeaderNo
};

// The touched entries in the order they were touched.
class TDrCrTransCollection : public TCollection<_drcr_trans_class_type> {
public:
    TDrCrTransCollection() : TCollection(1, 1) {}
    void Add(drcr_trans_type aType, int32_t aTransNo);
    // The entries of one kind, in order.
    std::vector<int32_t> Of(drcr_trans_type aType) const;
};

enum line_edit_type { crlnEDIT, crlnTAKEN, crlnRETURNED };

class TDrCrForm : public TCustForm {
    Q_OBJECT
public:
    // The data role of a line row holding its columns apart (date, document, open mark,
    // amount, discounts, notes), from which the list draws them under the header.
    static constexpr int kLineCellsRole = Qt::UserRole + 2;

    // A refused debts password shows the gate's message and closes the form unopened.
    explicit TDrCrForm(QWidget* aOwner);
    ~TDrCrForm() override;

    void CreateForm() override;
    void Clear() override;
    void SetMode(ld_mode_type aMode) override;
    void EditStart() override;
    void EditCancel() override;
    void EditSave() override;
    void EditSaveInTransaction() override;
    void AddStart() override;
    void DeleteInTransaction() override;
    void GetData() override;
    void SetData() override;
    bool Accept() override;
    // The lines saved on the line page since the card was read: "Kortelės eilutė „A-3“ dar
    // neišsaugota."
    QString UnsavedEntries() const override;

    // SetRange on the lines and, while adding or editing, the header's totals.
    void RecalcLines();
    // The lines' links to journal entries looked up again, as SetData finds them: for a card
    // kept on the form while only the ledger was written.
    void RecheckLinks();
    // The list rows from lnList.
    void FillLineList();
    // The customer's other cards' balances against this one's side.
    int64_t CounterBalance();
    void SetPrintButtons();
    // The header as typed: true when customer, control and counter account are sound.
    bool CheckHeader();
    void ShowCardSide();
    void ShowCustomer();

    // The card browser from one of the header edits: 1 control account, 2 code, 3 balance.
    void sbDrCrClick(int aKeyNo);
    void LookupDrCrDblClick();
    void LookupDrCrEnd();
    // The chart of accounts for aEdit (the counter account, or the control account while editing).
    void sbAcctClick(TLookupEdit* aEdit);
    void eCodeChange();
    void AcctChange();
    void Delete() override;

    // The line page (debts/DrCr_Line.cpp): in add and edit mode one line at a time is on
    // it, outside lnList, while the rest of the card is disabled.
    void LineSelect(int aSel);
    void lbLinesClick();
    void lbLinesEnter();
    void lbLinesExit();
    // Opens the page for lnMode, which the caller has set.
    void LineEditStart();
    void LineEdit();
    void LineTaken();
    void LineReturned();
    // emp onto the page.
    void EditLine();
    // The page's amounts that are not amounts raise 1086 and change nothing.
    void LineSave();
    void LineCancel();
    void LineDelete();
    void FillCurrencies();
    // aByUser: the user chose the currency, so the card counts as changed.
    void ts1_cbCurrencyChange(bool aByUser);
    void ts1_dtDateChange();
    // The card's exchange difference on aDate over lnList (emp is not in it).
    int64_t RevaluationAt(int32_t aDate);
    void ts1_sbCalcDiscClick(QLineEdit* aEdit);
    // Whether line aSel may go to the debt-reporting service: a stored debit line of a
    // debtor card.
    bool SendableLine(int aSel) const;
    // The send button (debts/DrCreBuhForm.cpp): the selected line to the debt-reporting service.
    void eBuhalteris();

    // The print (debts/DrCrPrint.cpp): the options asked, then a plain listing (kind 0),
    // "RECONCIL.FRM" or "REMIND.FRM" (1) or a picked "*.FRM" (2) shown in report 1009.
    void CtrlF2Click();
    // The print's options asked, its dates proposed from the card's lines: on OK the kind
    // in aKind (given: the one proposed; 1 or more leaves "Paprasta" out), ftDate, termFlag
    // and upFlag set.
    bool AskPrintOptions(int& aKind);
    // The print's rows for the state below and, for kinds 1 and 2, a template file.
    QStringList DebtPrintRows(int aKind, const QString& aTemplateFile);
    // prtList and prtSums for ftDate, termFlag and upFlag over all cards of the customer.
    void PreparePrintLines();
    // OtherCardsBalanceAt for this card; the card file back on the card afterwards.
    int64_t CounterBalanceAt(int32_t aDate);

    // The reconciliation act (debts/DrCrAct.cpp): the options asked ("Suderinimas" the
    // shared folder's act template, "Forma" a picked "*.xlsx"), then ReconciliationAct.
    // The card, its navigation and both act buttons are locked for the run.
    void ShiftF2Click(QObject* Sender);
    // The act of the customer for ftDate, termFlag and upFlag from aTemplate: the header
    // tags filled, the first row with a line tag repeated once per line from F to T and
    // filled, then saved as the user's scratch workbook (Sender bbiEXCEL) or a PDF beside
    // it (bbiPDF) and opened; any other sender fills the template only. A failure raises
    // and nothing is opened.
    void ReconciliationAct(QObject* Sender, const QString& aTemplate);
    // actCell's text into its cell as a wrapping text; the row's height fits it.
    void WriteWrappedCell();
    // aCopies copies of row aRow right below it; every row keeps the height it had, the
    // copies get aRow's. R grows by aCopies.
    void InsertLineRowCopy(int aRow, int aCopies = 1);

    // The selected line's journal entry (its own, else its document's) opened for editing,
    // or a proposal made from the line; a new entry saved becomes the line's link.
    void CtrlF10Click();
    // The link of the line at iSel removed; its entry is deleted when the card is saved.
    void CtrlF8Click();

    drcr_header_record_type& CurDcHd() const;

    char dcType = 'C';
    char dcGroup = 0;
    bool cryFlag = false;
    std::unique_ptr<TDrCrLineCollection> lnList;
    std::unique_ptr<TDrCrTransCollection> trnList;
    drcr_line_class_type* emp = nullptr;  // the line on the line page
    line_edit_type lnMode = crlnEDIT;
    int iSel = -1;
    code_type oldCode{};
    code_type oldCtrlAcct{};
    bool oPending = false;
    bool sFlag = false;
    bool bEdit = false;
    int Gap = 0;
    QString oldDocStr;
    int32_t LineCurDate = 0;       // the date of the line currency's rate; 0 no rate
    float LineCurRate2015 = 0;     // that rate as RateAtDate gives it
    QString debitorCode;
    QPixmap imTrans;
    QPixmap imDocTrans;
    int sKeyNo = 2;
    // The line file gave more lines than it holds: the card is shown but not saved.
    bool linesTruncated = false;
    // False for a card that a batch of saves drives unseen: its lines are read and saved
    // as ever, but no row of the list is made for them on every reload.
    bool RowsShown = true;
    // False for a batch that reads the card again before its next use: a save leaves the
    // form without the card's lines instead of reading them back.
    bool ReloadAfterSave = true;
    // A card a document waits on: the line page's Save saves the card with the line at once,
    // so that the line the user confirmed is never left unsaved behind a second step.
    bool SaveWithLine = false;
    // The note below the list while the card holds lines its save has not yet stored.
    static QString UnsavedLinesNote();

    // The last print: F and T, "Terminas", "Tik neapmokėtus", its lines and sums.
    std::array<int32_t, 2> ftDate{};
    bool termFlag = false;
    bool upFlag = false;
    std::unique_ptr<TDrCrLineCollection> prtList;
    vx::DebtPrintSums prtSums;
    // The act's workbook, its extent and the cell worked on; trusted only while an act runs.
    vx::TemplateWorkbook* Xls = nullptr;
    int R = 0, C = 0;
    vx::TagCellValue actCell;
    bool actRunning = false;

    QGroupBox* gbHeader = nullptr;
    TLookupEdit* elCtrlAcct = nullptr;
    TLookupEdit* elCode = nullptr;
    TLookupEdit* elBalance = nullptr;
    TLookupEdit* elAccount = nullptr;
    QLabel* lBalance = nullptr;
    QLabel* sName = nullptr;
    QLabel* sAddress = nullptr;
    QLabel* sPhone = nullptr;
    QLabel* sVs = nullptr;
    QLabel* sLastDate = nullptr;
    QLabel* lHeaderCheck = nullptr;  // why the header cannot be saved; hidden when it can
    QLabel* lLinesNote = nullptr;    // UnsavedLinesNote below the list while it holds
    QGroupBox* gbLines = nullptr;
    QHeaderView* lvHeader = nullptr;
    QListWidget* lbLines = nullptr;
    QTabWidget* pgLine = nullptr;
    QWidget* tsEdit = nullptr;
    TDemoDate* ts1_dtDate = nullptr;
    QLineEdit* ts1_eDocNo = nullptr;
    QLineEdit* ts1_eNotes = nullptr;
    TLookupEdit* ts1_elDebit = nullptr;
    TLookupEdit* ts1_elCredit = nullptr;
    TLookupEdit* ts1_elDiscount = nullptr;
    QLabel* ts1_lDebit = nullptr;
    QLabel* ts1_lCredit = nullptr;
    QLabel* ts1_lDiscount = nullptr;
    QComboBox* ts1_cbCurrency = nullptr;
    QLabel* ts1_lCurrency = nullptr;
    QLabel* ts1_lRateDate = nullptr;
    QLabel* ts1_sRateDate = nullptr;
    QLabel* ts1_lRate = nullptr;
    QLabel* ts1_sRate = nullptr;
    QLabel* ts1_lRc = nullptr;
    QLineEdit* ts1_aeRc = nullptr;
    TLookupListView* LookupDrCr = nullptr;
    vx::RecordPicker cardBrowser_{*this, LookupDrCr};

protected:
    // The line file's record count: no card can have more lines.
    virtual int32_t LineFileRecords();
    bool event(QEvent* e) override;
    void WMDbChanged(const TWindowMessage& m) override;
    bool FormClose() override;

    bool eventFilter(QObject* aWatched, QEvent* e) override;

private:
    void buildControls();
    void buildLinePage();
    void setPageCaptions();
    void closeLinePage();
    // A new line dated today onto the page for aMode; nullptr while no line may be started.
    drcr_line_record_type* startNewLine(line_edit_type aMode);
    // The first selected row while a line may be chosen (editing, no line on the page); -1 none.
    int selectedLine() const;
    // The lines the line page's Save put into lnList since it was read (compared by address
    // only, and only against lines still in lnList).
    std::vector<const drcr_line_class_type*> pageSaved_;
    // Puts aLine into lnList; a new line gets a tmpNo above every other when its place is
    // taken. Returns its index.
    int32_t insertLine(std::unique_ptr<drcr_line_class_type> aLine);
    void buildHeaderRow();
    void setCaptions(bool aLineMode);
    void setButtonHint(TsbName b, const QString& aHint);
    void markTransactions();
    void deleteEntries(const std::vector<int32_t>& aHeaderNos);
    void restoreCardPosition();
    bool refuseTruncated();
    void accountPicked(int32_t aPosition);
    void LookupDrCrSetData(TLookupItem& aItem);
    // Why a header account edit's text cannot stand, named by aField; empty when it can.
    QString headerAccountFault(const QString& aText, const QString& aField) const;
    void showHeaderCheck(const QString& aReason);
    QString headerText(int aItem);
    class ActLock;
    void actHeaderTags(vx::TemplateFiller& aFiller, vx::DebtActValues& aValues);
    void actLines(vx::TemplateFiller& aFiller, int aLineRow, vx::DebtActValues& aValues);
    void actOutput(QObject* Sender);
    // The act as its files are named: its kind, the card and its dates.
    QString actDocument() const;

    QStandardItemModel* headerModel_ = nullptr;
    // The lines of the cards this form read or saved in the transaction open now: a batch of
    // saves inside another dialog's transaction reads each card once.
    vx::DrCrStoredCards storedCards_;
    QPointer<TLookupEdit> accountAsker_;  // the edit that asked the chart for an account
    bool settingControls_ = false;        // SetData fills the header edits
};

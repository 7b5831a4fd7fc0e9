// The debt card's line page: one line at a time is taken out of lnList onto the page,
// edited there and put back on its Save or Cancel; the card itself is written only by the
// card's save. In currency mode the page also carries the line's currency, its rate at the
// line's date and the card's exchange difference, which the line takes over.
#include "debts/DrCr_Dlg.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "debts/DebtLineEdit.h"
#include "debts/DebtRates.h"
#include "debts/DrCrLines.h"
#include "ledger/CurrencyRates.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"

#include <QStatusBar>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace {

// Both limits serve twice: as the edits' maximum length in buildLinePage and as the cut LineSave
// makes before it fills the record.
constexpr int kDocNoLength = 20;
constexpr int kNotesLength = 65;

// The sheet's caption by the card's side and the kind of line on it.
QString sheetCaption(char aSide, line_edit_type aMode)
{
    // Cards on "Kiti kreditai" and "Kiti debetai" are debts the same way as on "Skolos" and
    // "Turtas"; any other side gets a caption that names no party rather than "??".
    switch (aSide) {
    case 'l':
    case 'K':
        return aMode == crlnEDIT    ? QStringLiteral("Įmonės skola ")
               : aMode == crlnTAKEN ? QStringLiteral("Įmonės skola")
                                    : QStringLiteral("Įmonės skolos grąžin");
    case 'T':
    case 'b':
        return aMode == crlnEDIT    ? QStringLiteral("Skola įmonei ")
               : aMode == crlnTAKEN ? QStringLiteral("Skola įmonei")
                                    : QStringLiteral("Skolos įmonei grąžin");
    default:
        return aMode == crlnEDIT    ? QStringLiteral("Skola ")
               : aMode == crlnTAKEN ? QStringLiteral("Skola")
                                    : QStringLiteral("Skolos grąžin");
    }
}

// A new debt shows only the debit, a new repayment the credit and the discount.
bool debitShown(line_edit_type aMode) { return aMode != crlnRETURNED; }
// An edited line (crlnEDIT) passes all three tests, so debit, credit and discount are shown
// together. LineSave asks the same tests, so a hidden edit is never read.
bool creditShown(line_edit_type aMode) { return aMode != crlnTAKEN; }
bool discountShown(line_edit_type aMode) { return aMode != crlnTAKEN; }

// A button the form does not have is skipped, so callers need not test for it.
void enableButton(TDrCrForm& aForm, TsbName aButton, bool aOn)
{
    if (QToolButton* b = aForm.Button(aButton))
        b->setEnabled(aOn);
}

}  // namespace

// Builds the page's controls once; which of them are visible is decided for each line in EditLine.
// Row 0 holds the date, number and notes, row 1 the amounts, row 2 the currency fields.
void TDrCrForm::buildLinePage()
{
    auto* grid = new QGridLayout(tsEdit);
    auto label = [this](const QString& aText, const char* aName) {
        auto* l = new QLabel(aText, tsEdit);
        l->setObjectName(QLatin1String(aName));
        return l;
    };
    auto amount = [this](const char* aName) {
        auto* e = new TLookupEdit(tsEdit);
        e->setObjectName(QLatin1String(aName));
        e->setAlignment(Qt::AlignRight);
        e->setProperty("TabOrder", 1);  // the card's first entry keeps the focus on a mode change
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 4);
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { ts1_sbCalcDiscClick(e); });
        return e;
    };
    auto* dateSpot = new QLabel(tsEdit);
    grid->addWidget(label(QStringLiteral("Data"), "ts1_lDate"), 0, 0);
    grid->addWidget(dateSpot, 0, 1);
    ts1_dtDate = new TDemoDate(dateSpot);
    ts1_dtDate->GetControl()->setObjectName(QStringLiteral("ts1_dtDate"));
    ts1_dtDate->setOnChange([this](QObject*) { ts1_dtDateChange(); });
    ts1_eDocNo = new QLineEdit(tsEdit);
    ts1_eDocNo->setObjectName(QStringLiteral("ts1_eDocNo"));
    ts1_eDocNo->setMaxLength(kDocNoLength);
    ts1_eNotes = new QLineEdit(tsEdit);
    ts1_eNotes->setObjectName(QStringLiteral("ts1_eNotes"));
    ts1_eNotes->setMaxLength(kNotesLength);
    grid->addWidget(label(QStringLiteral("Dokumento Nr."), "ts1_lDocNo"), 0, 2);
    grid->addWidget(ts1_eDocNo, 0, 3);
    grid->addWidget(label(QStringLiteral("Pastabos"), "ts1_lNotes"), 0, 4);
    grid->addWidget(ts1_eNotes, 0, 5, 1, 3);

    ts1_elDebit = amount("ts1_elDebit");
    ts1_elCredit = amount("ts1_elCredit");
    ts1_elDiscount = amount("ts1_elDiscount");
    ts1_lDebit = label(QStringLiteral("Debetas"), "ts1_lDebit");
    ts1_lCredit = label(QStringLiteral("Kreditas "), "ts1_lCredit");
    ts1_lDiscount = label(QStringLiteral("Diskontas"), "ts1_lDiscount");
    grid->addWidget(ts1_lDebit, 1, 0);
    grid->addWidget(ts1_elDebit, 1, 1);
    grid->addWidget(ts1_lCredit, 1, 2);
    grid->addWidget(ts1_elCredit, 1, 3);
    grid->addWidget(ts1_lDiscount, 1, 4);
    grid->addWidget(ts1_elDiscount, 1, 5);

    ts1_lCurrency = label(QStringLiteral("Valiuta"), "ts1_lCurrency");
    ts1_cbCurrency = new QComboBox(tsEdit);
    ts1_cbCurrency->setObjectName(QStringLiteral("ts1_cbCurrency"));
    // Qt sends activated only when the user picks an entry, so filling the list in code never
    // marks the card as changed.
    connect(ts1_cbCurrency, &QComboBox::activated, this, [this] { ts1_cbCurrencyChange(true); });
    ts1_lRateDate = label(QStringLiteral("Kurso data"), "ts1_lRateDate");
    ts1_sRateDate = label(QString(), "ts1_sRateDate");
    ts1_lRate = label(QStringLiteral("Kursas"), "ts1_lRate");
    ts1_sRate = label(QString(), "ts1_sRate");
    ts1_lRc = label(QStringLiteral("Persk."), "ts1_lRc");
    ts1_aeRc = new QLineEdit(tsEdit);
    ts1_aeRc->setObjectName(QStringLiteral("ts1_aeRc"));
    ts1_aeRc->setAlignment(Qt::AlignRight);
    grid->addWidget(ts1_lCurrency, 2, 0);
    grid->addWidget(ts1_cbCurrency, 2, 1);
    grid->addWidget(ts1_lRateDate, 2, 2);
    grid->addWidget(ts1_sRateDate, 2, 3);
    grid->addWidget(ts1_lRate, 2, 4);
    grid->addWidget(ts1_sRate, 2, 5);
    grid->addWidget(ts1_lRc, 2, 6);
    grid->addWidget(ts1_aeRc, 2, 7);
    grid->setColumnStretch(5, 1);
}

// The event is only watched here and goes on to the base class in every case. While a line is on
// the page (emp set) focus moves are ignored, so iSel survives the list being disabled.
bool TDrCrForm::eventFilter(QObject* aWatched, QEvent* e)
{
    // Leaving the list drops the line choice; switching windows does not.
    if (aWatched == lbLines && !emp && ldMode != ldLOOKUP &&
        (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // A popup such as a context menu borrows the focus for a moment, so it must not drop the
        // choice either.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (e->type() == QEvent::FocusIn)
                lbLinesEnter();
            else
                lbLinesExit();
        }
    }
    return TCustForm::eventFilter(aWatched, e);
}

// Selects again the row that iSel remembers. LineCancel also ends with this call, after it has set
// iSel to the place of the returned line.
void TDrCrForm::lbLinesEnter()
{
    if (iSel < 0 || iSel >= lbLines->count())
        return;
    lbLines->setCurrentRow(iSel);
    LineSelect(1);
}

// Forgets iSel only if a row was selected; with no selection a remembered iSel stays for the next
// lbLinesEnter.
void TDrCrForm::lbLinesExit()
{
    if (!lbLines->selectedItems().isEmpty()) {
        iSel = -1;
        LineSelect(0);
    }
    lbLines->clearSelection();
}

int TDrCrForm::selectedLine() const
{
    if (ldMode == ldLOOKUP || emp)
        return -1;
    const QList<QListWidgetItem*> chosen = lbLines->selectedItems();
    const int row = chosen.isEmpty() ? -1 : lbLines->row(chosen.first());
    // A list row without a line behind it counts as no choice, so callers may use any result of 0
    // or more as an index into lnList.
    return row < lnList->Count() ? row : -1;
}

// Locks the rest of the card for the page; LineCancel undoes it. Callers run it before they set
// emp and iSel, because lbLinesExit resets iSel when a row is selected.
void TDrCrForm::LineEditStart()
{
    // Must be taken before ChangesPending is overwritten below; LineCancel puts this value back,
    // so a cancelled line leaves the card as changed or unchanged as it was.
    oPending = ChangesPending;
    lbLinesExit();
    gbHeader->setEnabled(false);
    gbLines->setEnabled(false);
    lbLines->setEnabled(false);
    setButtonHint(bbiSAVE, QStringLiteral("Išsaugoti eilutę"));
    setButtonHint(bbiCANCEL, QStringLiteral("Neišsaugoti"));
    // A new line can be saved as it stands, so it counts as a change at once; an existing line
    // starts with Save off until something on the page is changed.
    const bool newLine = lnMode != crlnEDIT;
    enableButton(*this, bbiSAVE, newLine);
    ChangesPending = newLine;
    for (TsbName b : {bbiDELETE, bbiREG_GL, bbiDEL_REG_GL, bbiSEND})
        enableButton(*this, b, false);
    pgLine->setTabText(0, sheetCaption(dcGroup, lnMode));
}

void TDrCrForm::LineEdit()
{
    // The row is read first because LineEditStart clears the selection it comes from.
    const int row = selectedLine();
    if (row < 0)
        return;
    lnMode = crlnEDIT;
    LineEditStart();
    iSel = row;
    // From here emp is the line's only owner until LineCancel hands it back to lnList. With the
    // line out of the collection its date and amounts can change freely, and sums over lnList
    // leave it out.
    emp = lnList->AtDelete(row).release();
    FillLineList();
    EditLine();
}

drcr_line_record_type* TDrCrForm::startNewLine(line_edit_type aMode)
{
    if (ldMode == ldLOOKUP || emp)
        return nullptr;
    // LineEditStart reads lnMode for the caption and the Save button, so the mode is set before
    // the call.
    lnMode = aMode;
    LineEditStart();
    emp = new drcr_line_class_type();
    emp->Line.Date = TodayIntDate();
    // Each new line starts with the same number; insertLine gives it a higher one if that place is
    // taken.
    emp->Line.tmpNo = kNewDrCrLineNo;
    LineCurDate = emp->Line.Date;
    return &emp->Line;
}

void TDrCrForm::LineTaken()
{
    if (startNewLine(crlnTAKEN))
        EditLine();
}

void TDrCrForm::LineReturned()
{
    drcr_line_record_type* l = startNewLine(crlnRETURNED);
    if (!l)
        return;
    // The new line is not in lnList, so the net covers the other lines only. A net of 12000
    // proposes a credit of 12000; a net of -3000 proposes 0.
    l->CR = std::max<int64_t>(vx::cardNet(*lnList), 0);  // what is still owed is proposed as repaid
    // The proposal is a home currency amount, so the currency side gets the same figures at a rate
    // of 1.
    if (cryFlag) {
        l->Cash.Currency.Rate2015 = 1;
        l->Cash.DB = l->DB;
        l->Cash.CR = l->CR;
        l->Cash.Discount = l->Discount[0];
    }
    EditLine();
}

// Puts emp on the page and opens it. It expects LineEditStart to have run and lnMode to be set,
// since the mode decides which amounts are shown.
void TDrCrForm::EditLine()
{
    if (!emp)
        return;
    enableButton(*this, bbiUP, false);
    enableButton(*this, bbiMINUS, false);
    QToolButton* edit = Button(bbiEDIT);
    // Remembered here, before the button is switched off, so that LineCancel can give it back its
    // former state.
    bEdit = edit && edit->isEnabled();
    enableButton(*this, bbiEDIT, false);
    // closeLinePage leaves the maximum height at 0, so it has to be raised before the page can be
    // seen.
    pgLine->setMaximumHeight(Gap);
    pgLine->show();
    pgLine->setEnabled(true);
    pgLine->setCurrentWidget(tsEdit);
    lbLines->scrollToBottom();

    const bool debit = debitShown(lnMode), credit = creditShown(lnMode), discount = discountShown(lnMode);
    for (QWidget* w : std::initializer_list<QWidget*>{ts1_lCurrency, ts1_cbCurrency, ts1_lRateDate, ts1_sRateDate,
                                                      ts1_lRate, ts1_sRate, ts1_lRc, ts1_aeRc})
        w->setVisible(cryFlag);
    ts1_lDiscount->setVisible(discount);
    ts1_elDiscount->setVisible(discount);
    ts1_lDebit->setVisible(debit);
    ts1_elDebit->setVisible(debit);
    ts1_lCredit->setVisible(credit);
    ts1_elCredit->setVisible(credit);
    // Only the captions change places on such a card: the edit called ts1_elDebit still fills DB,
    // although it is labelled as the credit.
    const bool creditorCard = dcGroup == 'l';
    ts1_lDebit->setText(creditorCard ? QStringLiteral("Kreditas ") : QStringLiteral("Debetas"));
    ts1_lCredit->setText(creditorCard ? QStringLiteral("Debetas") : QStringLiteral("Kreditas "));

    drcr_line_record_type& l = emp->Line;
    // The date goes in before FillCurrencies, which looks up the rate by the date on this control.
    ts1_dtDate->setDate(IntDate2DateTime(l.Date));
    // Clears the error colour that a date outside the open period may have left from an earlier
    // line.
    ts1_dtDate->setColor(palette().color(QPalette::Base));
    // LineSave compares the number with this text to see whether the user changed it.
    oldDocStr = l.Doc.Code.text();
    ts1_eDocNo->setText(oldDocStr);
    ts1_eNotes->setText(l.Notes.text());
    if (cryFlag)
        FillCurrencies();

    // A line in its own currency shows that currency's amounts as they are.
    const bool ownCurrency = cryFlag && !l.Cash.Currency.Curr.isEmpty();
    std::optional<vx::MoneyDisplayRateScope> unconverted;
    if (ownCurrency)
        unconverted.emplace(0);
    // The stored discount carries the sign of its line, but the page shows it without one: -500
    // appears as 500, and LineSave sets the sign again.
    ts1_elDiscount->setText(Money2Text(std::llabs(cryFlag ? l.Cash.Discount : l.Discount[0])));
    // The netted pair is written into the record as well as shown, and the home and currency
    // amounts are netted separately.
    const vx::DebitCredit home = vx::netIntoOneField({l.DB, l.CR}, debit);
    l.DB = home.DB;
    l.CR = home.CR;
    if (cryFlag) {
        const vx::DebitCredit own = vx::netIntoOneField({l.Cash.DB, l.Cash.CR}, debit);
        l.Cash.DB = own.DB;
        l.Cash.CR = own.CR;
    }
    ts1_elDebit->setText(Money2Text(cryFlag ? l.Cash.DB : l.DB));
    ts1_elCredit->setText(Money2Text(cryFlag ? l.Cash.CR : l.CR));
    for (QLineEdit* e : {ts1_eDocNo, ts1_eNotes, static_cast<QLineEdit*>(ts1_elDebit),
                         static_cast<QLineEdit*>(ts1_elCredit), static_cast<QLineEdit*>(ts1_elDiscount), ts1_aeRc})
        e->setModified(false);
    // The focus goes to the debit for an edited line or a new debt, and to the credit for a
    // repayment, where the debit is hidden.
    SetFocusedControl(debit ? ts1_elDebit : ts1_elCredit);
}

// Works in three steps: read all amounts, fill emp, then let LineCancel return the line to lnList
// and close the page. Nothing is written to the card file here.
void TDrCrForm::LineSave()
{
    if (!emp)
        return;
    const bool debit = debitShown(lnMode), credit = creditShown(lnMode), discount = discountShown(lnMode);
    const QString currency = ts1_cbCurrency->currentText();

    // Every amount is read before anything changes: a text that is not an amount is named
    // and the page stays as it is.
    struct Amounts {
        // An amount whose edit is hidden in this mode keeps its 0.
        int64_t Db = 0, Cr = 0, Discount = 0, Revaluation = 0;
    } typed;
    try {
        auto read = [this](QLineEdit* aEdit) {
            int32_t errorPos = 0;
            const int64_t value = Str2Money(aEdit->text(), errorPos);
            if (errorPos != 0) {
                SetFocusedControl(aEdit);
                throw EVexadorException(1086, aEdit->text());
            }
            return value;
        };
        {
            std::optional<vx::MoneyDisplayRateScope> unconverted;
            if (cryFlag && currency == EuroSign)
                unconverted.emplace(0);
            typed.Db = debit ? read(ts1_elDebit) : 0;
            typed.Cr = credit ? read(ts1_elCredit) : 0;
            typed.Discount = discount ? read(ts1_elDiscount) : 0;
        }
        // Read after the scope above has ended, because ts1_cbCurrencyChange wrote this text at
        // the normal display rate.
        if (cryFlag)
            typed.Revaluation = read(ts1_aeRc);
    } catch (const EVexadorException& e) {
        ShowError(e.message());
        return;
    }

    drcr_line_record_type& l = emp->Line;
    l.Notes.setText(ts1_eNotes->text().left(kNotesLength));
    const QString docNo = ts1_eDocNo->text().left(kDocNoLength);
    l.Doc.Code.setRaw(String2Kbl(docNo).left(kDocNoLength));  // NUL-terminated within the field
    if (docNo != oldDocStr)
        l.Doc.Db = 0;  // no longer a document of a known kind: the number alone finds it
    l.Date = DateTime2IntDate(ts1_dtDate->Date());

    if (!cryFlag) {
        l.DB = typed.Db;
        l.CR = typed.Cr;
        // The discount takes the sign of debit less credit: DB 0, CR 10000 and a typed 200 store
        // -200, while a debit line stores 200. A difference of zero keeps the plus.
        l.Discount[0] = l.DB - l.CR < 0 ? -typed.Discount : typed.Discount;
        l.Discount[1] = 0;
        // Comes last because the adjustment is worked out from the line with its amounts and
        // discount set, against lnList, which does not hold this line.
        l.CR += vx::closingAdjustment(*lnList, l);
    } else {
        const QByteArray code = String2Kbl(currency);
        if (vx::isHomeOrNoCurrency(code)) {
            // The home currency is kept as an empty code with a rate of 1; EditLine relies on the
            // empty code to tell it from a line in its own currency.
            l.Cash.Currency.Curr.clear();
            l.Cash.Currency.Rate2015 = 1;
        } else {
            // For the rate set next, a display rate of 0 or less counts as 1: a found rate of 1.25
            // stays 1.25, and with a display rate of 2 it becomes 2.5.
            l.Cash.Currency.Curr.setRaw(code);
            // The rate file's own figure; without a rate the amounts count unconverted.
            l.Cash.Currency.Rate2015 =
                LineCurDate == 0 ? 1.0f
                                 : float(double(LineCurRate2015) * (MoneyDisplayRate > 0 ? MoneyDisplayRate : 1.0));
        }
        l.Cash.DB = typed.Db;
        l.Cash.CR = typed.Cr;
        l.Cash.Discount = l.Cash.DB - l.Cash.CR < 0 ? -typed.Discount : typed.Discount;
        // Needs the currency, rate and cash amounts set above, since the home amounts are derived
        // from them.
        vx::homeAmountsOfCash(l);
        // The sign is turned on the way in: 150 on the page is stored as -150.
        l.Discount[1] = -typed.Revaluation;  // the card's exchange difference up to the line's date
    }

    // A line edited twice is noted once. The address stays valid as a mark because the same object
    // goes back into lnList.
    if (std::find(pageSaved_.begin(), pageSaved_.end(), emp) == pageSaved_.end())
        pageSaved_.push_back(emp);
    // With crlnEDIT set, LineCancel keeps the line and inserts it; a new line left in its own mode
    // would be deleted there.
    lnMode = crlnEDIT;
    LineCancel();
    // LineCancel has just restored the state from before the page was opened, so the change must
    // be marked after it.
    ChangesPending = true;
    enableButton(*this, bbiSAVE, true);
    lLinesNote->show();
    if (iSel >= 0 && iSel < lbLines->count()) {
        lbLines->setCurrentRow(iSel);
        lbLinesClick();
    }
}

// Insert hands back a line it refuses, which is then renumbered and tried once more; a second
// refusal raises.
int32_t TDrCrForm::insertLine(std::unique_ptr<drcr_line_class_type> aLine)
{
    // Ownership moves away in the next statement, so the plain pointer is kept for finding the
    // line's index at the end.
    drcr_line_class_type* line = aLine.get();
    if (std::unique_ptr<drcr_line_class_type> refused = lnList->Insert(std::move(aLine))) {
        // Another new line of the same day and side holds the place: this one goes after it.
        int32_t top = kNewDrCrLineNo;
        for (const drcr_line_class_type* item : *lnList)
            top = std::max(top, item->Line.tmpNo);
        // The search starts at kNewDrCrLineNo, so the result is always above it: the second new
        // line in the same place gets that number plus 1, and a third gets plus 2.
        refused->Line.tmpNo = top + 1;
        if (lnList->Insert(std::move(refused)))
            throw vx::AssertionFailure(QStringLiteral("ERROR in DRCR_DLG.LineCancel: item not inserted"));
    }
    return lnList->IndexOf(line);
}

// Closes the page both for Cancel and at the end of LineSave. A new line that was not saved is
// destroyed; any other goes back into lnList, and the list and totals are rebuilt.
void TDrCrForm::LineCancel()
{
    if (!emp)
        return;
    int32_t index = -1;
    if (lnMode != crlnEDIT) {
        delete emp;
        // The choice falls to the last remaining line, or to -1 on a card with no lines.
        index = lnList->Count() - 1;
    } else {
        index = insertLine(std::unique_ptr<drcr_line_class_type>(emp));
        RecalcLines();
        FillLineList();
    }
    // Cleared before the calls below, because selectedLine and the focus handling treat a set emp
    // as a page still open.
    emp = nullptr;
    iSel = index;
    if (index >= 0 && index < lbLines->count())
        lbLines->setCurrentRow(index);
    closeLinePage();
    setButtonHint(bbiSAVE, QStringLiteral("Išsaugoti"));
    setButtonHint(bbiCANCEL, QStringLiteral("Neišsaugoti"));
    // Runs before the button states are put back, so that the remembered values have the last word
    // over those of the mode.
    SetMode(ldMode);
    ChangesPending = oPending;
    enableButton(*this, bbiSAVE, oPending);
    enableButton(*this, bbiUP, true);
    enableButton(*this, bbiMINUS, true);
    enableButton(*this, bbiEDIT, bEdit);
    lbLines->setEnabled(true);
    gbLines->setEnabled(true);
    gbHeader->setEnabled(true);
    // LineEditStart cleared the selection, so the row at iSel is chosen again, once the list is
    // enabled.
    lbLinesEnter();
}

void TDrCrForm::closeLinePage()
{
    pgLine->setEnabled(false);
    pgLine->setMaximumHeight(0);
    pgLine->hide();
}

void TDrCrForm::LineDelete()
{
    const int row = selectedLine();
    if (row < 0)
        return;
    // Held to the end of the method, so its address and TransNo can still be used after it has
    // left the collection.
    const std::unique_ptr<drcr_line_class_type> gone = lnList->AtDelete(row);
    // The address must go too: a line created later could get the same one and pass for a line
    // already saved on the page.
    std::erase(pageSaved_, gone.get());
    if (gone->Line.TransNo != 0)
        trnList->Add(dctrDELETED, gone->Line.TransNo);  // its entry goes when the card is saved
    ChangesPending = true;
    enableButton(*this, bbiSAVE, true);
    RecalcLines();
    FillLineList();
    if (lnList->Count() == 0) {
        iSel = -1;
        LineSelect(0);
        return;
    }
    // The line that moved up into the gap is chosen, or the last one if there is none: deleting
    // row 4 of five selects row 3, deleting row 1 selects the new row 1.
    lbLines->setCurrentRow(std::min(row, int(lnList->Count()) - 1));
    lbLinesClick();
}

// ---- currency mode ---------------------------------------------------------------------

void TDrCrForm::FillCurrencies()
{
    const TCurrencyRows rows = vx::currencyRows(Currencies);
    {
        // The signals are held back while the list is rebuilt; the rate is then looked up once by
        // the explicit call at the end.
        const QSignalBlocker quiet(ts1_cbCurrency);
        ts1_cbCurrency->clear();
        // Filled from the last row to the first, so the currency of row 0 stands at the bottom;
        // rows without a code are left out.
        for (int i = kCurrencyRows - 1; i >= 0; --i)
            if (const QString code = rows[i].Code.trimmed(); !code.isEmpty())
                ts1_cbCurrency->addItem(code);
        const QString own = emp ? emp->Line.Cash.Currency.Curr.text().trimmed() : QString();
        // A line with no currency, or with one not in the list, gets the currency of row 0.
        int at = own.isEmpty() ? -1 : ts1_cbCurrency->findText(own);
        if (at < 0)
            at = ts1_cbCurrency->findText(rows[0].Code.trimmed());
        ts1_cbCurrency->setCurrentIndex(at);
    }
    if (emp)
        ts1_cbCurrencyChange(false);
}

// Looks up the rate for the chosen currency at the page's date and keeps it in LineCurRate2015 and
// LineCurDate, from which LineSave takes the line's rate. It runs on a currency choice, on a date
// change and when the page opens.
void TDrCrForm::ts1_cbCurrencyChange(bool aByUser)
{
    if (aByUser) {
        ChangesPending = true;
        enableButton(*this, bbiSAVE, true);
    }
    TVexaBtrieve* rateFile = Btr(dbRATE);
    if (!rateFile)
        return;
    const int32_t date = DateTime2IntDate(ts1_dtDate->Date());
    vx::RateFileRecords rates(*rateFile);
    const vx::StoredRate found = RateAtDate(String2Kbl(ts1_cbCurrency->currentText()), date, rates);
    LineCurRate2015 = found.Rate2015;
    LineCurDate = found.Date;
    // No rate was found: the fields are emptied, and LineSave will store a rate of 1 for a foreign
    // currency.
    if (LineCurDate == 0) {
        ts1_sRateDate->clear();
        ts1_sRate->clear();
        ts1_aeRc->clear();
        return;
    }
    ts1_sRateDate->setText(IntDate2Str(LineCurDate));
    ts1_sRate->setText(Float2Str6(LineCurRate2015));
    // Replaces whatever was typed in this edit. It is worked out for the line's own date, which
    // may differ from the date of the rate shown above.
    ts1_aeRc->setText(Money2Text(RevaluationAt(date)));
}

int64_t TDrCrForm::RevaluationAt(int32_t aDate)
{
    TVexaBtrieve* rateFile = Btr(dbRATE);
    // Without the rate file or the lines the difference is 0.
    if (!rateFile || !lnList)
        return 0;
    vx::RateFileRecords rates(*rateFile);
    return vx::revaluationAt(*lnList, aDate, rates);
}

void TDrCrForm::ts1_dtDateChange()
{
    // The date control may report a change while no line is on the page.
    if (!emp)
        return;
    ChangesPending = true;
    TPeriodRange range;
    const bool open = IsOpenPeriodDate(DateTime2IntDate(ts1_dtDate->Date()), range);
    ts1_dtDate->setColor(open ? palette().color(QPalette::Base) : kDateErrorColor);
    // Save follows the period of the date. The currency refresh below passes false, so it cannot
    // switch Save on again for a closed date.
    enableButton(*this, bbiSAVE, open);
    // The rate and the exchange difference belong to the line's date.
    if (cryFlag)
        ts1_cbCurrencyChange(false);
}

void TDrCrForm::ts1_sbCalcDiscClick(QLineEdit* aEdit)
{
    if (!emp || !aEdit->isVisible())
        return;
    SetFocusedControl(aEdit);
    // Qt does not report text set by code as typed, so a calculated amount is passed on as a
    // change here.
    if (vx::calculateInto(this, aEdit))
        AnyEditChanged(aEdit);
}

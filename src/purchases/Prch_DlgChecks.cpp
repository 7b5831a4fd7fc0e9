// The purchase dialog's reading of the whole dialog before a save, every check in its order,
// and the pass over the lines that reads each one back from the grid and tries the stock
// engine on it without writing.
#include "purchases/Prch_Dlg.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/DocumentVatCodes.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/DeduRules.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "purchases/PrchTax.h"
#include "sales/InvNumber.h"
#include "shell/Comps.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/Prod_Off.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kNumberLength = 20;
// Dates are whole numbers of the form yyyymmdd. 20161000 lies between 20160930 and 20161001, so
// the strict comparison in readAndCheck starts the rule with 1 October 2016.
constexpr int32_t kOneCodePerGroupFrom = 20161000;  // one tax code per VAT group after this
// The position of a letter is the id of its button in rgStatus, as it is for kKinds and rgInvType.
// Reordering either the letters or the ids alone would store a wrong letter without any error.
constexpr char kStatuses[] = {'P', 'G', 'A', 'N', 'K'};
constexpr char kKinds[] = {'P', 'K', 'n', 'i'};

// With no button checked checkedId gives -1, and that or an id beyond the list falls back to the
// first letter, which is 'P' for the status and for the kind.
char letterOf(const QButtonGroup* aGroup, const char* aLetters, int aCount)
{
    const int id = aGroup->checkedId();
    return id >= 0 && id < aCount ? aLetters[id] : aLetters[0];
}

[[noreturn]] void raiseTaxMode()
{
    QStringList captions;
    for (char m : {tmxADDED, tmxINCLUDED, tmxTHIRD_COUNTRY})
        captions << vx::deduModeCaption(vx::deduModeIndex(m));
    throw EVexadorException(1122, QStringLiteral("Mokesčių skaičiavimo metodas"),
                            u'[' + captions.join(u',') + u']');
}

// A code of the purchase's VAT; aShown names it as the user typed it. A payroll tax of a VAT
// mode, typed rather than picked from the lists that leave it out, is no tax code of a document.
void checkDocumentTaxCode(const deduction_record_type& aCode, const QString& aShown)
{
    // The mode is tested before the code itself, so a code failing both tests is reported with
    // 1122 and the list of modes, not with 1052.
    if (!purchaseVatMode(aCode.Mode))
        raiseTaxMode();
    if (!vx::documentVatCode(aCode, true))
        throw EVexadorException(1052, QStringLiteral("Mokesčio"), aShown);
}

// The tax code record of aCode into the file's buffer; false when there is none.
bool findTaxCode(TVexaBtrieve& aCodes, const code_type& aCode)
{
    // An empty code counts as not found without a search. After true the callers read the record
    // from the file's buffer, so they must do it before the next read of that file.
    return !aCode.isEmpty() && vx::findByCode(aCodes, keys::WDED::Code, aCode.raw());
}

// A quantity of aFrom decimals at aTo decimals: a decimal fewer divides by 10, truncating.
int32_t rescaled(int32_t aQuantity, uint8_t aFrom, uint8_t aTo)
{
    // Worked in 64 bits so that a result too large for the field reaches the range check below
    // instead of wrapping. 15 from 0 to 2 decimals gives 1500; 1259 from 3 to 2 gives 125, and
    // -1259 gives -125.
    int64_t q = aQuantity;
    for (uint8_t d = aFrom; d < aTo; ++d)
        q *= 10;
    for (uint8_t d = aTo; d < aFrom; ++d)
        q /= 10;
    if (q > INT32_MAX || q < -INT32_MAX)
        throw EVexadorException(106, QString::number(q));
    return int32_t(q);
}

}  // namespace

void TPrchForm::GetData()
{
    // Once the operation is marked done the dialog is not read again, and the header and lines
    // stay as they are.
    if (opDone)
        return;
    vx::readForSave(*this, [this] { readAndCheck(); });
}

void TPrchForm::readAndCheck()
{
    // A reference to the current header, not a copy: the fields are filled one by one, and those
    // read before a failing check already hold the new values when it throws.
    purchase_header_record_type& h = CurPcHd();
    TVexaBtrieve& customers = *Btr(dbCUST);

    // The focus moves to each control before its value is checked, so a check that throws leaves
    // the user on the control to correct. Keep each such call ahead of its check.
    SetFocusedControl(cbNO);
    h.PrchCode = vx::checkedDocumentNumber(cbNO->currentText(), kNumberLength, oldCode, *ldBtr, ldDataRef,
                                           [this](const QString&, const long_code_type& aCode) {
                                               return vx::findEqual(*ldBtr, keys::PCHD::PrchCode, aCode.Chars,
                                                                    sizeof aCode.Chars);
                                           });

    SetFocusedControl(dtDate);
    h.Date = DateTime2IntDate(dtDate->Date());
    TPeriodRange range;
    // Only Date has to lie in an open period, whichever meaning the captions give it; with them
    // swapped that is the receipt date.
    if (!IsOpenPeriodDate(h.Date, range))
        throw EVexadorException(1104, IntDate2Str4(h.Date));

    SetFocusedControl(dtRcptDate);
    h.RcptDate = DateTime2IntDate(dtRcptDate->Date());
    // With the captions swapped Date holds the receipt date and RcptDate the issue date.
    TDemoDate* issueEdit = dateCaptionSetting ? dtRcptDate : dtDate;
    QLabel* issueLabel = dateCaptionSetting ? lRcptDate : lDate;
    QLabel* receiptLabel = dateCaptionSetting ? lDate : lRcptDate;
    const int32_t issued = dateCaptionSetting ? h.RcptDate : h.Date;
    const int32_t received = dateCaptionSetting ? h.Date : h.RcptDate;
    // Equal dates pass. With the captions swapped, Date 20240105 and RcptDate 20240103 give issued
    // 20240103 and received 20240105, which is accepted; unswapped, the same pair is refused with
    // 1105.
    if (issued > received) {
        SetFocusedControl(issueEdit);
        throw EVexadorException(1105, issueLabel->text() + u' ' + IntDate2Str4(issued),
                                receiptLabel->text() + u' ' + IntDate2Str4(received));
    }

    h.InvType = letterOf(rgInvType, kKinds, 4);

    SetFocusedControl(elFromCode);
    const QString supplier = elFromCode->text().trimmed();
    if (supplier.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Tiekėjas"));
    h.From.Code.setText(supplier);
    if (!vx::findByCode(customers, keys::CUST::Code, h.From.Code.raw()))
        throw EVexadorException(1052, QStringLiteral("Tiekėjo"), supplier);
    // The bank code comes from the supplier's record still in the buffer. The buyer's search below
    // uses the same file and replaces that record, so this can't move after it.
    h.From.BankCode = vx::rec<customer_record_type>(customers).BankCode;
    h.From._Account.setText(sFrom[4]->text());

    SetFocusedControl(elSoldToCode);
    const QString buyer = elSoldToCode->text().trimmed();
    if (buyer.isEmpty())
        throw EVexadorException(1087, QStringLiteral("Pirkėjas"));
    h.SoldTo.Code.setText(buyer);
    if (!vx::findByCode(customers, keys::CUST::Code, h.SoldTo.Code.raw()))
        throw EVexadorException(1052, QStringLiteral("Kliento"), buyer);
    h.SoldTo.BankCode = vx::rec<customer_record_type>(customers).BankCode;
    h.SoldTo._Account.setText(sSoldTo[4]->text());

    h.Status = letterOf(rgStatus, kStatuses, 5);
    // The kind has to be read before this point. For 'i' the statuses 'N' and 'K' are refused, and
    // the other three pass.
    if (h.InvType == 'i' && h.Status != 'A' && h.Status != 'G' && h.Status != 'P')
        throw EVexadorException(1143, QStringLiteral("Būvis ") + Quoted(vx::purchaseStatusName(h.Status)),
                                QStringLiteral(" su ") + Quoted(QStringLiteral("Pirkėjo")) +
                                    QStringLiteral(" sąskaita"));

    // The lines come after the dates and the status because checkLine uses them: Date for the
    // currency rate and the stock trial, Status for choosing between taking and receiving.
    CheckPurchaseLines();

    // Recalculated only now, since checkLine can change quantities, prices and tax codes. The
    // results are then copied from tmpPrch into the header.
    RecalcTotal();
    h.DiscTakenIntoCost = tmpPrch.DiscTakenIntoCost;
    h.ExtraAmnt = tmpPrch.ExtraAmnt;
    // This replaces the whole tax part of the header, its code included, so the check of the
    // header's tax code has to follow it.
    h.Tax = tmpPrch.Tax;
    h.ExtraTax = tmpPrch.ExtraTax;
    h.Amount = tmpPrch.Amount;

    SetFocusedControl(aePayed);
    h.AmountPayed = CheckedMoney(aePayed->text());

    TVexaBtrieve& taxCodes = *Btr(dbWDED);
    if (!h.Tax.Code.isEmpty()) {
        SetFocusedControl(cbTax);
        if (!findTaxCode(taxCodes, h.Tax.Code))
            throw EVexadorException(1052, QStringLiteral("Mokesčio"), cbTax->currentText());
        checkDocumentTaxCode(vx::rec<deduction_record_type>(taxCodes), cbTax->currentText());
    }
    if (h.Date > kOneCodePerGroupFrom)
        checkOneCodePerGroup(h.Tax.Code);

    // The field holds one byte, so the range of the spin box must stay within 0 to 255; 256 would
    // be stored as 0.
    h.DueDays = uint8_t(niDueDays->value());
}

// Two tax codes of one VAT group on one purchase would split one register line in two.
void TPrchForm::checkOneCodePerGroup(const code_type& aHeaderCode)
{
    vx::TaxCodes codes(*Btr(dbWDED));
    // A copy, so that setting the code doesn't touch the header. It supplies the tax of lines that
    // have no code of their own.
    new_money_tax_record_type headerTax = CurPcHd().Tax;
    headerTax.Code = aHeaderCode;
    TiSAFTaxCollection groups;
    for (const purchase_detail_class_type* item : *lnList) {
        const purchase_detail_record_type& l = item->Line;
        if (!vx::purchaseLineTaxed(l, aHeaderCode))
            continue;
        std::unique_ptr<purchase_tax_class_type> tax = vx::purchaseLineTax(l, headerTax, codes);
        const purchase_tax_class_type* seen = groups.Find(tax->iSAFTaxGroup);
        // The first taxed line of a group fixes its code. Of three lines in one group coded A, A
        // and B, the third raises 1094.
        if (seen && !vx::sameCode(seen->iSAF.Tax.Code, tax->iSAF.Tax.Code))
            throw EVexadorException(1094, QStringLiteral("PVM klasifikatoriaus grupė ") + tax->iSAFTaxGroup.text(),
                                    QStringLiteral(" Atskaitymų koduose: ") + seen->iSAF.Tax.Code.text() +
                                        QStringLiteral(" ir ") + tax->iSAF.Tax.Code.text());
        // Merge takes over the object and leaves tax null, so the comparison and the message have
        // to come before it.
        groups.Merge(std::move(tax));
    }
}

void TPrchForm::CheckPurchaseLines()
{
    for (int row = 0; row < lnList->Count(); ++row) {
        // The first failing line ends the pass. The handler only restores the display and passes
        // the same exception on, so the caller still gets the original number and text.
        try {
            checkLine(row);
        } catch (...) {
            // checkLine may have changed the line before it threw, so the row is drawn again from
            // the record and the totals are brought into step with it.
            SetDataLine(row, *lnList->At(row));
            RecalcTotal();
            sgLines->setFocus();
            // The cell cursor goes back one cell, onto the cell the user has to mend.
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
            // sendEvent delivers at once and doesn't take ownership, which is why an event on the
            // stack will do; a posted one would have to live on the heap.
            QApplication::sendEvent(sgLines, &back);
            throw;
        }
    }
}

void TPrchForm::checkLine(int aRow)
{
    const purchase_header_record_type& h = CurPcHd();
    purchase_detail_record_type& l = lnList->At(aRow)->Line;
    SelectLine(aRow);

    l.ItemProdCode.clear();
    // Each text is cut to a fixed length before it is stored, here 13 characters. The control
    // account isn't read from the grid; the card search below uses the one the line already holds.
    l.ItemProdCode.setText(sgLines->Cells(0, aRow).left(13));
    l.ItemStore.setText(sgLines->Cells(1, aRow).left(10));
    l.ItemName.setText(sgLines->Cells(2, aRow).left(53));
    l.ItemMeasure.setText(sgLines->Cells(3, aRow).left(12));
    const QString quantity = sgLines->Cells(4, aRow);
    // With decFlag set the line's decimals are fixed and the text is read at that scale. Otherwise
    // the typed digits decide: "2,5" becomes 25 with 1 decimal.
    if (l.decFlag) {
        l.Quantity = String2Fixed(l.Decimal, quantity);
    } else {
        uint8_t decimals = 0;
        l.Quantity = ParseQuantity(quantity, decimals);
        l.Decimal = decimals;
    }
    vx::RateFileRecords rates(*Btr(dbRATE));
    l.PrchPrice = Str2HomeAmount(sgLines->Cells(5, aRow), h.Date, rates);
    // Column 6 is only written here, never read: the amount is worked out from the quantity and
    // price just read, so both must be set first.
    SetCellQuietly(6, aRow, Float2MoneyStr(vx::purchasePriceDecimals(), vx::purchaseLineQuantity(l) * l.PrchPrice));

    // Cleared first, so a line whose tax code cell was emptied doesn't keep the code, mode and
    // amounts of its former tax.
    l.iSAF = {};
    code_type taxCode{};
    taxCode.setText(sgLines->Cells(7, aRow).trimmed());
    if (!taxCode.isEmpty()) {
        TVexaBtrieve& taxCodes = *Btr(dbWDED);
        if (!findTaxCode(taxCodes, taxCode))
            throw EVexadorException(1052, QStringLiteral("Mokesčio"), Quoted(taxCode.text()));
        const deduction_record_type& d = vx::rec<deduction_record_type>(taxCodes);
        checkDocumentTaxCode(d, Quoted(taxCode.text()));
        // Code and mode are taken from the stored record, not from the typed text.
        l.iSAF.Tax.Code = d.Code;
        l.iSAF.Tax.Mode = d.Mode;
    }
    // The way out for empty lines stands after the tax code check, so a wrong code is refused even
    // on a line that is otherwise empty.
    if (IsEmptyPurchaseLine(l))
        return;

    // A line without a product code has no card, so neither the zero quantity check nor the stock
    // trial applies to it.
    if (l.ItemProdCode.isEmpty())
        return;
    TVexaBtrieve& cards = *Btr(dbPDHD);
    if (!vx::findCard(cards, l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore))
        throw EVexadorException(1052, QStringLiteral("Atsargų kortelės"),
                                vx::cardText(l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore));
    // A copy, so later reads of the card file can't change the values compared below.
    const product_header_record_type card = vx::rec<product_header_record_type>(cards);
    // The card's decimals win over the typed ones. 1250 with 3 decimals on a card with 2 becomes
    // 125, still 1.25 units, and the row is redrawn to show it.
    if (card.Decimal != l.Decimal) {
        l.Quantity = rescaled(l.Quantity, l.Decimal, card.Decimal);
        l.Decimal = card.Decimal;
        SetDataLine(aRow, *lnList->At(aRow));
    }
    // A zero quantity is refused only when the line has a measure and the status isn't 'P'.
    if (l.Quantity == 0 && !l.ItemMeasure.isEmpty() && h.Status != 'P')
        throw EVexadorException(1143, QStringLiteral("Nulinis"), QStringLiteral("kiekis"));
    if (card.Assembly == 'T')
        throw EVexadorException(1133, QStringLiteral("Ši funkcija dar nearelizuota"));

    // The engine refuses now what it would refuse inside the transaction.
    const long_doc_type noDoc{};
    const code_type noCustomer{};
    // Only 'N' tries to take the goods out; every other status, 'P' included, tries to receive
    // them.
    if (h.Status == 'N') {
        int32_t taken = 0;
        // The engine gets local variables for its results, and they are dropped afterwards, so the
        // trial leaves the line's own price as it was read.
        double cost = l.PrchPrice;
        long_doc_type layerDoc{};
        TakeProduct(cards, *Btr(dbPDLN), h.Date, noCustomer, l.Quantity, noDoc, uint8_t('N'), false, false, taken,
                    cost, layerDoc);
    } else {
        int32_t date = h.Date;
        ReceiveProduct(cards, *Btr(dbPDLN), date, noCustomer, l.Quantity, 0, noDoc, QString(), false);
    }
}

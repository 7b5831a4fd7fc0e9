// The invoice dialog's reading of its edits before a save, with every check in its order,
// and the check of the lines with the stock issue tried without writing.
#include "sales/Inv_Dlg.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/DocStatus.h"
#include "data/DocumentVatCodes.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/TaxMode.h"
#include "data/Utils.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "sales/InvNumber.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"
#include "stock/CardLines.h"
#include "stock/Prod_Off.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <cstring>

namespace {

// The position is the id of the checked type button, so the order here must follow the ids;
// position 0 is never read through the array, because readAndCheck looks up only 1 and 2.
constexpr char kInvoiceKinds[] = {invtVAT, invtWAYBILL, invtNO_VAT};
const QString kCostsZero = QStringLiteral("Savikainos tapo nulinėmis. ");

bool settingIs(int aAt, char aLetter) { return vx::byteAt(DefaultInvoice, aAt) == uint8_t(aLetter); }

// A setting changed for a while and given back however the while ends.
class InvoiceSettingFor {
public:
    // The old byte is read in the initializer list, before the body overwrites it. Settings too
    // short to hold the position are left untouched, here and in the destructor.
    InvoiceSettingFor(int aAt, char aValue) : at_(aAt), old_(vx::byteAt(DefaultInvoice, aAt))
    {
        if (DefaultInvoice.size() > at_)
            DefaultInvoice[at_] = aValue;
    }
    ~InvoiceSettingFor()
    {
        if (DefaultInvoice.size() > at_)
            DefaultInvoice[at_] = char(old_);
    }
    // A copy would write the old byte back a second time, possibly over a newer value.
    InvoiceSettingFor(const InvoiceSettingFor&) = delete;
    InvoiceSettingFor& operator=(const InvoiceSettingFor&) = delete;

private:
    int at_;
    uint8_t old_;
};

// The customer card of a code into the file's buffer.
bool findCustomer(TVexaBtrieve& aCustomers, const QString& aCode)
{
    return vx::findByCode(aCustomers, keys::CUST::Code, String2Kbl(aCode));
}

void putAddCode(invoice_header_record_type& h, int aIndex, const QString& aCode)
{
    // Each code has a slot of 10 bytes, so index 2 fills bytes 20 to 29. The slot is zeroed first
    // so that a shorter code leaves no tail of the former one, and the cut is made after
    // conversion because the limit counts stored bytes. A code of full length has no terminating
    // zero.
    uint8_t* p = h.AddCodes + 10 * aIndex;
    std::memset(p, 0, 10);
    const QByteArray bytes = String2Kbl(aCode).left(10);
    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
}

// Units are whole numbers scaled by each line's decimals, and the sum does not scale them back.
// The result is therefore good for comparing with zero, not as an amount of money.
double linesCost(const TInvCollection& aLines)
{
    double cost = 0;
    for (const invoice_detail_class_type* l : aLines)
        cost += double(l->Line.Item.Units) * l->Line.Prch.UnitCost;
    return cost;
}

}  // namespace

void TInvcForm::GetData()
{
    if (opDone)
        return;
    bool sellerPaysVat = false;
    vx::readForSave(*this, [&] { readAndCheck(sellerPaysVat); });
    // Asked only after all checks have passed, since checking the lines can change their costs. An
    // old cost of 120 with lines now summing to 0 brings the question; an old cost of 0 does not.
    // Any answer but yes ends the save by the exception.
    if (lnList.Count() > 0 && oldCost != 0 && linesCost(lnList) == 0 &&
        ConfirmYesNo(kCostsZero + QStringLiteral("Ar Jūs įsitikinęs?")) != vx::mrYes) {
        ldError = 1133;
        throw EVexadorException(1133, kCostsZero);
    }
}

// Values go straight into the current record as they are read, so a refusal further down finds the
// earlier fields already changed. Focus is moved to a control before its check, which leaves the
// user at the refused field.
void TInvcForm::readAndCheck(bool& aSellerPaysVat)
{
    invoice_header_record_type& h = CurInvc();
    TVexaBtrieve& customers = *Btr(dbCUST);

    SetFocusedControl(cbNO);
    h.InvCode = vx::checkedDocumentNumber(cbNO->currentText(), vx::kInvoiceNumberLength, oldCode, *ldBtr, ldDataRef,
                                          [this](const QString& aNumber, const long_code_type&) {
                                              return vx::invoiceNumberTaken(*ldBtr, aNumber);
                                          });

    SetFocusedControl(dtDate);
    h.Date = DateTime2IntDate(dtDate->Date());
    TPeriodRange range;
    if (!IsOpenPeriodDate(h.Date, range))
        throw EVexadorException(1104, IntDate2Str4(h.Date),
                                u'[' + IntDate2Str4(range.First) + u',' + IntDate2Str4(range.Last) + u']');

    const int kind = rzrgInvType->checkedId();
    // No checked button gives -1, which like 0 falls back to the VAT invoice; 2 gives the invoice
    // without VAT.
    h.InvType = kind == 1 || kind == 2 ? kInvoiceKinds[kind] : invtVAT;

    // The VAT code must be tested in this same expression: the returned card lies in the customer
    // file's buffer, and reading the buyer next replaces it.
    aSellerPaysVat = !readParty(elCustomerCode, QStringLiteral("Pardavėjas"), QStringLiteral("Kliento"), h.Customer,
                                sCustomer[4]->text())
                           .newVATRegisterCode.isEmpty();
    readParty(elPayeeCode, QStringLiteral("Pirkėjas"), QStringLiteral("Pirkėjo"), h.Payee, sPayee[4]->text());

    // The transporter takes slot 0 and the three additional codes slots 1 to 3. They are stored as
    // typed, without a lookup among the customers, and a blank edit leaves its slot zeroed.
    putAddCode(h, 0, elTransporter->text().trimmed());
    for (int i = 0; i < 3; ++i)
        putAddCode(h, i + 1, elAdd[std::size_t(i)]->text().trimmed());

    const QString delivery = elDelivery->text().trimmed();
    // Cleared before the test, so that emptying the edit removes a code stored earlier.
    h.ediSoftDeliveryCode.clear();
    if (!delivery.isEmpty()) {
        if (AddFolded())
            sbAddClick();  // the place refused must be seen
        SetFocusedControl(elDelivery);
        if (!findCustomer(customers, delivery))
            throw EVexadorException(1052, QStringLiteral("Pristatymo vietos"), delivery);
        h.ediSoftDeliveryCode = vx::rec<customer_record_type>(customers).Code;
    }
    h.ediSoftOrderNo.clear();
    h.ediSoftOrderNo.setText(rzeOrderNumber->text().left(vx::kInvoiceNumberLength));
    h.ediSoftOrderDate = DateTime2IntDate(dtEdiSoftOrderDate->Date());

    h.Currency.setText(eCurrency->text().toUpper().trimmed());
    h.Status = InvoiceLetterOfIndex(InvoiceStatuses, rgStatus->checkedId());

    // This must follow the date and the status, which checkLine takes from the header, and precede
    // the totals, because it can still change quantities, prices and costs.
    CheckInvoiceLines();

    RecalcDiscount();
    RecalcTax();
    RecalcTotal();
    // Kept here for the VAT check further down, so that nothing run in between can alter the
    // answer.
    const bool anyTax = taxCodeFound;
    h.DiscTaken = model.tmpInv.DiscTaken;
    h.DiscAmnt = model.tmpInv.DiscAmnt;
    h.Tax = model.tmpInv.Tax;
    h.Amount = model.tmpInv.Amount;
    h.ExtraTax = model.tmpInv.ExtraTax;

    SetFocusedControl(cbPayed);
    h.AmountPayed = CheckedMoney(cbPayed->currentText());

    SetFocusedControl(cbTax);
    const QString taxCode = cbTax->currentText().trimmed();
    // An empty code passes. A typed one must exist, have a sales VAT mode, be a document VAT code,
    // and not stand on a written-off or moved invoice.
    if (!taxCode.isEmpty()) {
        TVexaBtrieve& codes = *Btr(dbWDED);
        if (!vx::findByCode(codes, keys::WDED::Code, String2Kbl(taxCode)))
            throw EVexadorException(1052, QStringLiteral("Mokesčio"), cbTax->currentText());
        const deduction_record_type& code = vx::rec<deduction_record_type>(codes);
        if (!salesVatMode(code.Mode))
            throw EVexadorException(1122, QStringLiteral("Mokesčių skaičiavimo metodas"),
                                    QStringLiteral("[Papildomai,Tame tarpe]"));
        // A payroll tax of a VAT mode, typed rather than picked from the list that leaves it out.
        if (!vx::documentVatCode(code, false))
            throw EVexadorException(1052, QStringLiteral("Mokesčio"), cbTax->currentText());
        if (h.Status == invsWRITTEN_OFF || h.Status == invsMOVED)
            throw EVexadorException(1143, QStringLiteral("Mokestis"),
                                    Quoted(QString::fromUtf8(InvoiceStatuses[rgStatus->checkedId()].Caption)));
    }
    // A seller with a VAT register code cannot issue a VAT invoice on which no tax was found; the
    // other two invoice types pass without one.
    if (aSellerPaysVat && h.InvType == invtVAT && !anyTax)
        throw EVexadorException(1143, QStringLiteral("PVM sąskaita-faktūra"), QStringLiteral("be mokesčių"));

    SetFocusedControl(niDueDays);
    // The number of days is narrowed to one byte, which holds 0 to 255.
    h.DueDays = uint8_t(niDueDays->value());
    if (settingIs(vx::gnrl::TermToCloseAt, 'T') && (h.Status == invsPAID || h.Status == invsISSUED) && h.DueDays == 0)
        throw EVexadorException(1087, QStringLiteral("Apmokėti per"));
}

// The reference returned points into the customer file's buffer and holds only until that file is
// read again. Code and bank code come from the card found, the account from the dialog's text.
const customer_record_type& TInvcForm::readParty(TLookupEdit* aEdit, const QString& aField, const QString& aWhose,
                                                r255_doc_customer_record_type& aParty, const QString& aAccount)
{
    SetFocusedControl(aEdit);
    TVexaBtrieve& customers = *Btr(dbCUST);
    const QString code = aEdit->text().trimmed();
    if (code.isEmpty())
        throw EVexadorException(1087, aField);
    if (!findCustomer(customers, code))
        throw EVexadorException(1052, aWhose, code);
    const auto& card = vx::rec<customer_record_type>(customers);
    aParty.Code = card.Code;
    aParty.BankCode = card.BankCode;
    aParty._Account.setText(aAccount);
    return card;
}

void TInvcForm::CheckInvoiceLines()
{
    // Held for the whole loop and given back when the function ends, also when a line is refused.
    const InvoiceSettingFor anyStore(vx::gnrl::AnyStoreAt, 'N');
    // Nothing is written: each card is loaded once for all its lines, and kept for the save.
    vx::CardLineCache& tried = checkedCards_.begin(*Btr(dbPDLN));
    for (int32_t row = lnList.FirstItem; row < lnList.Count(); ++row) {
        try {
            checkLine(row, tried);
        } catch (...) {
            // The trial stopped halfway, so its cards must not reach the save. The row is then
            // shown again from its record, which checkLine may have altered before it threw.
            checkedCards_.drop();
            SetDataLine(row, *lnList.At(row));
            recalcAll();
            sgLines->setFocus();
            {
                // Moving the current cell in code must not set off the grid's own handlers.
                const QSignalBlocker block(sgLines);
                sgLines->setCurrentCell(row, 0);
            }
            // Back to the cell before the row, as the user's Shift+Tab would go.
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
            // The event is handled before this call returns, so it can live on the stack, and the
            // grid has moved by the time the refusal travels on.
            QCoreApplication::sendEvent(sgLines, &back);
            throw;
        }
    }
    checkedCards_.end(*Btr(dbPDLN));
}

// Reads the row back into its record, fits the quantity to the card's decimals, then tries the
// stock movement. A return means the line is accepted, possibly without a trial; a refusal is
// thrown.
void TInvcForm::checkLine(int32_t aRow, vx::CardLineCache& aCards)
{
    const invoice_header_record_type& h = CurInvc();
    SelectLine(aRow);
    P = lnList.At(aRow);
    invoice_detail_record_type& l = P->Line;
    l.Item.ProdCode.setText(sgLines->Cells(0, aRow).left(13));
    l.Item.Store.setText(sgLines->Cells(1, aRow).left(10));
    l.Item.Name.setText(sgLines->Cells(2, aRow).left(53));
    l.Item.Measure.setText(sgLines->Cells(3, aRow).left(12));
    l.Item.Units = String2Fixed(l.Item.Decimal, sgLines->Cells(4, aRow));
    {
        vx::RateFileRecords rates(*Btr(dbRATE));
        l.UnitSale.Price = Str2HomeAmount(sgLines->Cells(5, aRow), h.Date, rates);
    }
    {
        const QSignalBlocker block(sgLines);
        sgLines->setCells(6, aRow, Float2MoneyStr(SalePriceDecimals, InvoiceLineQuantity(l) * l.UnitSale.Price));
    }
    if (IsEmptyInvoiceLine(l))
        return;

    TVexaBtrieve& cards = *Btr(dbPDHD);
    // A missing card refuses the line only when a product code was typed and the setting does not
    // allow unknown codes.
    if (!vx::findCard(cards, l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store)) {
        if (!l.Item.ProdCode.isEmpty() && !settingIs(vx::gnrl::CodeNotFoundAt, 'T'))
            throw EVexadorException(1052, QStringLiteral("Atsargų kortelės"),
                                    vx::cardText(l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store));
        return;  // a free line
    }
    // Copied, because the stock calls below work on the same file and may move its buffer.
    const product_header_record_type card = vx::rec<product_header_record_type>(cards);
    // A quantity of 2.55 is held as 255 with two decimals. A card with one decimal makes it 25,
    // that is 2.5; a card with three makes it 2550, the same quantity.
    if (card.Decimal != l.Item.Decimal) {
        // Surplus decimals are cut, not rounded.
        for (int d = l.Item.Decimal; d > card.Decimal; --d)
            l.Item.Units /= 10;
        for (int d = l.Item.Decimal; d < card.Decimal; ++d)
            l.Item.Units *= 10;
        l.Item.Decimal = card.Decimal;
        SetDataLine(aRow, *P);
    }
    const char status = h.Status;
    // Tested after the rescaling, so a quantity cut down to nothing is refused too: 0.04 becomes 0
    // on a card with one decimal. Prepared invoices and lines without a measure are exempt.
    if (status != invsPREPARED && !l.Item.Measure.isEmpty() && !settingIs(vx::gnrl::NullQuantitiesAt, 'T') && l.Item.Units == 0)
        throw EVexadorException(1143, QStringLiteral("Nulinis"), QStringLiteral("kiekis"));
    const bool kit = card.Assembly == 'T';
    if (kit && (status == invsREPRICED || status == invsMOVED))
        throw EVexadorException(1133, QStringLiteral("Ši funkcija dar nearelizuota"));

    // The movement tried without writing: the engine raises its shortages.
    const long_doc_type noDoc{};
    const code_type noCustomer{};
    TVexaBtrieve& stockLines = *Btr(dbPDLN);
    if (status == invsRETURNED) {
        // A copy is passed, so the call cannot change the header's date.
        int32_t date = h.Date;
        ReceiveProduct(cards, stockLines, date, noCustomer, l.Item.Units, l.Prch.UnitCost, noDoc, QString(), false);
        return;
    }
    // These old modes mean that an earlier save has already moved or reserved the stock, so
    // issuing is not tried again. Returns have left above and are tried whatever the old mode.
    const bool stockDone = oldMode == invmRETURNED || oldMode == invmISSUED || oldMode == invmWRITTEN_OFF ||
                           oldMode == invmRESERVED;
    if (status == invsPREPARED || (h.Mode == invmISSUED && !altFlag) || kit || stockDone)
        return;
    int32_t taken = 0;
    double cost = 0;
    long_doc_type layerDoc{};
    TakeProduct(cards, stockLines, h.Date, noCustomer, l.Item.Units, noDoc, uint8_t(h.Mode), false, altFlag, taken,
                cost, layerDoc, nullptr, &aCards);
    // Without the flag the line keeps its unit cost and the one found by the trial is dropped.
    if (altFlag)
        l.Prch.UnitCost = cost;
    // The entered quantity stays: a card whose method issues nothing reports none taken.
}

// The purchase dialog: a new purchase and a copy, and the cells typed into the line grid.
#include "purchases/Prch_Dlg.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"
#include "stock/Prod_Det.h"

#include <QApplication>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kQuantityCol = 4;

// The settings hold codes in fields of fixed size, so the text ends at the first zero byte, or at
// the field's end when there is none.
QString settingsCode(int aAt)
{
    const QByteArray bytes = DefaultPurchase.mid(aAt, vx::gnrl::CodeSize);
    return Kbl2String(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
}

// The letter stands at the index of the button's id. With no button checked the id is -1 and the
// result is 0, which matches no kind.
char kindLetter(QButtonGroup* aGroup)
{
    static constexpr char kKinds[] = {'P', 'K', 'n', 'i'};
    const int id = aGroup->checkedId();
    return id >= 0 && id < 4 ? kKinds[id] : 0;
}

// Compares the full account, product and store fields. A key search can land on the next card's
// line, so this test tells whether a line found still belongs to the card and ends the walk over
// its lines.
bool sameCard(const product_line_record_type& l, const product_header_record_type& c)
{
    return std::memcmp(l.CtrlAcct.Chars, c.CtrlAcct.Chars, sizeof c.CtrlAcct.Chars) == 0 &&
           std::memcmp(l.ProdCode.Chars, c.ProdCode.Chars, sizeof c.ProdCode.Chars) == 0 &&
           std::memcmp(l.Store.Chars, c.Store.Chars, sizeof c.Store.Chars) == 0;
}

}  // namespace

// Takes the number of decimals from the text itself: "12,50" gives 2 decimals and the value 1250.
// Blanks at the ends are trimmed first so that they do not count as decimals. aDecimals is written
// only on success, so a caller's value survives an exception.
int32_t ParseQuantity(const QString& aText, uint8_t& aDecimals)
{
    QString s = aText.trimmed();
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';
    const qsizetype point = s.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : s.size() - point - 1;
    // The count has to fit the uint8_t it is returned in; a larger one would wrap round to a wrong
    // scale.
    if (decimals > 255)
        throw EVexadorException(106, aText);
    const int32_t value = String2Fixed(uint8_t(decimals), aText);
    if (value == std::numeric_limits<int32_t>::min())  // a magnitude above 2147483647
        throw EVexadorException(106, aText);
    aDecimals = uint8_t(decimals);
    return value;
}

namespace vx {

// With stock on hand the price is the average cost. Otherwise it is the cost of the card's first
// stock line dated LstPrchDate or later, and 0 when there is none. For kind 'i' the latest
// matching issue to aSupplier replaces that price, which stays if no such issue is found.
double proposedPurchasePrice(const product_header_record_type& aCard, char aKind, const code_type& aSupplier,
                             TVexaBtrieve& aStockLines)
{
    double price = 0;
    if (aCard.OnHandUnits != 0) {
        price = productAverageCost(aCard);
    } else {
        product_line_record_type l{};
        TKeyBuff key{};
        // The key is laid out by bytes: account at 0, product code at 10, store at 24, date at 34.
        // What follows the date stays zero, so the search starts ahead of the first line of that
        // day.
        std::memcpy(key, aCard.CtrlAcct.Chars, sizeof aCard.CtrlAcct.Chars);
        std::memcpy(key + 10, aCard.ProdCode.Chars, sizeof aCard.ProdCode.Chars);
        std::memcpy(key + 24, aCard.Store.Chars, sizeof aCard.Store.Chars);
        const int32_t from = aCard.LstPrchDate;
        std::memcpy(key + 34, &from, sizeof from);
        int32_t ref = 0;
        aStockLines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l);
        if (aStockLines.IsamOK && sameCard(l, aCard))
            price = l.Cost;
    }
    if (aKind != 'i')
        return price;
    // A debit note from the buyer takes the goods back at the cost they last left at for him.
    product_line_record_type l{};
    TKeyBuff key{};
    std::memcpy(key, aCard.CtrlAcct.Chars, sizeof aCard.CtrlAcct.Chars);
    std::memcpy(key + 10, aCard.ProdCode.Chars, sizeof aCard.ProdCode.Chars);
    std::memcpy(key + 24, aCard.Store.Chars, sizeof aCard.Store.Chars);
    int32_t ref = 0;
    // The date in the key is left zero, so the walk begins at the card's oldest line and stops at
    // the first line of another card. It reads the card's whole history, which takes longer for a
    // card with many lines.
    for (aStockLines.SearchRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l);
         aStockLines.IsamOK && sameCard(l, aCard);
         aStockLines.xNextRecord(keys::PDLN::CtrlAcctProdCodeStoreDateNo, key, ref, &l)) {
        if (isIssueLine(l) && l.Doc.Db == dbINVC &&
            std::memcmp(l.CustCode.Chars, aSupplier.Chars, sizeof aSupplier.Chars) == 0)
            price = l.Cost;  // the walk runs in date order: the last one found is the latest
    }
    return price;
}

}  // namespace vx

TPrchForm::TPrchForm(QWidget* aOwner, const QString& aName) : TPrchFormLow(aOwner, aName) {}

void TPrchForm::AddStart()
{
    TPrchFormLow::AddStart();
    // The base class may not have entered the add mode; then the dialog is left as it is.
    if (ldMode != ldADD)
        return;
    purchase_header_record_type& h = CurPcHd();
    const QDate today = IntDate2DateRaw(TodayIntDate());
    // The change handler is called by hand after each date is set, so that what depends on the
    // date follows the new value.
    dtDate->setDate(today);
    dtDateChange();
    dtRcptDate->setDate(today);
    dtRcptDateChange();

    h.InvType = 'P';
    h.Status = 'P';
    h.Mode = 'P';
    // Programmatic checks do not run the click handlers: nothing is marked changed.
    rgInvType->button(0)->setChecked(true);
    // Button 0 goes with the letter 'P' set in the record above; the two must be changed together.
    rgStatus->button(0)->setChecked(true);

    elSoldToCode->setText(settingsCode(vx::gnrl::PurchaseCompanyAt));
    niDueDays->setValue(0);

    // When the default tax code is not in the list, the box is left without a choice and shaded,
    // so no other code is taken in its place.
    const int taxItem = cbTax->findText(settingsCode(vx::gnrl::PurchaseTaxCodeAt));
    if (taxItem >= 0) {
        cbTax->setCurrentIndex(taxItem);
        Shade(cbTax, false);
    } else {
        cbTax->setCurrentIndex(-1);
        Shade(cbTax, true);
    }
    const QString home = vx::homeCurrencyCode();
    if (home != EuroSign)
        eCurrency->setText(home);

    statusText->clear();
    setWindowTitle(Caption());
    sgLines->scrollToTop();
    cbNO->setFocus();
}

void TPrchForm::CopyStart()
{
    // Read before AddStart, which starts a new purchase in this dialog. Zero means that no stored
    // purchase is shown, so there is nothing to copy.
    const int32_t source = ldDataRef;
    if (source == 0 || !ldBtr)
        return;
    AddStart();
    // If the source can't be read, the dialog stays a plain new purchase.
    if (ldMode != ldADD || !ldBtr->GetDirect(source))
        return;
    purchase_header_record_type& h = CurPcHd();
    // The copy must not carry the source's transaction and link numbers. They are cleared before
    // SetData, which fills the dialog from the record.
    h.TransNo = 0;
    h.DebtLinkNo = 0;
    h.oaLinkNo = 0;
    h.Status = 'P';
    h.Mode = 'P';
    SetData();
    // The copy passes the number checks as a new number, which the user has to complete.
    oldCode = {};
    QString number = cbNO->currentText();
    // The last three characters become dashes: "AB12345" turns into "AB12---", and a number of two
    // characters into "--".
    const qsizetype kept = std::max<qsizetype>(0, number.size() - 3);
    number = number.left(kept) + QString(number.size() - kept, u'-');
    cbNO->setEditText(number);

    // SetData has brought back the source's dates, so today's date is set again, although AddStart
    // had set it already.
    const QDate today = IntDate2DateRaw(TodayIntDate());
    dtDate->setDate(today);
    dtDateChange();
    dtRcptDate->setDate(today);
    dtRcptDateChange();
    aePayed->setText(QStringLiteral("0"));
    for (purchase_detail_class_type* item : *lnList)
        item->Line.No = 0;
    statusText->clear();
}

// Adds empty lines until the row exists: with 2 lines in the list, row 4 adds three. aRow must not
// be negative and lnList must be set; GetDataLine checks both before it calls the cell handlers.
purchase_detail_record_type& TPrchForm::lineAt(int aRow)
{
    while (lnList->Count() <= aRow) {
        purchase_detail_record_type empty{};
        empty.decFlag = 0;
        lnList->Insert(std::make_unique<purchase_detail_class_type>(empty));
    }
    return lnList->At(aRow)->Line;
}

void TPrchForm::GetDataLine(int aCol, int aRow, const QString& aText)
{
    TPrchFormLow::GetDataLine(aCol, aRow, aText);
    if (aRow < 0 || !lnList)
        return;
    switch (aCol) {
    case 0: productCodeTyped(aRow, aText); break;
    case kQuantityCol:
    case kPriceCol: quantityOrPriceTyped(aCol, aRow, aText); break;
    case kTaxCol: {
        purchase_detail_record_type& l = lineAt(aRow);
        // Cleared before the lookup, so an empty or unknown code leaves the line without a code of
        // its own, and the header's code then counts for it. For a known code, the code and mode
        // come from the file's record, not from the typed text.
        l.iSAF = {};
        code_type code{};
        code.setText(aText);
        if (!code.isEmpty() && vx::findByCode(*Btr(dbWDED), keys::WDED::Code, code.raw())) {
            const auto& d = *static_cast<const deduction_record_type*>(Btr(dbWDED)->Data());
            l.iSAF.Tax.Code = d.Code;
            l.iSAF.Tax.Mode = d.Mode;
        }
        RecalcTotal();
        break;
    }
    default: break;
    }
}

void TPrchForm::productCodeTyped(int aRow, const QString& aText)
{
    purchase_detail_record_type& l = lineAt(aRow);
    l.ItemProdCode.setText(aText.left(13));
    l.ItemStore.setText(sgLines->Cells(1, aRow).left(10));
    TVexaBtrieve& cards = *Btr(dbPDHD);
    TKeyBuff key{};
    std::memcpy(key, l.ItemProdCode.Chars, sizeof l.ItemProdCode.Chars);
    std::memcpy(key + sizeof l.ItemProdCode.Chars, l.ItemStore.Chars, sizeof l.ItemStore.Chars);
    int32_t ref = 0;
    // The card is read into the file's own buffer because LookupFromProductSetLine picks it up
    // there. With no store typed, the first card with the product code is accepted; a typed store
    // has to match too.
    cards.SearchRecord(keys::PDHD::ProdCodeStoreCtrlAcct, key, ref, cards.Data());
    const auto& card = *static_cast<const product_header_record_type*>(cards.Data());
    const bool found = cards.IsamOK &&
                       std::memcmp(card.ProdCode.Chars, l.ItemProdCode.Chars, sizeof card.ProdCode.Chars) == 0 &&
                       (l.ItemStore.isEmpty() ||
                        std::memcmp(card.Store.Chars, l.ItemStore.Chars, sizeof card.Store.Chars) == 0);
    if (found) {
        // LookupFromProductSetLine works on the row in oldSel and accepts columns 0 to 2 only, so
        // the typed cell is put there as if it had been picked from the list.
        oldSel = QRect(0, aRow, 1, 1);
        LookupFromProductSetLine();
    } else {
        l.decFlag = 0;
        // Outside the typing protection: a quantity that is no number is reported now.
        uint8_t decimals = 0;
        // Parsed into locals, so a quantity that throws leaves the line's old quantity and
        // decimals together.
        const int32_t quantity = ParseQuantity(sgLines->Cells(kQuantityCol, aRow), decimals);
        l.Quantity = quantity;
        l.Decimal = decimals;
        RecalcTotal();
    }
}

void TPrchForm::quantityOrPriceTyped(int aCol, int aRow, const QString& aText)
{
    purchase_detail_record_type& l = lineAt(aRow);
    try {
        if (aCol == kQuantityCol) {
            // For a line filled from a card the card's decimals stay fixed: with 3 decimals, "2.5"
            // is stored as 2500. Otherwise the typed text sets the decimals, and both fields
            // change only after the parse has succeeded.
            if (l.decFlag) {
                l.Quantity = String2Fixed(l.Decimal, aText);
            } else {
                uint8_t decimals = 0;
                const int32_t quantity = ParseQuantity(aText, decimals);
                l.Quantity = quantity;
                l.Decimal = decimals;
            }
        } else {
            vx::RateFileRecords rates(*Btr(dbRATE));
            l.PrchPrice = Str2HomeAmount(aText, DateTime2IntDate(dtDate->Date()), rates);
        }
    } catch (const EVexadorException&) {
        // Typing never stops on a message: the save's line pass reports the cell.
        SetCellQuietly(kSumCol, aRow, QString());
        // The line keeps its former quantity or price, and the totals are not recalculated, so
        // they still show the last readable values.
        return;
    }
    SetCellQuietly(kSumCol, aRow,
                   Float2MoneyStr(vx::purchasePriceDecimals(), vx::purchaseLineQuantity(l) * l.PrchPrice));
    RecalcTotal();
}

// Fills the line at oldSel from the card in the file's buffer, so both must be set beforehand, as
// productPicked and productCodeTyped do. It does nothing without a row, outside the first three
// columns or for a card with no product code.
void TPrchForm::LookupFromProductSetLine()
{
    const int row = oldSel.top();
    TVexaBtrieve* cards = Btr(dbPDHD);
    if (oldSel.left() < 0 || oldSel.left() > 2 || row < 0 || !cards || !lnList)
        return;
    const product_header_record_type card = *static_cast<const product_header_record_type*>(cards->Data());
    if (card.ProdCode.isEmpty())
        return;
    purchase_detail_record_type& l = lineAt(row);
    l.ItemCtrlAcct = card.CtrlAcct;
    l.ItemProdCode = card.ProdCode;
    l.ItemStore = card.Store;
    l.ItemName = card.Name;
    l.ItemMeasure = card.ItemMeasure;
    l.Decimal = card.Decimal;
    l.decFlag = 1;  // the card's decimals hold for the quantity typed next
    // Choosing a card discards a quantity entered earlier, which may have been scaled by other
    // decimals.
    l.Quantity = 0;
    l.UnitCost = 0;
    code_type supplier{};
    supplier.setText(elFromCode->text());
    // The proposal depends on the invoice kind and the supplier in the dialog at this moment, so
    // both should be filled in before the card is chosen.
    l.PrchPrice = vx::proposedPurchasePrice(card, kindLetter(rgInvType), supplier, *Btr(dbPDLN));
    SetDataLine(row, *lnList->At(row));
    RecalcTotal();
}

// Moves to the row in the current column, or in column 0 when there is none, and paints it at once
// instead of on return to the event loop. Other handlers can run inside processEvents, so a caller
// must not count on the dialog's state being unchanged afterwards.
void TPrchForm::SelectLine(int aRow)
{
    QApplication::processEvents();
    const int col = std::max(0, sgLines->currentColumn());
    sgLines->setCurrentCell(aRow, col);
    sgLines->viewport()->repaint();
    QApplication::processEvents();
}

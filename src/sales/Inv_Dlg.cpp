/*
 * Reads edited grid cells back into the invoice's lines, fills a line from a product card, and
 * removes or selects lines. A typed code or store finds its card, leaves it as the product file's
 * current record and passes the row on in oldSel, from which LookupFromProductSetLine fills the
 * line and proposes a price. A typed quantity or price is parsed and the row's sum redrawn. Lines
 * in lnList and rows of sgLines share their index, so a removal must shift both. Discount, tax and
 * total follow each accepted change, in that order.
 */
#include "sales/Inv_Dlg.h"

#include "data/DocStatus.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Rate_Dat.h"
#include "data/Utils.h"
#include "ledger/LedgerRun.h"
#include "sales/InvPrice.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <cstring>

namespace {

// The store a typed code is looked for in: the sales store when the setting has one.
code_type salesStore()
{
    // The store bytes are used only when the setting carries its valid marker; otherwise the empty
    // store returned makes GetDataLine accept a card of any store.
    code_type store{};
    if (vx::byteAt(DefaultInvoice, vx::gnrl::SalesStoreMarkerAt) == vx::gnrl::ValidMarker)
        store.setRaw(DefaultInvoice.mid(vx::gnrl::SalesStoreAt, int(code_type::Size)));
    return store;
}

// The card of a typed code: the first at or after code + store + blank account, else the last
// before it; none when that card has another code.
bool findTypedCard(TVexaBtrieve& aCards, const product_code_type& aCode, const code_type& aStore)
{
    product_header_record_type probe{};
    probe.ProdCode = aCode;
    probe.Store = aStore;
    TKeyBuff key{};
    Record2Key(dbPDHD, &probe, keys::PDHD::ProdCodeStoreCtrlAcct, key);
    aCards.SetKeyNumber(keys::PDHD::ProdCodeStoreCtrlAcct);
    std::memcpy(aCards.Key(), key, sizeof key);
    bool found = aCards.FindGreaterOrEqualRecord();
    if (!found) {
        // The key is copied in again so that the second search starts from the code asked for,
        // whatever the first left in the buffer.
        std::memcpy(aCards.Key(), key, sizeof key);
        found = aCards.FindLessRecord();
    }
    // Only the code is compared, so a hit may belong to another store and callers must check the
    // store themselves. The card found stays the file's current record.
    return found && vx::sameBytes(vx::rec<product_header_record_type>(aCards).ProdCode, aCode);
}

}  // namespace

int32_t vx::ParseQuantity(const QString& aText, uint8_t& aDecimals)
{
    QString t = aText.trimmed();
    if (t.isEmpty())
        t = QStringLiteral("0");
    const int comma = t.indexOf(u',');
    if (comma >= 0)
        t[comma] = u'.';
    const int point = t.indexOf(u'.');
    // The digits after the point set the scale: "12,50" gives 2 decimals and the quantity 1250,
    // while "7" gives 0 decimals and 7. Only the first comma is turned into a point, so "1.000,5"
    // becomes "1.000.5" and raises the error.
    const int decimals = point < 0 ? 0 : int(t.size()) - point - 1;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Rounding is needed because decimal fractions are not exact in a double: 0.29 times 100 comes
    // out just under 29 and a plain cast would give 28.
    const double scaled = ok ? std::round(value * std::pow(10.0, decimals)) : 0;
    // The size is tested before the cast, since converting a double outside the range of int32_t
    // is undefined.
    if (!ok || decimals > 9 || std::fabs(scaled) > 2147483647.0)
        throw EVexadorException(106, aText);
    aDecimals = uint8_t(decimals);
    return int32_t(scaled);
}

TInvcForm::TInvcForm(QWidget* aOwner, const QString& aName) : TInvcFormLow(aOwner, aName) {}

void TInvcForm::extendLines(int aRow)
{
    // Inserts empty lines until aRow is a valid index: with 2 lines and row 4 it adds 3.
    while (lnList.Count() <= aRow)
        lnList.Insert(std::make_unique<invoice_detail_class_type>());
}

void TInvcForm::recalcAll()
{
    RecalcDiscount();
    RecalcTax();
    RecalcTotal();
}

void TInvcForm::GetDataLine(int aCol, int aRow, const QString& aText)
{
    TInvcFormLow::GetDataLine(aCol, aRow, aText);
    if (aRow < lnList.FirstItem)
        return;
    extendLines(aRow);
    P = lnList.At(aRow);
    invoice_detail_record_type& l = P->Line;
    if (aCol == 0) {
        l.Item.ProdCode.setText(aText.left(13));
        const code_type store = salesStore();
        TVexaBtrieve& cards = *Btr(dbPDHD);
        // Without a sales store in the settings any store's card of the code is the one meant.
        const bool anyStore = store.isEmpty() || vx::byteAt(DefaultInvoice, vx::gnrl::AnyStoreAt) == 'T';
        if (!findTypedCard(cards, l.Item.ProdCode, store)) {
            // The code stays in the line as typed although no card stands behind it. With decFlag
            // at 0, a quantity typed later brings its own number of decimals instead of the
            // card's.
            l.decFlag = 0;
        } else if (!vx::sameBytes(vx::rec<product_header_record_type>(cards).Store, store) && !anyStore) {
            l.decFlag = 0;
        } else {
            // LookupFromProductSetLine takes its row from oldSel and refuses columns beyond 2, so
            // the selection is pointed at the edited row first.
            oldSel = QRect(aCol, aRow, 1, 1);
            LookupFromProductSetLine();
            l.decFlag = 1;
        }
        recalcAll();
        return;
    }
    if (aCol == 1) {
        // A store typed after the code names the card of that code in that store.
        code_type store{};
        store.setText(LtUpperCase(aText.trimmed()).left(int(code_type::Size)));
        TVexaBtrieve& cards = *Btr(dbPDHD);
        if (!l.Item.ProdCode.isEmpty() && !store.isEmpty() && findTypedCard(cards, l.Item.ProdCode, store) &&
            vx::sameBytes(vx::rec<product_header_record_type>(cards).Store, store)) {
            oldSel = QRect(0, aRow, 1, 1);
            LookupFromProductSetLine();
            recalcAll();
        }
        return;
    }
    if (aCol != kQuantityCol && aCol != kPriceCol)
        return;
    bool read = true;
    try {
        if (aCol == kQuantityCol) {
            // With a card the typed text is scaled to the card's decimals; without one, "2,5" is
            // stored as 25 units with 1 decimal.
            if (l.decFlag) {
                l.Item.Units = String2Fixed(l.Item.Decimal, aText);
            } else {
                uint8_t decimals = 0;
                l.Item.Units = vx::ParseQuantity(aText, decimals);
                l.Item.Decimal = decimals;
            }
        } else {
            vx::RateFileRecords rates(*Btr(dbRATE));
            l.UnitSale.Price = Str2HomeAmount(aText, DateTime2IntDate(dtDate->Date()), rates);
        }
    } catch (const EVexadorException&) {
        // The sum cell is then blanked and the totals are left as they were.
        read = false;  // the check before saving reports it
    }
    QString sum;
    if (read) {
        const double amount = InvoiceLineQuantity(l) * l.UnitSale.Price;
        sum = Float2MoneyStr(SalePriceDecimals, amount);
    }
    {
        const QSignalBlocker block(sgLines);
        sgLines->setCells(kSumCol, aRow, sum);
        // A number typed with a decimal point (as an English keyboard gives it) is shown with
        // the comma that every figure beside it has.
        if (read && aText.contains(u'.') && !aText.contains(u','))
            sgLines->setCells(aCol, aRow, QString(aText).replace(u'.', u','));
    }
    if (read)
        recalcAll();
}

void TInvcForm::LookupFromProductSetLine()
{
    TVexaBtrieve& cards = *Btr(dbPDHD);
    const int row = oldSel.top();
    if (row < 0 || oldSel.left() < 0 || oldSel.left() > 2)
        return;
    // Taken by value, so the rest of the method does not depend on the product file's record
    // buffer.
    const product_header_record_type card = vx::rec<product_header_record_type>(cards);
    if (card.ProdCode.isEmpty() && card.CtrlAcct.isEmpty())
        return;
    extendLines(row);
    P = lnList.At(row);
    invoice_detail_record_type& l = P->Line;
    l.Item.CtrlAcct = card.CtrlAcct;
    l.Item.ProdCode = card.ProdCode;
    l.Item.Store = card.Store;
    l.Item.Name = card.Name;
    static_assert(sizeof l.Item.Measure == sizeof card.ItemMeasure);
    l.Item.Measure = card.ItemMeasure;
    l.Item.Decimal = card.Decimal;
    l.Item.Units = int32_t(vx::unitsAvailable(card));
    l.decFlag = 1;

    const char status = InvoiceLetterOfIndex(InvoiceStatuses, rgStatus->checkedId());
    std::optional<double> buyers;
    if (vx::buyersPriceWanted(status, elPayeeCode->text(), elCustomerCode->text())) {
        statusText->setText(QStringLiteral("minutėlę..."));
        TVexaBtrieve& invoices = *Btr(dbINVC);
        const invoice_header_record_type saved = CurInvc();
        const TKeyNumber keyNo = invoices.KeyNumber();
        // The price search reads through the same invoice file that the dialog shows its invoice
        // from. This guard puts key, position and record back when the block is left, also when
        // the search throws.
        struct Restore {
            TInvcForm* f;
            TVexaBtrieve& file;
            const invoice_header_record_type& saved;
            TKeyNumber keyNo;
            ~Restore()
            {
                file.SetKeyNumber(keyNo);
                if (f->ldDataRef != 0) {
                    TKeyBuff key{};
                    int32_t ref = f->ldDataRef;
                    try {
                        file.xGetRecord(keyNo, key, ref, file.Data());
                    } catch (...) {
                        // The position is given back as far as the file allows.
                    }
                }
                // Must follow the read above, which fills the file's buffer with the stored
                // record; the saved copy then brings back what the dialog held, unsaved edits
                // included.
                f->CurInvc() = saved;
                f->statusText->clear();
                f->EvaluateGLTrans();
            }
        } restore{this, invoices, saved, keyNo};
        code_type buyer{};
        buyer.setText(elPayeeCode->text());
        buyers = vx::buyersLastPrice({*Btr(dbPDLN), invoices, *Btr(dbINLN)}, card, buyer);
    }
    l.UnitSale.Price = vx::proposedSalePrice(card, buyers);
    SetDataLine(row, *P);
    if (buyers)
        if (QTableWidgetItem* item = sgLines->item(row, kPriceCol)) {
            // A price taken from the buyer's last purchase is marked and shown in blue. This comes
            // after SetDataLine has written the row.
            item->setData(Qt::UserRole + 1, int(vx::cellMarked));
            item->setData(Qt::ForegroundRole, QBrush(Qt::blue));
        }
    recalcAll();
}

void TInvcForm::DeleteInvoiceLine()
{
    int row = sgLines->currentRow();
    // The top row of the first selected range wins over the current cell; selRect serves only when
    // the grid gives neither.
    if (const QList<QTableWidgetSelectionRange> ranges = sgLines->selectedRanges(); !ranges.isEmpty())
        row = ranges.first().topRow();
    if (row < 0)
        row = selRect.top();
    if (row < lnList.FirstItem || row < 0)
        return;
    {
        const QSignalBlocker block(sgLines);
        // A grid row beyond the list has no line to free, but the rows below it still move up.
        if (row < lnList.Count())
            lnList.AtFree(row);
        const int last = sgLines->rowCount() - 1;
        for (int r = row; r < last; ++r)
            for (int c = 0; c < sgLines->columnCount(); ++c) {
                // Going from the top down, each row is read before it is overwritten. The mark and
                // colour move with the text, so a blue price stays with its own line.
                sgLines->setCells(c, r, sgLines->Cells(c, r + 1));
                QTableWidgetItem* to = sgLines->item(r, c);
                const QTableWidgetItem* from = sgLines->item(r + 1, c);
                if (to) {
                    to->setData(Qt::UserRole + 1, from ? from->data(Qt::UserRole + 1) : QVariant());
                    to->setData(Qt::ForegroundRole, from ? from->data(Qt::ForegroundRole) : QVariant());
                }
            }
        // The last row has nothing below it to copy and would otherwise stand twice.
        for (int c = 0; c < sgLines->columnCount(); ++c) {
            sgLines->setCells(c, last, QString());
            if (QTableWidgetItem* item = sgLines->item(last, c)) {
                item->setData(Qt::UserRole + 1, QVariant());
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    }
    recalcAll();
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
    sgLines->viewport()->update();
}

void TInvcForm::SelectLine(int32_t aRow)
{
    sgLines->viewport()->repaint();
    QApplication::processEvents();
    // Keeps the columns of the earlier selection: columns 2 to 3 stay 2 to 3 on the new row.
    // Without one, the selection runs from column 0 to the price column.
    const int left = std::max(0, selRect.left() >= 0 ? selRect.left() : 0);
    const int right = std::max(left, selRect.left() >= 0 ? selRect.right() : kPriceCol);
    {
        const QSignalBlocker block(sgLines);
        sgLines->clearSelection();
        sgLines->setRangeSelected(QTableWidgetSelectionRange(aRow, left, aRow, right), true);
    }
    // QRect counts its right edge as left + width - 1, hence the + 1 for the width. The next call
    // reads its columns from here.
    selRect = QRect(left, aRow, right - left + 1, 1);
    sgLines->viewport()->repaint();
    // Handles waiting events so that the selected row shows while the caller is still working
    // through the lines.
    QApplication::processEvents();
}

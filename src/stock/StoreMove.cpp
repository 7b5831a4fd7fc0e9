/*
 * Turns each invoice line with positive units into issues on its source card and matching receipts
 * on a target card. Lots are taken from the source, one issue is built per take, and copies of
 * those issues later become the receipts. Both sides work through the same two file objects, so
 * the source is settled and written before the target card is looked up. A move may split an
 * invoice line into several, which is why the step for one line answers the row where it ended.
 * Without Commit the work stops after the source side, in memory.
 */
#include "stock/StoreMove.h"

#include "data/Dedu_Dat.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/InvLines.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/TaxMode.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "data/VxError.h"
#include "data/Wage_Utl.h"
#include "stock/CardLines.h"
#include "stock/InvoiceStockForm.h"
#include "stock/LotTakes.h"

#include <QStringList>

#include <cstring>
#include <optional>
#include <vector>

namespace vx {

namespace {

// The key of a card as 1128 names it: account, code and store (the message adds the quotes).
QString orderKey(const product_header_record_type& aCard)
{
    return Code2String(aCard.CtrlAcct) + QLatin1Char(':') + Kbl2String(aCard.ProdCode.raw()) + QLatin1Char(':')
           + Code2String(aCard.Store);
}

TVexaBtrieve& formFile(InvoiceStockForm& aForm, db_type aDb, const QString& aUnit)
{
    TVexaBtrieve* f = aForm.Btr(aDb);
    if (!f)
        throw AssertionFailure(QStringLiteral("ERROR -> %1: file not open").arg(aUnit));
    return *f;
}

// A target card made as a copy of the source: its own key, no codes of stand or section,
// no dates, totals or cost history.
product_header_record_type newTargetCard(const product_header_record_type& aSource, const code_type& aCtrlAcct,
                                         const code_type& aStore)
{
    product_header_record_type c = aSource;
    c.CtrlAcct = aCtrlAcct;
    c.Store = aStore;
    std::memset(c.StandCode, 0, sizeof c.StandCode);
    std::memset(c.SectionCode, 0, sizeof c.SectionCode);
    c.LstPrchDate = 0;
    c.LstSaleDate = 0;
    c.OnHandUnits = 0;
    c.OnOrderUnits = 0;
    c.OnHand = 0;
    std::memset(c.Cost, 0, sizeof c.Cost);
    return c;
}

// aUnits at aFrom decimals carried to aTo decimals; refused when aTo cannot hold them exactly.
int32_t carriedUnits(int32_t aUnits, uint8_t aFrom, uint8_t aTo, const QString& aTargetText)
{
    // The 64-bit value leaves room for the multiplications, and at most one of the two loops runs.
    // From 3 decimals to 1, 1500 becomes 150 and then 15, while 1505 is refused at the first step
    // because its last digit would be lost.
    int64_t units = aUnits;
    for (uint8_t d = aFrom; d < aTo; ++d)
        units *= 10;
    for (uint8_t d = aTo; d < aFrom; ++d) {
        if (units % 10 != 0)
            throw EVexadorException(1133, QStringLiteral("Kiekio %1 negalima perkelti: kortelėje %2 mažiau skaitmenų "
                                                         "po kablelio.")
                                              .arg(Fixed2String(aFrom, aUnits), aTargetText));
        units /= 10;
    }
    // Widening can outgrow the 32-bit field: 30000000 units at 0 decimals become 3000000000 at 2
    // decimals, beyond 2147483647, and raise 1017.
    if (units > INT32_MAX || units < INT32_MIN) {
        const QStringList texts = unitsOutOfRangeTexts(aTo, units);
        throw EVexadorException(1017, texts[0], texts[1], texts[2]);
    }
    return int32_t(units);
}

class StoreMove {
public:
    StoreMove(InvoiceStockForm& aForm, const StoreMoveSpec& aSpec)
        : form_(aForm),
          spec_(aSpec),
          unit_(aSpec.Reprice ? QStringLiteral("ProdPrCe") : QStringLiteral("ProdMove")),
          cards_(formFile(aForm, dbPDHD, unit_)),
          lines_(formFile(aForm, dbPDLN, unit_)),
          duplicate_(aSpec.Reprice && byteAt(DefaultInvoice, gnrl::MoveDuplicateAt) == 'T')
    {
    }

    void run()
    {
        // Count() is read again on each round because a split adds lines. Taking over the answered
        // row keeps the new parts from being moved again: when row 3 becomes rows 3 and 4, the
        // loop goes on at 5.
        TInvCollection& inv = form_.InvoiceLines();
        for (int32_t i = 0; i < inv.Count(); ++i)
            if (inv.Line(i).Item.Units > 0)
                i = moveLine(i);
    }

private:
    // Moves line aRow; returns the row of the last line it became.
    int32_t moveLine(int32_t aRow)
    {
        TInvCollection& inv = form_.InvoiceLines();
        const invoice_detail_record_type::item_type item = inv.Line(aRow).Item;
        form_.SelectLine(aRow);
        if (!findCard(cards_, item.CtrlAcct, item.ProdCode, item.Store))
            throw EVexadorException(1052, QStringLiteral("Atsargų kortelės"),
                                    cardText(item.CtrlAcct, item.ProdCode, item.Store));
        CardLines source(cards_, lines_);
        source.load();
        if (!source.Any)
            throw EVexadorException(1124, source.units(item.Units), source.cardKey());

        const std::vector<LotTake> takes = takeLots(source, form_, aRow, spec_.Date, ShortageText::Move);
        std::vector<product_line_record_type> copies;  // one per take, for the target
        // The running value and units serve only the average cost of a repriced line; a move gives
        // each part the cost of its own lot.
        double value = 0;
        int64_t taken = 0;
        for (const LotTake& t : takes) {
            LinePtr l = source.newLine(source.Card.SaleMethod, spec_.Date, t.Units, spec_.ToStore, spec_.Doc);
            l->Line.Cost = t.Lot.Cost;
            l->Line.flDate = t.Lot.flDate;
            l->Line.Descr.setText((spec_.Reprice ? QStringLiteral("Perkainota į sandėlį ")
                                                 : QStringLiteral("Perkelta į sandėlį "))
                                  + Code2String(spec_.ToStore));
            l->Line.Purchase.Doc = acquisitionOf(t.Lot);
            // The copy must be made before the pointer is moved into the list. With duplicate_
            // set, the issue itself is dropped here and only the copy lives on, as the target's
            // receipt.
            copies.push_back(l->Line);
            value += Fixed2Float(source.Card.Decimal, t.Units) * t.Lot.Cost;
            taken += t.Units;
            if (!duplicate_)
                source.List.Add(std::move(l));
        }
        // The old cost is weighted by units: 3 units at 10.00 and 1 at 14.00 give 44.00 / 4 =
        // 11.00. Requiring taken units prevents a division by zero and also guarantees that
        // takes.back() exists. The document comes from the last lot taken.
        if (spec_.Reprice && taken > 0) {
            inv.Line(aRow).Prch.UnitCost = value / Fixed2Float(source.Card.Decimal, clampUnits(taken));
            inv.Line(aRow).Prch.Doc = takes.back().Lot.Doc;
        }
        source.List.SetFinalLayers();
        // Without Commit the target is not looked up and the invoice line is not split, but a
        // repriced line already carries its average cost.
        if (!spec_.Commit)
            return aRow;

        // The source is written before the target is checked, so a refusal further down leaves
        // half a move that only the caller's transaction can undo.
        requireTransaction();
        // The comparison is strict, so a move on the same day as the latest issue passes.
        if (takesInOrder(source.Card.SaleMethod) && spec_.Date < source.LatestIssueDate)
            raiseOrder(orderKey(source.Card), source.LatestIssueDate);
        source.settle();
        source.write();

        // From here cards_ serves the target, so all writing for the source must be finished.
        const bool stored = prepareTarget(source.Card);
        CardLines target(cards_, lines_, !stored);
        // With this kind the receipts keep their lot costs, and the new price goes to the card
        // instead.
        if (spec_.Reprice && spec_.MoveType == pmtpPRICE)
            target.Card.UnitSalePrice = inv.Line(aRow).UnitSale.Price;
        target.load();
        int32_t last = aRow;
        // When nothing was taken the line stays whole, there are no copies and the target gets no
        // receipts.
        if (!spec_.Reprice && !takes.empty()) {
            splitInvoiceLine(form_, aRow, int32_t(takes.size()));
            for (const LotTake& t : takes) {
                invoice_detail_record_type& part = inv.Line(last++);
                part.Item.Units = t.Units;
                part.Prch.UnitCost = t.Lot.Cost;
                part.Prch.Doc = spec_.Doc;
                part.UnitSale.Price = t.Lot.Cost;
            }
            // The loop ends one past the last part: two takes from row 3 fill rows 3 and 4 and
            // leave 5, so one step back gives the row to answer.
            --last;
        }
        // Only a repricing uses this price. After a split it is the first lot's cost, which
        // receipt() ignores for a move.
        const double price = inv.Line(aRow).UnitSale.Price;
        for (const product_line_record_type& s : copies)
            target.List.Add(receipt(target, source.Card, s, price));
        target.List.SetFinalLayers();
        requireTransaction();
        if (takesInOrder(target.Card.SaleMethod) && spec_.Date < target.LatestIssueDate)
            raiseOrder(orderKey(spec_.Reprice ? target.Card : source.Card), target.LatestIssueDate);
        target.settle();
        target.write();
        return last;
    }

    void requireTransaction() const
    {
        if (!form_.InTransaction())
            throw AssertionFailure(QStringLiteral("ERROR -> %1: not in transaction").arg(unit_));
    }

    // Puts the target card into the card file's buffer, a missing one prepared as a copy of
    // aSource; false when it is not stored yet.
    bool prepareTarget(const product_header_record_type& aSource)
    {
        const code_type ctrlAcct = spec_.ToCtrlAcct.isEmpty() ? aSource.CtrlAcct : spec_.ToCtrlAcct;
        if (findCard(cards_, ctrlAcct, aSource.ProdCode, spec_.ToStore))
            return true;
        if (!spec_.Reprice && !spec_.CreateCard)
            throw EVexadorException(1052, QStringLiteral("Atsargų kortelės"),
                                    cardText(ctrlAcct, aSource.ProdCode, spec_.ToStore));
        const product_header_record_type c = newTargetCard(aSource, ctrlAcct, spec_.ToStore);
        // CardLines picks its card up from this buffer, so laying the record there is enough; the
        // new card is not written at this point.
        std::memcpy(cards_.Data(), &c, sizeof c);
        return false;
    }

    // The receipt on the target of one source line.
    LinePtr receipt(CardLines& aTarget, const product_header_record_type& aSource, const product_line_record_type& aLine,
                    double aPrice)
    {
        // newLine is called for the number it assigns. The record is then overwritten with the
        // copied issue, so the number is put back and each field that must belong to the target is
        // set again; the rest, such as Purchase.Doc, stays as on the issue.
        LinePtr r = aTarget.newLine(plRECEIPT, spec_.Date, 0, aSource.Store, spec_.Doc);
        const int32_t no = r->Line.No;
        r->Line = aLine;
        r->Line.No = no;
        r->Line.CtrlAcct = aTarget.Card.CtrlAcct;
        r->Line.ProdCode = aTarget.Card.ProdCode;
        r->Line.Store = aTarget.Card.Store;
        r->Line._type = plRECEIPT;
        r->Line.flDate = spec_.Date;
        // The two sides name each other: the issue was created with the target store, and the
        // receipt carries the source store.
        r->Line.CustCode = aSource.Store;
        r->Line.Descr.setText((spec_.Reprice ? QStringLiteral("Perkainota iš sandėlio ")
                                             : QStringLiteral("Perkelta iš sandėlio "))
                              + Code2String(aSource.Store));
        r->Line.Units = carriedUnits(aLine.Units, aSource.Decimal, aTarget.Card.Decimal, aTarget.cardKey());
        if (spec_.Reprice)
            r->Line.Cost = repricedCost(aLine.Cost, aPrice);
        return r;
    }

    double repricedCost(double aLotCost, double aPrice)
    {
        // For a price of 100 and a tax of 21, pmtpTAX_INTO_COST gives a cost of 121, or 100 when
        // the tax mode says the price already includes it. pmtpPRICE falls through to the
        // unchanged lot cost.
        switch (spec_.MoveType) {
        case pmtpCOST:
            return aPrice;
        case pmtpTAX_INTO_COST: {
            const deduction_record_type& tax = taxCode();
            return taxIncluded(tax.Mode) ? aPrice : aPrice + EvalTaxFormulas(tax.Formulas, aPrice);
        }
        case pmtpPRICE:
            break;
        }
        return aLotCost;
    }

    // The invoice's tax code, read once.
    const deduction_record_type& taxCode()
    {
        // Reading on first use means that a move, or a repricing of another kind, does not need
        // the tax code file open.
        if (!tax_) {
            TVexaBtrieve& file = formFile(form_, dbWDED, unit_);
            TKeyBuff key{};
            std::memcpy(key, &spec_.TaxCode, sizeof spec_.TaxCode);
            int32_t ref = 0;
            deduction_record_type rec{};
            file.FindRecord(keys::WDED::Code, key, ref, &rec);
            if (!file.IsamOK)
                throw EVexadorException(1052, QStringLiteral("Atskaitymo"), Code2String(spec_.TaxCode));
            tax_ = rec;
        }
        return *tax_;
    }

    InvoiceStockForm& form_;
    // Held by reference, so the caller's spec must outlive the object.
    const StoreMoveSpec& spec_;
    // Must stay declared before cards_ and lines_: members are initialised in declaration order,
    // and formFile uses this name in its error text.
    const QString unit_;
    TVexaBtrieve& cards_;
    TVexaBtrieve& lines_;
    // True only for a repricing with the setting on; the source list then gets no issue lines,
    // while the target still gets its receipts.
    const bool duplicate_;
    std::optional<deduction_record_type> tax_;
};

}  // namespace

void moveToStore(InvoiceStockForm& aForm, const StoreMoveSpec& aSpec) { StoreMove(aForm, aSpec).run(); }

}  // namespace vx

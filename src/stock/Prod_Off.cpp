#include "stock/Prod_Off.h"

#include "data/Comps.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Utils.h"
#include "data/Vexa_Dat.h"
#include "stock/Prod_Copy.h"
#include "stock/Prod_Cost.h"
#include "stock/Prod_Det.h"
#include "stock/StockWarnings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr TKeyNumber kLineByNo = keys::PDLN::No;
constexpr TKeyNumber kLineByCard = keys::PDLN::CtrlAcctProdCodeStoreDateNo;

using LinePtr = std::unique_ptr<product_line_class_type>;

bool same(const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameDoc(const long_doc_type& a, const long_doc_type& b) { return a.Db == b.Db && same(a.Code, b.Code); }

bool negativeBalancesAllowed()
{
    return (vx::byteAt(DefaultProduct, vx::gnrl::ProductFlagsAt) & vx::gnrl::NegativeBalancesBit) != 0;
}

bool transferNotes() { return vx::byteAt(DefaultProduct, vx::gnrl::TransferNotesAt) == 'T'; }

bool takesInOrder(char aMethod) { return aMethod == plFIFO_ISSUE || aMethod == plLIFO_ISSUE; }

// The card in the header file's buffer and its lines as loaded, with the stored image of
// every loaded line, so that a commit looks up and writes only what changed.
class CardLines {
public:
    CardLines(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile)
        : header_(aHeaderFile),
          lines_(aLineFile),
          Card(*static_cast<const product_header_record_type*>(aHeaderFile.Data())),
          List(10, 10, Card.Decimal, Card.CtrlAcct, Card.ProdCode, Card.Store)
    {
    }

    // Reads every line of the card; those dated after aUpTo are kept apart in Later.
    void load(int32_t aUpTo = std::numeric_limits<int32_t>::max())
    {
        product_line_record_type rec{};
        rec.CtrlAcct = Card.CtrlAcct;
        rec.ProdCode = Card.ProdCode;
        rec.Store = Card.Store;
        TKeyBuff key{};
        std::memcpy(key, &rec.CtrlAcct, sizeof rec.CtrlAcct + sizeof rec.ProdCode + sizeof rec.Store);
        int32_t ref = 0;
        int32_t firstLayerDate = 0;
        std::vector<LinePtr> upTo;
        for (lines_.SearchRecord(kLineByCard, key, ref, &rec); lines_.IsamOK && ofCard(rec);
             lines_.xNextRecord(kLineByCard, key, ref, &rec)) {
            if (!Any)
                firstLayerDate = rec.flDate;
            Any = true;
            Stored.emplace(rec.No, rec);
            maxNo_ = std::max(maxNo_, std::abs(int64_t(rec.No)));
            LatestDate = std::max(LatestDate, int32_t{rec.Date});  // copies of packed fields
            if (vx::isIssueLine(rec))
                LatestIssueDate = std::max(LatestIssueDate, int32_t{rec.Date});
            if (vx::isReceiptLine(rec) && (!hasReceipt_ || rec.Date >= latestReceipt_.Date)) {
                latestReceipt_ = rec;
                hasReceipt_ = true;
            }
            auto l = std::make_unique<product_line_class_type>();
            CopyProductLine(firstLayerDate, rec, l->Line);
            (rec.Date <= aUpTo ? upTo : Later).push_back(std::move(l));
        }
        List.AddAll(std::move(upTo));
        if (List.Count() > 0)
            List.SetFinalLayers();
    }

    // A new movement of the card, its layer date its own date, every other field zero;
    // numbered below every line of the card until the file numbers it.
    LinePtr newLine(char aKind, int32_t aDate, int32_t aUnits, const code_type& aCustCode, const long_doc_type& aDoc)
    {
        auto l = std::make_unique<product_line_class_type>();
        l->Line.No = -int32_t(++maxNo_);
        l->Line.CtrlAcct = Card.CtrlAcct;
        l->Line.ProdCode = Card.ProdCode;
        l->Line.Store = Card.Store;
        l->Line._type = aKind;
        l->Line.Date = aDate;
        l->Line.flDate = aDate;
        l->Line.Units = aUnits;
        l->Line.CustCode = aCustCode;
        l->Line.Doc = aDoc;
        return l;
    }

    // The new line into the list; with aCommit the card and its lines written.
    void addLine(LinePtr aLine, bool aCommit)
    {
        List.Add(std::move(aLine));
        List.SetFinalLayers();
        if (!aCommit)
            return;
        settle();
        write();
    }

    double latestReceiptCost() const { return hasReceipt_ ? latestReceipt_.Cost : 0; }

    // Puts the lines kept apart back into the list.
    void joinLater()
    {
        for (LinePtr& l : Later)
            List.Add(std::move(l));
        Later.clear();
        List.SetFinalLayers();
    }

    // The card's dates raised and its totals from the list; raises 1017 when the units on
    // hand pass the Integer range. Nothing is written.
    void settle()
    {
        for (const product_line_class_type* item : List) {
            const product_line_record_type& l = item->Line;
            if (vx::isReceiptLine(l))
                Card.LstPrchDate = std::max(int32_t{Card.LstPrchDate}, int32_t{l.Date});  // copies of packed fields
            else if (vx::isIssueLine(l) || vx::isReservationLine(l))
                Card.LstSaleDate = std::max(int32_t{Card.LstSaleDate}, int32_t{l.Date});
        }
        QString msg;
        // The totals come back through references, which may not bind to the packed fields.
        int32_t onHandUnits = 0, onOrderUnits = 0;
        double onHand = 0;
        const bool inRange = List.TotalProduct(Card.Decimal, onHandUnits, onHand, onOrderUnits, msg);
        Card.OnHandUnits = onHandUnits;
        Card.OnHand = onHand;
        Card.OnOrderUnits = onOrderUnits;
        if (!inRange) {
            const QStringList texts = vx::unitsOutOfRangeTexts(Card.Decimal, vx::finalLayerUnits(List));
            throw EVexadorException(1017, texts[0], texts[1], texts[2]);
        }
    }

    // The earliest receipt of the list as the card's first acquisition, when it is earlier.
    void noteFirstReceipt()
    {
        for (const product_line_class_type* item : List) {
            const product_line_record_type& l = item->Line;
            if (!vx::isReceiptLine(l))
                continue;
            if (Card.FstPrch.Date == 0 || Card.FstPrch.Date > l.Date) {
                Card.FstPrch.Date = l.Date;
                Card.FstPrch.Doc = l.Doc;
            }
            break;
        }
    }

    // The stored line of that number, looked up in the file; false when there is none.
    bool find(int32_t aNo, product_line_record_type& aRecord)
    {
        TKeyBuff key{};
        std::memcpy(key, &aNo, sizeof aNo);
        int32_t ref = 0;
        lines_.FindRecord(kLineByNo, key, ref, &aRecord);
        return lines_.IsamOK;
    }

    void remove(int32_t aNo)
    {
        product_line_record_type rec{};
        if (find(aNo, rec))
            lines_.DeleteRecord();
    }

    // The card updated when it changed, then every line that is new or differs from its
    // stored record.
    void write()
    {
        if (std::memcmp(header_.Data(), &Card, sizeof Card) != 0) {
            std::memcpy(header_.Data(), &Card, sizeof Card);
            header_.UpdateRecord();
        }
        for (const product_line_class_type* item : List) {
            const product_line_record_type& l = item->Line;
            if (vx::isLayerLine(l))
                continue;
            product_line_record_type rec{};
            if (l.No > 0) {
                const auto loaded = Stored.find(l.No);
                if (loaded != Stored.end() && SameProductLine(loaded->second, l))
                    continue;
                if (find(l.No, rec)) {
                    if (SameProductLine(rec, l))
                        continue;
                    ProductLineToRecord(l, rec, Card.CtrlAcct, Card.ProdCode, Card.Store);
                    put(rec);
                    lines_.UpdateRecord();
                    continue;
                }
                rec = {};
            }
            product_line_record_type line = l;
            line.No = 0;
            ProductLineToRecord(line, rec, Card.CtrlAcct, Card.ProdCode, Card.Store);
            put(rec);
            lines_.InsertRecord();
        }
    }

    QString cardKey() const
    {
        return QLatin1Char('"') + Code2String(Card.CtrlAcct) + QLatin1Char(':') + Kbl2String(Card.ProdCode.raw())
               + QLatin1Char(':') + Code2String(Card.Store) + QLatin1Char('"');
    }

    QString units(int64_t aUnits) const { return Fixed2String(Card.Decimal, vx::clampUnits(aUnits)); }

private:
    bool ofCard(const product_line_record_type& l) const
    {
        return same(l.CtrlAcct, Card.CtrlAcct) && same(l.ProdCode, Card.ProdCode) && same(l.Store, Card.Store);
    }

    void put(const product_line_record_type& aRecord) { std::memcpy(lines_.Data(), &aRecord, sizeof aRecord); }

    TxBtrieve& header_;
    TxBtrieve& lines_;
    int64_t maxNo_ = 0;
    product_line_record_type latestReceipt_{};
    bool hasReceipt_ = false;

public:
    product_header_record_type Card;
    TProdCollection List;
    std::vector<LinePtr> Later;                                     // dated after the load's date
    std::unordered_map<int32_t, product_line_record_type> Stored;  // by No, as read
    bool Any = false;                                               // the card has a line at all
    int32_t LatestDate = 0;
    int32_t LatestIssueDate = 0;
};

[[noreturn]] void raiseBalance(const CardLines& aCard, int32_t aDate, int64_t aBalance)
{
    throw EVexadorException(1125, aCard.units(aBalance), IntDate2Str(aDate), aCard.cardKey());
}

[[noreturn]] void raiseOrder(const CardLines& aCard, int32_t aLatest)
{
    throw EVexadorException(1128, IntDate2Str(aLatest),
                            Kbl2String(aCard.Card.ProdCode.raw()) + QLatin1Char(':') + Code2String(aCard.Card.Store));
}

[[noreturn]] void raiseReserved(const CardLines& aCard, int64_t aUnits, int64_t aOnHand, int64_t aReserved)
{
    throw EVexadorException(1151, aCard.units(aUnits), aCard.units(aOnHand), aCard.units(aReserved));
}

// A layer of the date list: a receipt's remainder holds units; an issue that no receipt
// covered is a lot below zero and is never taken from. Kit lines hold no units here.
int64_t lotUnits(const product_line_record_type& l)
{
    if (vx::isReceiptLine(l))
        return l.Units;
    if (vx::isIssueLine(l))
        return -int64_t(l.Units);
    return 0;
}

}  // namespace

void TakeProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                 int32_t aUnits, const long_doc_type& aDoc, uint8_t aMode, bool aCommit, bool aWantCost,
                 int32_t& aTaken, double& aCost, long_doc_type& aLayerDoc, vx::StockWarnings* aWarnings)
{
    const double returnCost = aCost;
    aTaken = 0;
    if (aCommit || aWantCost)
        aCost = 0;
    if (aUnits <= 0)
        return;

    CardLines c(aHeaderFile, aLineFile);
    c.load(aDate);
    if (!c.Any)
        raiseBalance(c, aDate, 0);

    vx::StockWarnings ownWarnings;
    TCostCollection costs(10, 10, c.Card.Decimal, c.Card.CtrlAcct, c.Card.ProdCode, c.Card.Store);
    costs.FillList(c.List, aWarnings ? *aWarnings : ownWarnings);
    TDateCollection lots(10, 10, c.Card.Decimal, c.Card.CtrlAcct, c.Card.ProdCode, c.Card.Store);
    lots.FillList(costs, aDate, false);

    const char method = c.Card.SaleMethod;
    const bool negative = negativeBalancesAllowed();
    std::vector<LinePtr> issued;
    double value = 0;
    int64_t taken = 0;
    if (method == plFREE_ISSUE || method == plFIFO_ISSUE || method == plLIFO_ISSUE) {
        int32_t onHand = 0, reserved = 0;
        c.List.AvailableUnits(onHand, reserved);
        int64_t counted = reserved;
        if (aMode == kOwnReservationMode)
            for (const product_line_class_type* l : c.List)
                if (vx::isReservationLine(l->Line) && sameDoc(l->Line.Doc, aDoc))
                    counted -= l->Line.Units;
        if (int64_t(onHand) - counted < aUnits) {
            if (counted > 0)
                raiseReserved(c, aUnits, onHand, counted);
            if (!negative)
                raiseBalance(c, aDate, onHand);
        }
        int64_t inLots = 0;
        for (const product_line_class_type* l : lots)
            inLots += lotUnits(l->Line);
        if (inLots < aUnits && !negative)
            raiseBalance(c, aDate, inLots);

        const bool notes = transferNotes();
        const product_line_record_type* last = nullptr;
        auto take = [&](const product_line_record_type& aLot, int32_t aQty, bool aLayer = true) {
            LinePtr l = c.newLine(method, aDate, aQty, aCustCode, aDoc);
            l->Line.Cost = aLot.Cost;
            l->Line.flDate = aLot.flDate;
            if (notes && aLot.Descr.Length > 0)
                l->Line.Descr = aLot.Descr;
            taken += aQty;
            value += Fixed2Float(c.Card.Decimal, aQty) * aLot.Cost;
            issued.push_back(std::move(l));
            if (aLayer)
                last = &aLot;
        };
        bool returned = false;
        if (aDoc.Db == dbPCHD) {
            for (const product_line_class_type* l : lots) {
                if (vx::isReceiptLine(l->Line) && l->Line.Cost == returnCost && l->Line.Units == aUnits) {
                    take(l->Line, aUnits);
                    returned = true;
                    break;
                }
            }
        }
        if (!returned) {
            const bool fromEnd = method == plLIFO_ISSUE;
            for (int32_t k = 0; k < lots.Count() && taken < aUnits; ++k) {
                const product_line_record_type& lot = lots.Line(fromEnd ? lots.Count() - 1 - k : k);
                if (lotUnits(lot) > 0)
                    take(lot, int32_t(std::min<int64_t>(lot.Units, aUnits - taken)));
            }
        }
        if (taken < aUnits) {
            if (!negative)
                raiseBalance(c, aDate, taken);
            // Beyond the stock: the rest is issued at the last cost taken, as a lot of its own
            // below zero, so that the issue lines hold every unit reported taken.
            product_line_record_type rest{};
            rest.Cost = last ? last->Cost : c.latestReceiptCost();
            rest.flDate = aDate;
            take(rest, int32_t(aUnits - taken), false);
        }
        if (last)
            aLayerDoc = last->Doc;
    }
    if (aCommit && takesInOrder(method) && aDate < c.LatestIssueDate)
        raiseOrder(c, c.LatestIssueDate);

    aTaken = int32_t(taken);
    if (aCommit || aWantCost)
        aCost = taken > 0 ? value / Fixed2Float(c.Card.Decimal, aTaken) : 0;
    if (!aCommit)
        return;
    for (LinePtr& l : issued)
        c.List.Add(std::move(l));
    c.joinLater();
    c.noteFirstReceipt();
    c.settle();
    c.write();
}

void ReceiveProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t& aDate, const code_type& aCustCode,
                    int32_t aUnits, double aCost, const long_doc_type& aDoc, const QString& aDescr, bool aCommit)
{
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    const int32_t date = aDate > 0 ? aDate : c.LatestDate;
    if (date <= 0)
        throw EVexadorException(1087, QStringLiteral("Data"));  // no line to take the date from
    const int32_t latestIssue = c.List.flDate();
    if (aCommit && takesInOrder(c.Card.SaleMethod) && date < latestIssue)
        raiseOrder(c, latestIssue);
    aDate = date;
    LinePtr l = c.newLine(plRECEIPT, date, aUnits, aCustCode, aDoc);
    l->Line.Cost = aCost;
    l->Line.Descr.setText(aDescr.left(65));
    c.addLine(std::move(l), aCommit);
}

void OrderProduct(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, int32_t aDate, const code_type& aCustCode,
                  int32_t aUnits, const long_doc_type& aDoc, bool aCommit, int32_t& aTaken)
{
    aTaken = 0;
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    if (!c.Any)
        raiseBalance(c, aDate, 0);
    int32_t onHand = 0, reserved = 0;
    c.List.AvailableUnits(onHand, reserved);
    if (int64_t(onHand) - reserved < aUnits)
        raiseReserved(c, aUnits, onHand, reserved);
    c.addLine(c.newLine(plRESERVATION, aDate, aUnits, aCustCode, aDoc), aCommit);
}

void CancelProductOrder(TxBtrieve& aHeaderFile, TxBtrieve& aLineFile, const code_type& /*aCustCode*/,
                        int32_t aUnits, const long_doc_type& aDoc)
{
    if (aUnits <= 0)
        return;
    CardLines c(aHeaderFile, aLineFile);
    c.load();
    std::vector<LinePtr> ofDoc;
    for (int32_t i = c.List.Count() - 1; i >= 0; --i)
        if (vx::isReservationLine(c.List.Line(i)) && sameDoc(c.List.Line(i).Doc, aDoc))
            ofDoc.push_back(c.List.AtDelete(i));
    std::reverse(ofDoc.begin(), ofDoc.end());
    // The release runs down the document's lines in order, each taking what is still to go.
    int64_t rest = aUnits;
    std::vector<int32_t> deleted;
    for (LinePtr& l : ofDoc) {
        if (!c.Stored.contains(l->Line.No))
            continue;  // never stored: nothing to release
        if (l->Line.Units <= rest) {
            rest -= l->Line.Units;
            deleted.push_back(l->Line.No);
        } else {
            l->Line.Units -= int32_t(rest);
            rest = 0;
            c.List.Add(std::move(l));
        }
    }
    c.List.SetFinalLayers();
    c.settle();
    for (int32_t no : deleted)
        c.remove(no);
    c.write();
}

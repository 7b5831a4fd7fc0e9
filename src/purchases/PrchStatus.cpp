// What a stored purchase shows without widgets: its lines, its stored totals, the line of
// its linked debt card and the one-line status of its links and stock state.
#include "purchases/Prch_Low.h"

#include "data/Acct_Dat.h"
#include "data/ByValue.h"
#include "data/DcmRound.h"
#include "data/Dedu_Dat.h"
#include "data/DrCr_Dat.h"
#include "data/FixedPoint.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/OnAcc_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Wage_Utl.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "ledger/TaxCodes.h"
#include "purchases/PrchTotals.h"
#include "sales/Inv_Low.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

// Compares the whole fixed-size field, bytes after the text included, so both codes must be padded
// alike to be equal.
bool sameLongCode(const long_code_type& a, const long_code_type& b)
{
    return std::memcmp(a.Chars, b.Chars, sizeof a.Chars) == 0;
}

// The journal code, " #", the number in its journal and "/" + the header number when it differs.
QString journalReference(TVexaBtrieve& aHeaders, int32_t aHeaderNo)
{
    // A number of zero or below, or one whose header is not found, gives an empty text, which
    // purchaseLinkText takes as having no journal entry.
    if (aHeaderNo <= 0 || !vx::findEqual(aHeaders, keys::GLTH::HeaderNo, &aHeaderNo, sizeof aHeaderNo))
        return {};
    const auto& h = vx::rec<gl_trans_header_record_type>(aHeaders);
    QString text = h.Journal.text() + QStringLiteral(" #") + QString::number(h.TransNo);
    // Number 12 in journal "P" under header 345 reads "P #12/345"; if the header number is 12 too,
    // it is just "P #12".
    if (h.TransNo != aHeaderNo)
        text += u'/' + QString::number(aHeaderNo);
    return text;
}

// The status and stock-state classes; their last values differ so that unknown never agrees.
int statusClass(char aStatus)
{
    switch (aStatus) {
    case 'P': return 0;
    // Received and paid share a class, because payment does not change the stock: a purchase with
    // status 'A' agrees with stock mode 'G'.
    case 'G':
    case 'A': return 1;
    case 'N': return 2;
    case 'K': return 3;
    default: return 4;
    }
}

int stockClass(char aMode)
{
    switch (aMode) {
    case 'P': return 0;
    case 'G': return 1;
    case 'N': return 2;
    case 'K': return 3;
    default: return 5;
    }
}

}  // namespace

// True only when every field tested is blank or zero, so a line with nothing but a name, a unit or
// a VAT amount still counts as a line. Printing uses this to decide which lines to skip.
bool IsEmptyPurchaseLine(const purchase_detail_record_type& aLine)
{
    return aLine.ItemCtrlAcct.isEmpty() && aLine.ItemProdCode.isEmpty() && aLine.ItemStore.isEmpty() &&
           aLine.ItemName.text().isEmpty() && aLine.ItemMeasure.text().isEmpty() && aLine.Quantity == 0 &&
           aLine.PrchPrice == 0 && aLine.UnitCost == 0 && aLine.iSAF.Tax.Code.isEmpty() && aLine.iSAF.Tax.Amnt == 0;
}

namespace vx {

QString purchaseStatusName(char aStatus)
{
    switch (aStatus) {
    case 'P': return QStringLiteral("Paruošta");
    case 'G': return QStringLiteral("Gauta");
    case 'A': return QStringLiteral("Apmokėta");
    case 'N': return QStringLiteral("Grąžinta");
    case 'K': return QStringLiteral("Įkelta");
    default: return QStringLiteral("Nežinoma");
    }
}

// A setting of 0 stands for two decimals, so callers never get zero.
uint8_t purchasePriceDecimals() { return PurchasePriceDecimals == 0 ? uint8_t(2) : PurchasePriceDecimals; }

double purchaseLineQuantity(const purchase_detail_record_type& aLine)
{
    return Fixed2Float(aLine.Decimal, aLine.Quantity);
}

QString purchaseQuantityText(const purchase_detail_record_type& aLine)
{
    QString text = Fixed2String(aLine.Decimal, aLine.Quantity);
    // The comma test protects whole numbers: "12,500" becomes "12,5" and "3,00" becomes "3", but
    // "100" must keep its zeros.
    if (text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    return text;
}

void loadPurchaseLines(TVexaBtrieve& aLines, const long_code_type& aPrchCode, TPrchCollection& aList)
{
    // The list is emptied before the code is checked, so a purchase without a code ends with no
    // lines rather than with those of the one loaded before.
    aList.FreeAll();
    if (aPrchCode.isEmpty())
        return;
    // The code is followed by zeros in the key, which places the search before the purchase's
    // first line. The walk then goes in line order until another purchase's code or the end of the
    // file.
    TKeyBuff key{};
    std::memcpy(key, aPrchCode.Chars, sizeof aPrchCode.Chars);
    purchase_detail_record_type line{};
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line);
         aLines.IsamOK && sameLongCode(line.PrchCode, aPrchCode);
         aLines.xNextRecord(keys::PCLN::PrchCodeLineNo, key, ref, &line))
        static_cast<void>(aList.Insert(std::make_unique<purchase_detail_class_type>(line)));
}

StoredPurchaseTotals storedPurchaseTotals(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                                          TVexaBtrieve& aTaxCodes)
{
    StoredPurchaseTotals t;
    const int32_t decimals = int32_t(purchasePriceDecimals());
    // Each line is rounded before it is added, so the sum matches the line amounts as shown.
    // Amounts are in cents, hence the 2 taken off: four price decimals leave two places below the
    // cent, two leave none.
    for (const purchase_detail_class_type* item : aLines)
        t.Sume += RoundMoney(decimals - 2, 1, purchaseLineQuantity(item->Line) * item->Line.PrchPrice);
    t.TotalCorrected = ApplyExtraPaymentFloat('+', aHeader.ExtraAmnt, t.Sume);
    // The correction works on cents, so the stored VAT is turned into cents for it and back into
    // money afterwards.
    t.TaxAmount = CentsFloat2Money(ApplyExtraPaymentFloat('+', aHeader.ExtraTax, Money2CentsFloat(aHeader.Tax.Amnt)));

    TaxCodes codes(aTaxCodes);
    t.PayDue = purchasePayable(aHeader.Amount, aHeader.Tax.Code, aLines, codes);
    return t;
}

namespace {

// The lines of the debt card at aPosition in key order, while aLine answers true; false
// when the position holds no card. The walk ends at the first line of another customer
// code (compared upper-cased), control account or kind.
bool walkCardLines(TVexaBtrieve& aCards, TVexaBtrieve& aLines, int32_t aPosition,
                   const std::function<bool(const drcr_line_record_type&)>& aLine)
{
    // Position 0 means that no card is linked. On success the cards' cursor stands on the card,
    // which is read from there next.
    if (aPosition == 0 || !readDebtCardAt(aCards, aPosition))
        return false;
    const drcr_header_record_type card = rec<drcr_header_record_type>(aCards);
    // The key is built in the index's own order: customer code, control account, kind. The rest
    // stays zero, so the search starts at the card's first line.
    TKeyBuff key{};
    std::memcpy(key, card.Code.Chars, sizeof card.Code.Chars);
    std::memcpy(key + sizeof card.Code.Chars, card.CtrlAcct.Chars, sizeof card.CtrlAcct.Chars);
    key[sizeof card.Code.Chars + sizeof card.CtrlAcct.Chars] = static_cast<unsigned char>(card._Type);
    const QString code = LtUpperCase(card.Code.text());
    drcr_line_record_type line{};
    int32_t ref = 0;
    for (aLines.SearchRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line);
         aLines.IsamOK && LtUpperCase(line.Code.text()) == code && sameCode(line.CtrlAcct, card.CtrlAcct) &&
         line._Type == card._Type;
         aLines.xNextRecord(keys::DCLN::CodeCtrlAcctTypeLineNoDate, key, ref, &line))
        if (!aLine(line))
            break;
    // True says that the card exists, not that a line was accepted; it is also returned when the
    // callback stopped the walk or the card has no lines.
    return true;
}

bool isPurchaseLine(const drcr_line_record_type& aLine, const purchase_header_record_type& aHeader)
{
    // The date must match as well as the document, so a line for the same code on another date is
    // not taken for this purchase.
    return aLine.Doc.Db == dbPCHD && sameLongCode(aLine.Doc.Code, aHeader.PrchCode) && aLine.Date == aHeader.Date;
}

}  // namespace

bool findPurchaseDebtLine(const purchase_header_record_type& aHeader, TVexaBtrieve& aCards, TVexaBtrieve& aLines,
                          drcr_line_record_type& aLine)
{
    bool found = false;
    // The walk's own result is not used, since a card without the purchase's line is as much a
    // failure as a missing card. The callback stops at the first match, and aLine is left
    // untouched when there is none.
    walkCardLines(aCards, aLines, aHeader.DebtLinkNo, [&](const drcr_line_record_type& l) {
        found = isPurchaseLine(l, aHeader);
        if (found)
            aLine = l;
        return !found;
    });
    return found;
}

int32_t purchaseRegNo(const purchase_header_record_type& aHeader, TVexaBtrieve& aCards, TVexaBtrieve& aLines)
{
    // The purchase's own entry comes first; the debt line is searched only when there is none, and
    // its number counts only if positive.
    if (aHeader.TransNo != 0)
        return aHeader.TransNo;
    drcr_line_record_type line{};
    if (findPurchaseDebtLine(aHeader, aCards, aLines, line) && line.TransNo > 0)
        return line.TransNo;
    return 0;
}

int32_t PurchaseRegNos::of(const purchase_header_record_type& aHeader)
{
    if (aHeader.TransNo != 0 || aHeader.DebtLinkNo == 0)
        return aHeader.TransNo;
    // The lines of a card are read once, at the first purchase linked to it, and later purchases
    // on that card are answered from the map. A missing card leaves an empty map and is not tried
    // again. Lines changed after that are not seen by this object.
    auto [card, fresh] = cards_.try_emplace(aHeader.DebtLinkNo);
    auto& regNos = card->second;
    if (fresh)
        walkCardLines(aCards_, aLines_, aHeader.DebtLinkNo, [&regNos](const drcr_line_record_type& l) {
            // try_emplace keeps the earlier line when two match, which gives the same answer as
            // findPurchaseDebtLine stopping at its first match.
            if (l.Doc.Db == dbPCHD)
                regNos.try_emplace({l.Doc.Code.raw(), l.Date}, vx::byValue(l.TransNo));  // the first line counts
            return true;
        });
    const auto line = regNos.find({aHeader.PrchCode.raw(), aHeader.Date});
    // If that first line has no positive number the result is 0, even when a later line for the
    // same purchase has one.
    return line != regNos.end() && line->second > 0 ? line->second : 0;
}

QString purchaseStockText(char aStatus, char aMode, bool aHasProducts)
{
    QString t = purchaseStatusName(aStatus);
    if (aMode != 'P' && aHasProducts)
        t += QStringLiteral(" sandėlyje");
    // Modes 'U' and 'a' are answered before the comparison, because stockClass does not know them
    // and they would show as a disagreement.
    if (aMode == 'U')
        return QStringLiteral("Užfiksuota: ") + t;
    if (aMode == 'a')
        return QStringLiteral("ANULIUOTA");
    // Status 'A' with mode 'G' and products gives "Būvis Apmokėta sandėlyje"; status 'P' with mode
    // 'G' gives "(NE) Paruošta sandėlyje", as the classes 0 and 1 differ.
    return (statusClass(aStatus) == stockClass(aMode) ? QStringLiteral("Būvis ") : QStringLiteral("(NE) ")) + t;
}

QString purchaseLinkText(const purchase_header_record_type& aHeader, const TPrchCollection& aLines,
                         const PurchaseLinkFiles& aFiles, lnk_drcr_type& aDebtType)
{
    QString s = journalReference(aFiles.Glth, aHeader.TransNo);

    QString p;
    if (aHeader.oaLinkNo != 0 &&
        findEqual(aFiles.Oaln, keys::OALN::No, &aHeader.oaLinkNo, sizeof aHeader.oaLinkNo)) {
        const auto& line = rec<on_account_line_record_type>(aFiles.Oaln);
        // The on-account line must point back to this purchase; a link number that now leads to
        // another document's line is ignored.
        if (line.Doc.Db == dbPCHD && sameLongCode(line.Doc.Code, aHeader.PrchCode)) {
            const person_code_type person = line.PersonCode;
            // The person's code stands in for the name when no card with that code is found.
            p = person.text();
            if (findEqual(aFiles.Oahd, keys::OAHD::PersonCode, person.Chars, sizeof person.Chars))
                p = rec<on_account_header_record_type>(aFiles.Oahd).Name.text();
        }
    }

    // The entry of the debt line is looked up only when the header gave no reference of its own.
    if (s.isEmpty() && aHeader.DebtLinkNo != 0) {
        drcr_line_record_type line{};
        if (findPurchaseDebtLine(aHeader, aFiles.Dchd, aFiles.Dcln, line) && line.TransNo > 0)
            s = journalReference(aFiles.Glth, line.TransNo);
    }

    // The caller gets the vendor kind unless the linked card's control account is in group 'T' or
    // 'b', so it is also the answer when there is no card or no such account.
    aDebtType = drcrVEND;
    bool card = false;
    if (aHeader.DebtLinkNo != 0 && readDebtCardAt(aFiles.Dchd, aHeader.DebtLinkNo)) {
        card = true;
        const code_type ctrl = rec<drcr_header_record_type>(aFiles.Dchd).CtrlAcct;
        if (findByCode(aFiles.Acct, keys::ACCT::Code, ctrl.raw())) {
            const char group = rec<account_record_type>(aFiles.Acct).Group;
            if (group == 'T' || group == 'b')
                aDebtType = drcrCROSS;
        }
    }
    // A position whose card was deleted counts as no card.
    const bool linked = aHeader.DebtLinkNo != 0 && card;
    const QString person = p.isEmpty() ? QString() : p + QStringLiteral(": ");
    if (!s.isEmpty()) {
        // The card wording goes between the person and the entry: a vendor card with entry "P #12"
        // reads "Užreg.skolose & P #12". Without a card the person's name takes the place of the
        // general word for registered.
        if (linked)
            s = person + (aDebtType == drcrCROSS ? QStringLiteral("Užreg.tarp.užsk & ") : QStringLiteral("Užreg.skolose & ")) + s;
        else
            s = p.isEmpty() ? QStringLiteral("UŽREGISTRUOTAS ") + s : person + s;
    } else if (linked) {
        s = person + (aDebtType == drcrCROSS ? QStringLiteral("Užregistr. tarpus. užskaitoje")
                                             : QStringLiteral("Užregistruota skolose"));
    } else {
        s = p;
    }
    // A debt line the settings make without asking, and that is missing: its registration
    // was left undone (the card's form closed, the program ended), which the user must see.
    const uint8_t questions = byteAt(DefaultPurchase, gnrl::PrchQuestionFlagsAt);
    // Money is kept in hundredths of a cent, so an unpaid rest below 100 is less than one cent and
    // calls for no debt line. The absolute value makes an overpayment count as well.
    constexpr int64_t kCent = 100;
    // Both question bits, 4 and 8, have to be set; a prepared or annulled purchase, or books in
    // the separate debt mode, expect no automatic line.
    const bool automatic = (questions & 4) != 0 && (questions & 8) != 0 && aHeader.Status != 'P' &&
                           aHeader.Mode != 'a' && std::llabs(aHeader.Amount - aHeader.AmountPayed) >= kCent &&
                           vx::drCrMode() != gnrl::DrCrSeparately;
    if (!linked && (automatic || debtLinePending(aHeader)))
        s = s.isEmpty() ? QStringLiteral("Neužregistruota skolose") : QStringLiteral("Neužregistruota skolose; ") + s;

    bool products = false;
    // One line with a product code is enough for the state to speak of stock.
    for (const purchase_detail_class_type* item : aLines)
        products = products || !item->Line.ItemProdCode.isEmpty();
    QString t = purchaseStockText(aHeader.Status, aHeader.Mode, products);
    // A purchase without a code has no stock state to show.
    if (aHeader.PrchCode.isEmpty())
        t.clear();
    return s.isEmpty() ? t : t + QStringLiteral("; ") + s;
}

int purchaseStatusIndex(char aStatus)
{
    // Positions run prepared, received, paid, returned, loaded. 'P' and any unknown status give 0.
    switch (aStatus) {
    case 'A': return 2;
    case 'G': return 1;
    case 'K': return 4;
    case 'N': return 3;
    default: return 0;
    }
}

int purchaseKindIndex(char aKind)
{
    // Unlike the status, an unknown kind is not mapped to the first entry but gives -1, which
    // callers must expect.
    switch (aKind) {
    case 'P': return 0;
    case 'K': return 1;
    case 'n': return 2;
    case 'i': return 3;
    default: return -1;
    }
}

}  // namespace vx

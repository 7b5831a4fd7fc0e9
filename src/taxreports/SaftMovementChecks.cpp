/*
 * Compares product cards with purchases and sales invoices in both directions and throws at the
 * first mismatch. From the document side, a product list is set against card lines that readLines
 * sums per document in a cached card; the cache fills on demand and lasts as long as the object.
 * From the card side, CheckCardsAgainstDocuments walks the product file itself, without that
 * cache, and looks up the document behind each receipt or issue line. Those lookups move the
 * positions of the purchase and invoice header files, so a walk along either must be finished
 * first.
 */
#include "taxreports/SaftMovementChecks.h"

#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "stock/Prod_Det.h"
#include "taxreports/SaftCollections.h"
#include "taxreports/SaftDocuments.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"

#include <cmath>

namespace vx::saft {

namespace {

// An absolute margin for quantities already converted to double, where sums can differ in the last
// digits: 5 against 5.0000005 passes, 5 against 5.00001 does not.
constexpr double kUnitsTolerance = 0.000001;

QString movementQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// The three codes go in whole, at their fixed widths, so the parts need no separator and two
// different cards cannot give the same key.
std::string movementCardKey(const code_type& aCtrlAcct, const product_code_type& aProduct, const code_type& aStore)
{
    std::string key(aCtrlAcct.Chars, sizeof aCtrlAcct.Chars);
    key.append(aProduct.Chars, sizeof aProduct.Chars);
    key.append(aStore.Chars, sizeof aStore.Chars);
    return key;
}

QByteArray purchaseDocumentKey(const long_code_type& aCode) { return QByteArray(aCode.Chars, sizeof aCode.Chars); }

// Numbers that differ only in letter case share one key here, whereas purchaseDocumentKey takes
// the raw bytes and holds them apart.
QString saleDocumentKey(const long_code_type& aCode) { return LtUpperCase(aCode.text()); }

// Sums are kept in 64 bits and pass through clampUnits before they are converted at the card's own
// decimals.
double cardUnits(const product_header_record_type& aCard, std::int64_t aUnits)
{
    return Fixed2Float(aCard.Decimal, clampUnits(aUnits));
}

bool withinTolerance(double a, double b) { return std::fabs(a - b) <= kUnitsTolerance; }

QString missingCardText(const prod_class_type& aItem, const QString& aWhere, const QString& aNumber)
{
    return QStringLiteral("Nerasta prekė \"") + Code2String(aItem.ControlAccount) + u':' + Code2String(aItem.Store) +
           u':' + aItem.Product.text() + u'"' + aWhere + movementQuoted(aNumber);
}

// The units text of a message: received, and "-" with the issued ones when there are any.
QString receivedIssuedText(int aDecimal, double aReceived, double aIssued)
{
    QString text = Float2StrDigits(aDecimal, aReceived);
    if (aIssued != 0)
        text += u'-' + Float2StrDigits(aDecimal, aIssued);
    return text;
}

// A card line's document upper-cased, as the documents' number keys hold it.
long_code_type lineDocumentKey(const product_line_record_type& aLine)
{
    long_code_type key{};
    key.setRaw(KblUpperCase(aLine.Doc.Code.raw()));
    return key;
}

// The header is copied out, so later reads of the purchase file cannot change it. aKey must come
// upper-cased, as lineDocumentKey builds it.
std::optional<purchase_header_record_type> purchaseNumbered(SaftRun& aRun, const long_code_type& aKey)
{
    TVexaBtrieve& purchases = aRun.file(dbPCHD);
    if (!findEqual(purchases, keys::PCHD::PrchCode, aKey.Chars, sizeof aKey.Chars))
        return std::nullopt;
    return rec<purchase_header_record_type>(purchases);
}

std::optional<invoice_header_record_type> invoiceNumbered(SaftRun& aRun, const long_code_type& aKey)
{
    TVexaBtrieve& invoices = aRun.file(dbINVC);
    if (!findEqual(invoices, keys::INVC::InvCode, aKey.Chars, sizeof aKey.Chars))
        return std::nullopt;
    return rec<invoice_header_record_type>(invoices);
}

// Compares raw bytes, so codes that differ in letter case are different products.
bool sameMovedProduct(const product_code_type& a, const product_code_type& b) { return a.raw() == b.raw(); }

// 1051 for a card line dated otherwise than its document; aWords name the document's kind.
EVexadorException lineDatedOtherwise(const product_header_record_type& aCard, const product_line_record_type& aLine,
                                     const QString& aWords, const QString& aNumber, std::int32_t aDocumentDate)
{
    return EVexadorException(1051, QStringLiteral(": prekės ") + movementQuoted(aCard.ProdCode.text()) +
                                       QStringLiteral(" judėjime ") + FormatSaftDate(aLine.Date) + aWords + aNumber +
                                       QStringLiteral(" data ") + FormatSaftDate(aDocumentDate));
}

// 1052 for a card line whose document does not carry the card's product.
EVexadorException lineProductMissing(const product_header_record_type& aCard, const product_line_record_type& aLine,
                                     const QString& aWords)
{
    return EVexadorException(1052, QStringLiteral("Prekės ") + movementQuoted(aCard.ProdCode.text()) +
                                       QStringLiteral(" judėjime ") + FormatSaftDate(aLine.Date) + aWords +
                                       movementQuoted(aLine.Doc.Code.text()) + QStringLiteral(" prekės"));
}

// The line of card aCard against the purchase that made it.
void checkLinePurchase(SaftRun& aRun, const product_header_record_type& aCard, const product_line_record_type& aLine,
                       const purchase_header_record_type& aPurchase)
{
    if (aPurchase.Date != aLine.Date)
        throw lineDatedOtherwise(aCard, aLine, QStringLiteral(" nurodytos gavimo sąsk. "), aPurchase.PrchCode.text(),
                                 aPurchase.Date);
    const char status = aPurchase.Status;
    // These are the states purchaseMovesGoods lets through when movements are written. The two
    // tests have to change together, or a purchase is written as a movement while its card lines
    // raise 1122.
    if ((status != 'A' && status != 'G' && status != 'N') || aPurchase.Mode == 'a')
        throw EVexadorException(1122,
                                QStringLiteral("Gautos sąskaitos ") + aPurchase.PrchCode.text() +
                                    QStringLiteral(" būvis"),
                                QStringLiteral("[Gauta,Apmokėta,Grąžinta]"));
    // Adds up the purchase's lines for this very card: account, product and store must all match.
    // Lines of 2 and 3 give 5 and pass; a purchase without the product leaves 0 and raises 1052.
    // The sum is not compared with the card line's units, which is the work of
    // CheckDocumentAgainstCards.
    double units = 0;
    EachSaftPurchaseLine(aRun, aPurchase.PrchCode, [&](const purchase_detail_record_type& l) {
        if (sameCode(l.ItemCtrlAcct, aCard.CtrlAcct) && sameMovedProduct(l.ItemProdCode, aCard.ProdCode) &&
            sameCode(l.ItemStore, aCard.Store))
            units += Fixed2Float(l.Decimal, l.Quantity);
    });
    if (units == 0)
        throw lineProductMissing(aCard, aLine, QStringLiteral(" nurodytoje gavimo sąsk. "));
}

// The same against the sales invoice; one written off ('k') may hold the product in any
// store under any account.
void checkLineInvoice(SaftRun& aRun, const product_header_record_type& aCard, const product_line_record_type& aLine,
                      const invoice_header_record_type& aInvoice)
{
    if (aInvoice.Date != aLine.Date)
        throw lineDatedOtherwise(aCard, aLine, QStringLiteral(" nurodytos išrašytos sąsk. "), aInvoice.InvCode.text(),
                                 aInvoice.Date);
    const char status = aInvoice.Status;
    // 'k' is accepted here though invoiceMovesGoods leaves it out: a written-off invoice is not
    // written as a movement, yet it may stand behind a card line.
    if ((status != 'A' && status != 'G' && status != 'I' && status != 'N' && status != 'k') || aInvoice.Mode == 'n')
        throw EVexadorException(1122,
                                QStringLiteral("Išrašytos sąskaitos ") + aInvoice.InvCode.text() +
                                    QStringLiteral(" būvis"),
                                QStringLiteral("[Išduota,Apmokėta,Nurašyta,Grąžinta]"));
    const bool anyStore = status == 'k';
    double units = 0;
    EachSaftInvoiceLine(aRun, aInvoice.InvCode, [&](const invoice_detail_record_type& l) {
        if (sameMovedProduct(l.Item.ProdCode, aCard.ProdCode) &&
            (anyStore || (sameCode(l.Item.Store, aCard.Store) && sameCode(l.Item.CtrlAcct, aCard.CtrlAcct))))
            units += Fixed2Float(l.Item.Decimal, l.Item.Units);
    });
    if (units == 0)
        throw lineProductMissing(aCard, aLine, QStringLiteral(" nurodytoje išrašytoje sąsk. "));
}

// Lines of any other kind are passed over by the card-side check, while readLines counts every
// line that is no receipt as issued.
bool movesStock(const product_line_record_type& aLine) { return isReceiptLine(aLine) || isIssueLine(aLine); }

}  // namespace

SaftMovementChecks::SaftMovementChecks(SaftRun& aRun) : run_(aRun) {}

SaftMovementChecks::~SaftMovementChecks() = default;

// Searches the cache first and reads the file only for a key not met before. A missing card is
// cached as a null pointer, so further lines naming it cost no new read. The cards are held
// through unique_ptr, so a returned pointer stays valid when the map grows, until this object is
// destroyed.
SaftMovementCard* SaftMovementChecks::movementCard(const code_type& aCtrlAcct, const product_code_type& aProduct,
                                                   const code_type& aStore)
{
    const std::string key = movementCardKey(aCtrlAcct, aProduct, aStore);
    if (const auto known = cards_.find(key); known != cards_.end())
        return known->second.get();
    std::unique_ptr<SaftMovementCard> read;
    if (const std::optional<product_header_record_type> found = FindSaftProductCard(run_, aCtrlAcct, aProduct, aStore)) {
        read = std::make_unique<SaftMovementCard>();
        read->Record = *found;
    }
    return cards_.emplace(key, std::move(read)).first->second.get();
}

const product_header_record_type* SaftMovementChecks::card(const code_type& aCtrlAcct,
                                                           const product_code_type& aProduct, const code_type& aStore)
{
    const SaftMovementCard* c = movementCard(aCtrlAcct, aProduct, aStore);
    return c ? &c->Record : nullptr;
}

bool SaftMovementChecks::expense(SaftMovementCard& aCard)
{
    if (!aCard.Expense)
        aCard.Expense = IsExpenseProductCard(run_, aCard.Record);
    return *aCard.Expense;
}

// Sums the card's lines into two maps at once, because a line is not assigned here to a purchase
// or a sale: the caller picks the map that suits its document. The LinesRead test also protects
// the sums, since a second pass would add the same units again.
void SaftMovementChecks::readLines(SaftMovementCard& aCard)
{
    if (aCard.LinesRead)
        return;
    // No lower date bound: a document's line dated before the period still counts.
    EachSaftCardLine(run_, aCard.Record, [&](const product_line_record_type& aLine) {
        if (aLine.Date > run_.Reported.To)
            return true;
        const bool received = isReceiptLine(aLine);
        // Indexing creates a zeroed entry when a document is first met. The pointers lead into two
        // different maps, so creating the second entry cannot invalidate the first. A receipt of
        // 10 and an issue of 4 on one document end as Received 10 and Issued 4 in both maps.
        for (SaftCardDocumentUnits* units : {&aCard.ByPurchase[purchaseDocumentKey(aLine.Doc.Code)],
                                             &aCard.BySale[saleDocumentKey(aLine.Doc.Code)]})
            (received ? units->Received : units->Issued) += aLine.Units;
        return true;
    });
    aCard.LinesRead = true;
}

// Expense cards are passed over before their lines are read, which spares that read. The list must
// already hold the document's lines summed per card, because the figure it is compared with is a
// sum as well.
void SaftMovementChecks::CheckDocumentAgainstCards(const purchase_header_record_type& aPurchase,
                                                   const TAProdCollection& aList)
{
    const QString number = aPurchase.PrchCode.text();
    const QByteArray key = purchaseDocumentKey(aPurchase.PrchCode);
    for (const prod_class_type* item : aList) {
        SaftMovementCard* c = movementCard(item->ControlAccount, item->Product, item->Store);
        if (!c)
            throw EVexadorException(1052,
                                    missingCardText(*item, QStringLiteral(" nurodyta įsigijimo sąskaitoje "), number));
        if (expense(*c))
            continue;
        readLines(*c);
        // A document the card has no lines for gives zeros here: a listed receipt of 5 then stands
        // against 0 and raises 1160.
        const SaftCardDocumentUnits units = c->ByPurchase.value(key);
        const double received = cardUnits(c->Record, units.Received);
        const double issued = cardUnits(c->Record, units.Issued);
        if (!withinTolerance(item->Received, received) || !withinTolerance(item->Issued, issued))
            throw EVexadorException(1160,
                                    QStringLiteral("Gauta sąskaita ") + movementQuoted(number) +
                                        QStringLiteral(" prekės ") + movementQuoted(item->Product.text()) +
                                        QStringLiteral(" kiekis ") +
                                        receivedIssuedText(item->Decimal, item->Received, item->Issued),
                                    QStringLiteral("kiekiui kortelėje ") +
                                        receivedIssuedText(c->Record.Decimal, received, issued));
    }
}

void SaftMovementChecks::CheckDocumentAgainstCards(const invoice_header_record_type& aInvoice,
                                                   const TAProdCollection& aList)
{
    const QString number = aInvoice.InvCode.text();
    const QString key = saleDocumentKey(aInvoice.InvCode);
    for (const prod_class_type* item : aList) {
        SaftMovementCard* c = movementCard(item->ControlAccount, item->Product, item->Store);
        if (!c)
            throw EVexadorException(1052,
                                    missingCardText(*item, QStringLiteral(" nurodyta išrašytoje sąskaitoje "), number));
        // Kits are skipped before their lines are read. The purchase version above has no such
        // test and compares a kit's card like any other.
        if (expense(*c) || c->Record.Assembly != 'N')
            continue;
        readLines(*c);
        const SaftCardDocumentUnits units = c->BySale.value(key);
        const double received = cardUnits(c->Record, units.Received);
        const double issued = cardUnits(c->Record, units.Issued);
        // The two sides are compared apart, while the message shows their sum, for the list as for
        // the card.
        if (!withinTolerance(item->Received, received) || !withinTolerance(item->Issued, issued))
            throw EVexadorException(1160,
                                    QStringLiteral("Išrašyta sąskaita ") + movementQuoted(number) +
                                        QStringLiteral(" prekės ") + movementQuoted(item->Product.text()) +
                                        QStringLiteral(" kiekis ") +
                                        Float2StrDigits(item->Decimal, item->Received + item->Issued),
                                    QStringLiteral("kiekiui kortelėje ") +
                                        Float2StrDigits(c->Record.Decimal, received + issued));
    }
}

// Each card advances the progress bar, even when its lines are not looked at. NextRecord goes on
// from the product file's current position, so nothing called inside the loop may move it.
void SaftMovementChecks::CheckCardsAgainstDocuments()
{
    TVexaBtrieve& cards = run_.file(dbPDHD);
    const bool lookAtLines = !run_.IgnoreMovements[0];
    run_.Hooks.startProgress(cards.RecordCount(), QStringLiteral("Sandėlis->"));
    for (bool ok = firstByKey(cards, keys::PDHD::CtrlAcctProdCodeStore); ok; ok = cards.NextRecord()) {
        const product_header_record_type card = rec<product_header_record_type>(cards);
        run_.step();
        run_.Hooks.showStatus(card.ProdCode.text());
        // The last purchase and sale dates have no upper limit: a card last sold after the period
        // still qualifies, and the date tests on its lines settle what is checked. A card with no
        // units on hand and no movement since the period's start is skipped.
        const bool stocked = card.OnHandUnits >= 1 || card.LstPrchDate >= run_.Reported.From ||
                             card.LstSaleDate >= run_.Reported.From;
        if (card.Assembly != 'N' || !stocked || IsExpenseProductCard(run_, card) || !lookAtLines)
            continue;
        EachSaftCardLine(run_, card, [&](const product_line_record_type& aLine) {
            if (aLine.Date > run_.Reported.To)
                return false;
            if (aLine.Date < run_.Reported.From || !movesStock(aLine))
                return true;
            const long_code_type key = lineDocumentKey(aLine);
            // At most one of the two is filled, because the second file is searched only when the
            // first has no such number. With a purchase and an invoice both numbered A1, a receipt
            // is checked against the purchase alone and an issue against the invoice alone, even
            // if the other document would fit.
            std::optional<purchase_header_record_type> purchase;
            std::optional<invoice_header_record_type> invoice;
            if (isReceiptLine(aLine)) {
                purchase = purchaseNumbered(run_, key);
                if (!purchase)
                    invoice = invoiceNumbered(run_, key);
            } else {
                invoice = invoiceNumbered(run_, key);
                if (!invoice)
                    purchase = purchaseNumbered(run_, key);
            }
            if (purchase)
                checkLinePurchase(run_, card, aLine, *purchase);
            else if (invoice)
                checkLineInvoice(run_, card, aLine, *invoice);
            else
                throw EVexadorException(1052, QStringLiteral("Dokumento ") + movementQuoted(aLine.Doc.Code.text()) +
                                                  QStringLiteral(" nurodytos prekės ") +
                                                  movementQuoted(card.ProdCode.text()) +
                                                  QStringLiteral(" judėjime ") + FormatSaftDate(aLine.Date));
            return true;
        });
    }
    run_.Hooks.stopProgress();
    run_.Hooks.showStatus(QString());
}

}  // namespace vx::saft

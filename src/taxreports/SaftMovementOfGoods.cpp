/*
 * Writes the period's movements of goods into the audit file in two passes over purchases and
 * sales invoices. The first counts lines and quantities, since the section's totals stand ahead of
 * its lines, and compares documents with the product cards unless an option waives it. The second
 * writes the documents, a purchase and an invoice by turns. Both passes build a MovementDocument
 * and apply the same tests to it, which keeps the totals in line with what is written. One
 * SaftMovementChecks object serves throughout, so cards already read are reused. Cards are checked
 * against documents last.
 */
#include "taxreports/SaftMovementOfGoods.h"

#include "data/Acct_Dat.h"
#include "data/Data_Utl.h"
#include "data/FixedPoint.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/LedgerRun.h"
#include "ledger/RepBal.h"
#include "taxreports/SaftCollections.h"
#include "taxreports/SaftDescriptionSearch.h"
#include "taxreports/SaftInvoiceParts.h"
#include "taxreports/SaftLedgerAccounts.h"
#include "taxreports/SaftMovementChecks.h"
#include "taxreports/SaftPeriodScans.h"
#include "taxreports/SaftProducts.h"
#include "taxreports/SaftRun.h"
#include "taxreports/SaftValues.h"
#include "taxreports/SaftXml.h"

#include <cstring>
#include <memory>
#include <vector>

namespace vx::saft {

namespace {

QString goodsQuoted(const QString& aText) { return u'"' + aText + u'"'; }

// A product line of either document: a product and a quantity of 1 or more.
struct MovementLine {
    code_type CtrlAcct{};
    product_code_type Product{};
    code_type Store{};
    QString Measure;
    std::uint8_t Decimal = 0;
    std::int32_t Units = 0;
    double UnitCost = 0;  // cents

    double quantity() const { return Fixed2Float(Decimal, Units); }
};

// A purchase or a sales invoice as a movement.
struct MovementDocument {
    // Exactly one of the two pointers is set, and writeMovement tells the kinds apart by it. They
    // refer to the caller's header, which must stay unchanged while the document is in use.
    const purchase_header_record_type* Purchase = nullptr;
    const invoice_header_record_type* Invoice = nullptr;
    long_code_type Code{};
    std::int32_t Date = 0;
    bool Received = false;  // the side of all its lines
    std::vector<MovementLine> Lines;
};

bool purchaseMovesGoods(const purchase_header_record_type& aPurchase)
{
    const char s = aPurchase.Status;
    return (s == 'A' || s == 'G' || s == 'N') && aPurchase.Mode != 'a';
}

// The states checkLineInvoice accepts, without 'k'. A state added here must be accepted there too,
// or the card lines of such an invoice raise 1122.
bool invoiceMovesGoods(const invoice_header_record_type& aInvoice)
{
    const char s = aInvoice.Status;
    return (s == 'A' || s == 'G' || s == 'I' || s == 'N') && aInvoice.Mode != 'n';
}

MovementDocument purchaseMovement(SaftRun& aRun, const purchase_header_record_type& aPurchase)
{
    MovementDocument d;
    d.Purchase = &aPurchase;
    d.Code = aPurchase.PrchCode;
    d.Date = aPurchase.Date;
    // Status 'N' is a return, so all lines of the purchase count as issued. In invoiceMovement the
    // goods normally go out, and only status 'G' counts as received.
    d.Received = aPurchase.Status != 'N';
    EachSaftPurchaseLine(aRun, aPurchase.PrchCode, [&](const purchase_detail_record_type& l) {
        // The quantity is tested as the stored integer, before Decimal is applied. Lines with no
        // product or with a zero or negative quantity drop out here, so neither pass sees them.
        if (!l.ItemProdCode.isEmpty() && l.Quantity >= 1)
            d.Lines.push_back(
                {l.ItemCtrlAcct, l.ItemProdCode, l.ItemStore, l.ItemMeasure.text(), l.Decimal, l.Quantity, l.UnitCost});
    });
    return d;
}

MovementDocument invoiceMovement(SaftRun& aRun, const invoice_header_record_type& aInvoice)
{
    MovementDocument d;
    d.Invoice = &aInvoice;
    d.Code = aInvoice.InvCode;
    d.Date = aInvoice.Date;
    d.Received = aInvoice.Status == 'G';
    EachSaftInvoiceLine(aRun, aInvoice.InvCode, [&](const invoice_detail_record_type& l) {
        if (!l.Item.ProdCode.isEmpty() && l.Item.Units >= 1)
            d.Lines.push_back({l.Item.CtrlAcct, l.Item.ProdCode, l.Item.Store, l.Item.Measure.text(), l.Item.Decimal,
                               l.Item.Units, l.Prch.UnitCost});
    });
    return d;
}

// A line of a kit card is no movement of its own.
bool kitLine(SaftMovementChecks& aChecks, const MovementLine& aLine)
{
    // A line whose card does not exist is not taken for a kit. It counts as an ordinary line, and
    // CheckDocumentAgainstCards raises 1052 for it unless that check is waived.
    const product_header_record_type* card = aChecks.card(aLine.CtrlAcct, aLine.Product, aLine.Store);
    return card && card->Assembly != 'N';
}

// Finds the list entry for the line's card or adds one at the place Search reports. Decimal is
// taken from the first line of that card; the sums are doubles, and the checks use the entry's
// Decimal only to format their messages.
prod_class_type& documentProduct(TAProdCollection& aList, const MovementLine& aLine)
{
    prod_class_type key;
    key.ControlAccount = aLine.CtrlAcct;
    key.Product = aLine.Product;
    key.Store = aLine.Store;
    std::int32_t at = 0;
    if (!aList.Search(&key, at)) {
        key.Decimal = aLine.Decimal;
        aList.AtInsert(at, std::make_unique<prod_class_type>(key));
    }
    return *aList.At(at);
}

struct MovementTotals {
    int Lines = 0;
    double Received = 0;
    double Issued = 0;
};

// The document's lines into the totals (kits left out) and into its product list.
void countMovement(SaftRun& aRun, SaftMovementChecks& aChecks, const MovementDocument& aDocument,
                   MovementTotals& aTotals)
{
    // The list holds one document at a time, so the comparison with the cards has to come before
    // the next document is counted.
    aRun.Products.FreeAll();
    for (const MovementLine& line : aDocument.Lines) {
        const double units = line.quantity();
        // Two issued lines of one product, 2 and 3, add 2 to Lines and 5 to Issued, and give a
        // single list entry with Issued 5. For a kit only the list entry is made.
        if (!kitLine(aChecks, line)) {
            ++aTotals.Lines;
            (aDocument.Received ? aTotals.Received : aTotals.Issued) += units;
        }
        prod_class_type& item = documentProduct(aRun.Products, line);
        (aDocument.Received ? item.Received : item.Issued) += units;
    }
}

struct MovementKind {
    QString Type;
    QString Document;
    QString Indicator;
};

MovementKind purchaseKind(const purchase_header_record_type& aPurchase)
{
    MovementKind k;
    const bool returned = aPurchase.Status == 'N';
    k.Type = returned ? QStringLiteral("PRG") : QStringLiteral("PIR");
    // Has to agree with the side set in purchaseMovement: status 'N' is issued and gives K, the
    // others are received and give D.
    k.Indicator = returned ? QStringLiteral("K") : QStringLiteral("D");
    switch (aPurchase.InvType) {
    case 'K': k.Document = QStringLiteral("Kvitas"); break;
    case 'P': k.Document = QStringLiteral("PVM SF"); break;
    case 'i': k.Document = QStringLiteral("Debetinė PVM SF"); break;
    default: k.Document = QStringLiteral("Gauta sąskaita"); break;
    }
    return k;
}

MovementKind invoiceKind(const invoice_header_record_type& aInvoice)
{
    MovementKind k;
    // Status 'N' decides the type and 'G' the indicator, so a 'G' invoice goes out as PARD with D,
    // in step with the received side set in invoiceMovement.
    k.Type = aInvoice.Status == 'N' ? QStringLiteral("N") : QStringLiteral("PARD");
    k.Indicator = aInvoice.Status == 'G' ? QStringLiteral("D") : QStringLiteral("K");
    // Tested before the invoice type, so equal payee and customer codes win over 'P' and 'V'. The
    // whole field is compared, bytes after the text included.
    if (std::memcmp(aInvoice.Payee.Code.Chars, aInvoice.Customer.Code.Chars, sizeof aInvoice.Payee.Code.Chars) == 0)
        k.Document = QStringLiteral("Nurašymas");
    else if (aInvoice.InvType == 'P')
        k.Document = QStringLiteral("PVM SF");
    else if (aInvoice.InvType == 'V')
        k.Document = QStringLiteral("Važtaraštis");
    else
        k.Document = QStringLiteral("Išrašyta sąskaita");
    return k;
}

// The line's control account, listed: a detail account of the chart.
const account_balance_class_type& movementAccount(SaftRun& aRun, const MovementLine& aLine)
{
    const QString head = QStringLiteral("Atsargos ") + goodsQuoted(aLine.Product.text());
    const QString account = Code2String(aLine.CtrlAcct);
    if (account.trimmed().isEmpty())
        throw EVexadorException(1087, head + QStringLiteral(" kontrolinė sąskaita"));
    // A listed account is returned without reading the file or testing its type. The steps below
    // serve an account not yet listed, which must exist and be of type 'D' before it is added.
    if (account_balance_class_type* listed = FindSaftAccount(aRun, aLine.CtrlAcct))
        return *listed;
    TVexaBtrieve& accounts = aRun.file(dbACCT);
    if (!repbal::findAccount(accounts, aLine.CtrlAcct))
        throw EVexadorException(1052, head + QStringLiteral(" kontrolinė sąskaitos ") + goodsQuoted(account));
    const account_record_type found = rec<account_record_type>(accounts);
    if (found.AccType != 'D')
        throw EVexadorException(1093, head + QStringLiteral(" kontrolinė sąskaita"), QStringLiteral("Detalinė"));
    return AddSaftAccount(aRun, found);
}

// Writes the document when it has a line that is no kit's; aLineNo runs on across documents.
void writeMovement(SaftRun& aRun, SaftXml& aXml, SaftMovementChecks& aChecks, const MovementDocument& aDocument,
                   int& aLineNo)
{
    // Kits are sorted out before anything is written, so a document made up of kits alone leaves
    // no empty StockMovement and its transaction is not looked up. The pointers refer into
    // aDocument.Lines, which does not change meanwhile.
    std::vector<const MovementLine*> written;
    for (const MovementLine& line : aDocument.Lines)
        if (!kitLine(aChecks, line))
            written.push_back(&line);
    if (written.empty())
        return;
    const bool purchase = aDocument.Purchase != nullptr;
    const QString number = aDocument.Code.text();
    const SaftInvoiceTransaction found = purchase ? FindSaftPurchaseTransaction(aRun, *aDocument.Purchase)
                                                  : FindSaftInvoiceTransaction(aRun, *aDocument.Invoice);
    // Determined once per document, then repeated on each of its lines and again after them.
    const QString entry = QString::number(SaftTransactionInPeriod(aRun, found, purchase, aDocument.Date, number));
    const MovementKind kind = purchase ? purchaseKind(*aDocument.Purchase) : invoiceKind(*aDocument.Invoice);
    // For a sales invoice the record's Payee is written as the customer and its Customer as the
    // supplier; a purchase gives SoldTo and From.
    const QString customer = Code2String(purchase ? aDocument.Purchase->SoldTo.Code : aDocument.Invoice->Payee.Code);
    const QString supplier = Code2String(purchase ? aDocument.Purchase->From.Code : aDocument.Invoice->Customer.Code);

    aXml.start(QStringLiteral("StockMovement"));
    aXml.text(QStringLiteral("MovementReference"), number);
    aXml.text(QStringLiteral("MovementDate"), FormatSaftDate(aDocument.Date));
    aXml.text(QStringLiteral("MovementType"), kind.Type);
    aXml.start(QStringLiteral("DocumentReference"));
    aXml.text(QStringLiteral("DocumentType"), kind.Document);
    aXml.text(QStringLiteral("DocumentNumber"), number);
    aXml.close();
    aXml.start(QStringLiteral("Lines"));
    for (const MovementLine* line : written) {
        aRun.step();
        // Two lines in the first document take 1 and 2, and the next document starts at 3. Kits
        // use up no number, just as they are left out of NumberOfMovementLines.
        ++aLineNo;
        const account_balance_class_type& account = movementAccount(aRun, *line);
        const double quantity = line->quantity();
        aXml.start(QStringLiteral("Line"));
        aXml.text(QStringLiteral("LineNumber"), QString::number(aLineNo));
        aXml.text(QStringLiteral("AccountID"), Code2String(account.Code));
        aXml.text(QStringLiteral("TransactionID"), entry);
        aXml.text(QStringLiteral("CustomerID"), customer);
        aXml.text(QStringLiteral("SupplierID"), supplier);
        aXml.text(QStringLiteral("ProductCode"), SaftProductCode(line->CtrlAcct, line->Product, line->Store));
        aXml.text(QStringLiteral("Quantity"), FormatSaftQuantity(quantity));
        aXml.text(QStringLiteral("UnitOfMeasure"), SaftUnitOfMeasure(line->Measure));
        aXml.text(QStringLiteral("UOMToUOMPhysicalStockConversionFactor"), QStringLiteral("1"));
        // UnitCost is in cents, so 2.5 units at 400 give 1000 cents.
        aXml.text(QStringLiteral("BookValue"), FormatSaftCents(quantity * line->UnitCost));
        aXml.text(QStringLiteral("MovementSubType"), kind.Type);
        aXml.text(QStringLiteral("DebitCreditIndicator"), kind.Indicator);
        aXml.close();
    }
    aXml.close();
    aXml.text(QStringLiteral("GLTransactionID"), entry);
    aXml.close();
}

// The documents of one file along its date key over the reported period, one at a time.
template <class R>
class PeriodDocuments {
public:
    PeriodDocuments(SaftRun& aRun, db_type aDb, TKeyNumber aKey) : file_(aRun.file(aDb)), to_(aRun.Reported.To)
    {
        R from{};
        // Only the date is filled in before the key is built, and the seek lands on the first
        // document at or after that key.
        from.Date = aRun.Reported.From;
        TKeyBuff key{};
        Record2Key(aDb, &from, aKey, key);
        take(findGreaterOrEqual(file_, aKey, key, std::size_t(KeyLength(aDb, aKey))));
    }
    bool has() const { return has_; }
    const R& current() const { return current_; }
    // Overwrites the record current() refers to, so a document built on it must be finished with
    // first.
    void next() { take(file_.NextRecord()); }

private:
    void take(bool aRead)
    {
        has_ = aRead;
        if (has_) {
            current_ = rec<R>(file_);
            // The walk follows the date key, so the first document past the period's end finishes
            // it just as the end of the file does.
            has_ = current_.Date <= to_;
        }
    }

    TVexaBtrieve& file_;
    std::int32_t to_;
    R current_{};
    bool has_ = false;
};

}  // namespace

void WriteSaftMovementOfGoods(SaftRun& aRun, SaftXml& aXml)
{
    SaftMovementChecks checks(aRun);
    MovementTotals totals;
    ScanSaftPeriodPurchases(aRun, QStringLiteral("Gautos sąskaitos->"), [&](const purchase_header_record_type& p) {
        if (!purchaseMovesGoods(p))
            return;
        countMovement(aRun, checks, purchaseMovement(aRun, p), totals);
        // A waived check still leaves the document counted, so the totals do not depend on the
        // options.
        if (!aRun.IgnoreMovements[1])
            checks.CheckDocumentAgainstCards(p, aRun.Products);
    });
    ScanSaftPeriodInvoices(aRun, QStringLiteral("Išrašytos sąskaitos->"), [&](const invoice_header_record_type& i) {
        if (!invoiceMovesGoods(i))
            return;
        countMovement(aRun, checks, invoiceMovement(aRun, i), totals);
        if (!aRun.IgnoreMovements[2])
            checks.CheckDocumentAgainstCards(i, aRun.Products);
    });
    aRun.Products.FreeAll();
    aRun.Hooks.stopProgress();
    aRun.Hooks.showStatus(QString());

    // With no line to write, the whole section is left out; the card check at the end does not
    // depend on this.
    if (totals.Lines >= 1) {
        aXml.start(QStringLiteral("MovementOfGoods"));
        aXml.text(QStringLiteral("NumberOfMovementLines"), QString::number(totals.Lines));
        aXml.text(QStringLiteral("TotalQuantityReceived"), FormatSaftQuantity(totals.Received));
        aXml.text(QStringLiteral("TotalQuantityIssued"), FormatSaftQuantity(totals.Issued));
        aRun.Hooks.startProgress(totals.Lines, QStringLiteral("Prekės->"));
        // Handling a document reads neither header file, so each keeps its place in turn.
        PeriodDocuments<purchase_header_record_type> purchases(aRun, dbPCHD, keys::PCHD::Date);
        PeriodDocuments<invoice_header_record_type> invoices(aRun, dbINVC, keys::INVC::Date);
        int lineNo = 0;
        // Turns alternate while both files have documents, and once one runs out the other carries
        // on alone. Purchases P1, P2, P3 and invoice I1 come out as P1, I1, P2, P3. A document
        // that moves no goods still uses up its turn.
        for (bool purchaseTurn = true; purchases.has() || invoices.has(); purchaseTurn = !purchaseTurn) {
            aRun.Hooks.checkStop();
            if ((purchaseTurn && purchases.has()) || !invoices.has()) {
                const purchase_header_record_type& p = purchases.current();
                if (purchaseMovesGoods(p))
                    writeMovement(aRun, aXml, checks, purchaseMovement(aRun, p), lineNo);
                purchases.next();
            } else {
                const invoice_header_record_type& i = invoices.current();
                if (invoiceMovesGoods(i))
                    writeMovement(aRun, aXml, checks, invoiceMovement(aRun, i), lineNo);
                invoices.next();
            }
        }
        aXml.close();
        aRun.Hooks.stopProgress();
        aRun.Hooks.showStatus(QString());
    }
    // Has to follow both walks, because looking up documents by number moves the purchase and
    // invoice files whose positions the loop above relies on. A mismatch found here throws after
    // the section has been written.
    if (aRun.file(dbPDHD).RecordCount() > 0)
        checks.CheckCardsAgainstDocuments();
}

}  // namespace vx::saft

/*
 * Copies documents one at a time between a company's files and a transfer set. TransferSelect
 * walks the sending side's headers, and for each one the header goes in first, then forEachLine
 * brings its lines in order, and each line may bring along a product card the receiving side
 * lacks. Documents are tied to their lines by the raw bytes of the number, not by a record number.
 * The run reads one side and writes the other, so an insert does not disturb the walk that feeds
 * it. Both directions test for a stop between headers and commit once at the end.
 */
#include "maintenance/DocumentTransferRun.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/ReadSnapshot.h"
#include "maintenance/InvoiceToPurchase.h"
#include "stock/CardLines.h"

#include <QByteArray>

#include <cstring>

namespace vx {
namespace transfer_run {

// Goes into Mode of a header imported as its own kind. A header converted from an invoice does not
// pass through setNoStockAction and keeps the Mode purchaseFromInvoice gives it.
constexpr char kNoStockAction = 'P';
const QString kProgressTitle = QStringLiteral("minutėlę...");

// Both line layouts start with No and the 21-byte document number.
constexpr std::size_t kLineNumberAt = offsetof(purchase_detail_record_type, PrchCode);
// One offset serves both kinds in forEachLine; a layout change that moved the number in just one
// of them would make it compare the wrong bytes.
static_assert(offsetof(invoice_detail_record_type, InvCode) == kLineNumberAt);
constexpr std::size_t kNumberSize = sizeof(long_code_type);

// The kind asked for is that of the file being read, which in a sales set imported as purchases
// differs by side: the set's lines go by the sales key, the company's headers by the purchase
// number key.
TKeyNumber lineKey(TransferKind aKind)
{
    return aKind == TransferKind::Purchase ? keys::PCLN::PrchCodeLineNo : keys::INLN::InvCodeLineNo;
}
TKeyNumber numberKey(TransferKind aKind)
{
    return aKind == TransferKind::Purchase ? keys::PCHD::PrchCode : keys::INVC::InvCode;
}

// The links to the sending (or any other) company's journal, debts and accountable persons.
void clearLinks(TransferKind aKind, void* aHeader)
{
    if (aKind == TransferKind::Purchase) {
        auto* h = static_cast<purchase_header_record_type*>(aHeader);
        h->TransNo = 0;
        h->DebtLinkNo = 0;
        h->oaLinkNo = 0;
    } else {
        auto* h = static_cast<invoice_header_record_type*>(aHeader);
        h->TransNo = 0;
        h->LinkedCredit = {};
    }
}

void setNoStockAction(TransferKind aKind, void* aHeader)
{
    if (aKind == TransferKind::Purchase)
        static_cast<purchase_header_record_type*>(aHeader)->Mode = kNoStockAction;
    else
        static_cast<invoice_header_record_type*>(aHeader)->Mode = kNoStockAction;
}

// Takes the first 21 bytes as they are, so a header must start with its number. Bytes after a
// terminating zero count as well, since the copy serves for exact comparisons and key lookups. It
// is a deep copy and outlives the file's record buffer.
QByteArray numberOf(const void* aHeader) { return QByteArray(static_cast<const char*>(aHeader), kNumberSize); }

int32_t dateOf(TransferKind aKind, const void* aHeader)
{
    return aKind == TransferKind::Purchase ? static_cast<const purchase_header_record_type*>(aHeader)->Date
                                           : static_cast<const invoice_header_record_type*>(aHeader)->Date;
}

// For display only: cuts at the first zero byte, or takes all 21 when the number fills its field.
QString shownNumber(const QByteArray& aNumber) { return Kbl2String(aNumber.left(aNumber.indexOf('\0') < 0 ? aNumber.size() : aNumber.indexOf('\0'))); }

// The lines of a document in line order: every line whose 21-byte number is the header's.
template <class F>
void forEachLine(TxBtrieve& aLines, TransferKind aKind, const QByteArray& aNumber, F aDo)
{
    // A record that is zero but for the number gives a key with line number 0, so the search lands
    // on the number's first line. If the document has no lines it lands on another number or on
    // nothing, and aDo is not called.
    QByteArray probe(DbRecordLength[transferDb(aKind, tpLine)], '\0');
    std::memcpy(probe.data() + kLineNumberAt, aNumber.constData(), kNumberSize);
    TKeyBuff key{};
    Record2Key(transferDb(aKind, tpLine), probe.constData(), lineKey(aKind), key);
    aLines.SetKeyNumber(lineKey(aKind));
    std::memcpy(aLines.Key(), key, sizeof key);
    for (bool found = aLines.FindGreaterOrEqualRecord(); found; found = aLines.NextRecord()) {
        const char* line = static_cast<const char*>(aLines.Data());
        if (std::memcmp(line + kLineNumberAt, aNumber.constData(), kNumberSize) != 0)
            break;
        // aDo gets its own copy, which it may change without touching the buffer the walk reads
        // from.
        QByteArray copy(line, aLines.RecSize());
        aDo(copy);
    }
}

// What findCard needs to look a card up, taken from a line of either kind so that callers need not
// know the layout.
struct CardKey {
    code_type CtrlAcct;
    product_code_type ProdCode;
    code_type Store;
};

CardKey cardKeyOf(TransferKind aKind, const void* aLine)
{
    if (aKind == TransferKind::Purchase) {
        const auto* l = static_cast<const purchase_detail_record_type*>(aLine);
        return {l->ItemCtrlAcct, l->ItemProdCode, l->ItemStore};
    }
    const auto* l = static_cast<const invoice_detail_record_type*>(aLine);
    return {l->Item.CtrlAcct, l->Item.ProdCode, l->Item.Store};
}

// Overwrites the file's record buffer, so anything still needed from that file must have been
// copied out before. The size is not checked here: the record must have the layout of the file it
// goes into.
void insert(TxBtrieve& aFile, const QByteArray& aRecord)
{
    std::memcpy(aFile.Data(), aRecord.constData(), std::size_t(aRecord.size()));
    aFile.InsertRecord();
}

// The first four bytes are No, which counts within the sending file and must not be carried into
// the receiving one.
void clearLineNo(QByteArray& aLine) { std::memset(aLine.data(), 0, sizeof(int32_t)); }

[[noreturn]] void raiseRepeated(bool aPurchase, const QByteArray& aNumber, int32_t aDate)
{
    const QString what = (aPurchase ? QStringLiteral("Įsigijimo sąskaita") : QStringLiteral("Sąskaita")) +
                         QStringLiteral(" \"") + shownNumber(aNumber) + QStringLiteral("\" (") + IntDate2Str4(aDate) +
                         QStringLiteral(")");
    throw EVexadorException(1094, what, QString());
}

// Looks for the exact 21 bytes. On success the found header is left in the file's buffer, which
// commitImport then compares.
bool companyHolds(TxBtrieve& aHeaders, TKeyNumber aKey, const QByteArray& aNumber)
{
    aHeaders.SetKeyNumber(aKey);
    std::memset(aHeaders.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(aHeaders.Key(), aNumber.constData(), kNumberSize);
    return aHeaders.FindEqualRecord();
}

// A server company and the set's store on this machine commit one after the other, the server
// first: a failure of the set's commit, which holds no writes, comes when the import already
// stands. The company's own commit is whole or nothing, so the last header written tells.
void commitImport(RunTransaction& aTransaction, TxBtrieve& aHeaders, TKeyNumber aKey, const QByteArray& aLastHeader)
{
    try {
        aTransaction.Commit();
    } catch (const Error&) {
        // The order of the tests matters: companyHolds must have found the header before Data() is
        // compared. With no header written there is nothing to prove the commit by, so the error
        // goes on. It also goes on if the number is missing or its record differs in a single
        // byte; only an identical stored header lets the import count as done.
        if (aLastHeader.isEmpty() || !companyHolds(aHeaders, aKey, numberOf(aLastHeader.constData())) ||
            QByteArray(static_cast<const char*>(aHeaders.Data()), aLastHeader.size()) != aLastHeader)
            throw;
    }
}

}  // namespace transfer_run

namespace trr = transfer_run;

TransferRunCount exportDocuments(TransferKind aKind, const TransferCompanyFiles& aCompany, const QString& aFolder,
                                 const QString& aPrefix, bool aOverwrite, const TransferSelection& aSelection,
                                 const RunHooks& aHooks)
{
    // Each document is read and written once: the stores' caches need not grow with the set.
    const OnePass pass;
    TransferRunCount count;
    DocumentTransferFiles set(aKind);
    // One step per header the date scan reads, then the stop test.
    const auto progress = [&aHooks] {
        aHooks.step();
        return !(aHooks.stopRequested && aHooks.stopRequested());
    };
    try {
        TKeyBuff from{}, to{};
        std::memcpy(from, &aSelection.DateFrom, sizeof aSelection.DateFrom);
        std::memcpy(to, &aSelection.DateTo, sizeof aSelection.DateTo);
        aHooks.startProgress(RecordsInKeyRange(aCompany.Headers, transferDateKey(aKind), from, to), trr::kProgressTitle);
        // The store is held before the transaction begins and the tables are opened after it, so
        // that what an overwrite clears falls under the same commit as the new records.
        set.holdStore(aFolder, aPrefix);
        {
            const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aCompany.Headers);
            set.openForWrite(aFolder, aPrefix, aOverwrite);
            TxBtrieve& setCards = set.file(tpCard);
            TransferSelect select(aCompany.Headers, aKind, aSelection);
            while (select.next(progress)) {
                // The links are cleared in this copy; the company's own header stays as it was.
                QByteArray header(static_cast<const char*>(aCompany.Headers.Data()), aCompany.Headers.RecSize());
                aHooks.showStatus(QStringLiteral("Įrašom ") + trr::shownNumber(trr::numberOf(header.constData())));
                trr::clearLinks(aKind, header.data());
                trr::insert(set.file(tpHeader), header);
                ++count.Written;
                trr::forEachLine(aCompany.Lines, aKind, trr::numberOf(header.constData()), [&](QByteArray& aLine) {
                    trr::clearLineNo(aLine);
                    trr::insert(set.file(tpLine), aLine);
                    ++count.Written;
                    const trr::CardKey k = trr::cardKeyOf(aKind, aLine.constData());
                    // The set is asked first, so a card goes in once however many lines name it,
                    // and an append keeps the card already there. A document with two lines of one
                    // new item counts 4: a header, two lines, one card. If the company has no such
                    // card either, the line goes without one. The second search also puts the card
                    // into the buffer copied next.
                    if (!findCard(setCards, k.CtrlAcct, k.ProdCode, k.Store) &&
                        findCard(aCompany.Cards, k.CtrlAcct, k.ProdCode, k.Store)) {
                        trr::insert(setCards, QByteArray(static_cast<const char*>(aCompany.Cards.Data()),
                                                         aCompany.Cards.RecSize()));
                        ++count.Written;
                    }
                });
            }
            // A stop ends select.next before another header is taken, never in the middle of a
            // document's lines, so the commit below is made after a stop too.
            count.Stopped = select.stopped();
            transaction->Commit();
        }
    } catch (...) {
        aHooks.showStatus(QString());
        aHooks.stopProgress();
        // The throw has already left the inner block, so the transaction is gone, uncommitted,
        // before the table is dropped.
        set.dropMadeTable();
        throw;
    }
    set.close();
    aHooks.showStatus(QString());
    aHooks.stopProgress();
    return count;
}

TransferRunCount importDocuments(DocumentTransferFiles& aSet, bool aAsPurchases, const TransferCompanyFiles& aCompany,
                                 const TransferSelection& aSelection, const RunHooks& aHooks)
{
    const TransferKind kind = aSet.kind();
    // Three kinds are in play. For a sales set with aAsPurchases, kind stays Sales and rules how
    // the set is read, while companyKind is Purchase and rules the company's keys and the wording
    // of errors.
    const bool intoPurchases = kind == TransferKind::Purchase || aAsPurchases;
    const TransferKind companyKind = intoPurchases ? TransferKind::Purchase : TransferKind::Sales;
    // Each document is read and written once: the stores' caches need not grow with the set.
    const OnePass pass;
    TransferRunCount count;
    // One step per header the date scan reads, then the stop test.
    const auto progress = [&aHooks] {
        aHooks.step();
        return !(aHooks.stopRequested && aHooks.stopRequested());
    };
    // Outside input: refused whole before anything is written.
    checkTransferSet(aSet, aSelection);
    TxBtrieve& setHeaders = aSet.file(tpHeader);
    TxBtrieve& setLines = aSet.file(tpLine);
    TxBtrieve& setCards = aSet.file(tpCard);
    try {
        aHooks.startProgress(setHeaders.RecordCount(), trr::kProgressTitle);
        const std::unique_ptr<RunTransaction> transaction = aHooks.begin(aCompany.Headers);
        TransferSelect select(setHeaders, kind, aSelection);
        QByteArray lastHeader;  // as written into the company
        while (select.next(progress)) {
            QByteArray header(static_cast<const char*>(setHeaders.Data()), setHeaders.RecSize());
            const QByteArray number = trr::numberOf(header.constData());
            aHooks.showStatus(QStringLiteral("Įrašom ") + trr::shownNumber(number));
            // Asked before this header is written; the throw leaves the transaction uncommitted,
            // so documents imported earlier in the run go as well. The date shown is the set's,
            // read in the set's layout.
            if (trr::companyHolds(aCompany.Headers, trr::numberKey(companyKind), number))
                trr::raiseRepeated(intoPurchases, number, trr::dateOf(kind, header.constData()));
            // This branch reads the set's records as invoices, so aAsPurchases may be given with a
            // sales set only.
            if (aAsPurchases) {
                invoice_header_record_type invoice;
                std::memcpy(&invoice, header.constData(), sizeof invoice);
                const purchase_header_record_type purchase = purchaseFromInvoice(invoice);
                // Kept in the converted form, because commitImport looks for it among the
                // company's purchases.
                lastHeader = QByteArray(reinterpret_cast<const char*>(&purchase), sizeof purchase);
                trr::insert(aCompany.Headers, lastHeader);
                ++count.Written;
                trr::forEachLine(setLines, kind, number, [&](QByteArray& aLine) {
                    invoice_detail_record_type line;
                    std::memcpy(&line, aLine.constData(), sizeof line);
                    const purchase_detail_record_type converted = purchaseLineFromInvoice(invoice, line);
                    trr::insert(aCompany.Lines,
                                QByteArray(reinterpret_cast<const char*>(&converted), sizeof converted));
                    ++count.Written;
                    if (provideInvoiceCard(invoice, line, converted, aCompany.Cards, setCards))
                        ++count.Written;
                });
            } else {
                trr::clearLinks(kind, header.data());
                trr::setNoStockAction(kind, header.data());
                trr::insert(aCompany.Headers, header);
                lastHeader = header;
                ++count.Written;
                trr::forEachLine(setLines, kind, number, [&](QByteArray& aLine) {
                    trr::clearLineNo(aLine);
                    trr::insert(aCompany.Lines, aLine);
                    ++count.Written;
                    if (kind != TransferKind::Purchase)
                        return;  // a sales import takes no cards
                    const trr::CardKey k = trr::cardKeyOf(kind, aLine.constData());
                    // The company's own card wins and is left alone. The set is searched last
                    // because insertCardWithoutStock is given the two files and no key: it depends
                    // on setCards standing at the card just found.
                    if (findCard(aCompany.Cards, k.CtrlAcct, k.ProdCode, k.Store) ||
                        !findCard(setCards, k.CtrlAcct, k.ProdCode, k.Store))
                        return;
                    insertCardWithoutStock(setCards, aCompany.Cards);
                    ++count.Written;
                });
            }
        }
        count.Stopped = select.stopped();
        trr::commitImport(*transaction, aCompany.Headers, trr::numberKey(companyKind), lastHeader);
    } catch (...) {
        aHooks.showStatus(QString());
        aHooks.stopProgress();
        throw;
    }
    aHooks.showStatus(QString());
    aHooks.stopProgress();
    return count;
}

}  // namespace vx

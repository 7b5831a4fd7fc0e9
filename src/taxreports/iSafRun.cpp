/*
 * Reads the two document files along their date keys, filters the records and feeds the taken ones
 * to one writer, which then produces the XML. The typed ranges become sort texts once, in
 * iSafBounds, and the Select functions test a record against them together with its dates, kind,
 * ledger mark and status. iSafPurchaseScan and SelectPurchaseInvoice belong together: the first
 * decides how far the scan reaches, the second which of the extra records may stay. The scans
 * share a snapshot that ends before the file is written, so writing does not hold it.
 */
#include "taxreports/iSafRun.h"

#include "data/Data_Utl.h"
#include "data/DUtils.h"
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "purchases/Rep_PrchRows.h"
#include "shell/BesideRun.h"
#include "shell/Run.h"

#include <cstring>

namespace {

constexpr int kNumberLength = 20;
constexpr int kCodeLength = 10;

// Cut to kNumberLength, the length the bounds of the number ranges are built with, so that both
// sides of the comparison have the same extent.
QByteArray numberText(TVexaBtrieve& aFile, const void* aRecord)
{
    QByteArray sort;
    Item2SortString(aFile, aRecord, 1, sort);
    return sort.left(kNumberLength);
}

// A status box decides; a status without a box passes.
template <size_t N>
bool statusTaken(char aStatus, const char (&aLetters)[N], const std::array<bool, N - 1>& aBoxes)
{
    // N counts the literal's closing zero, so "PIGAkUNe" gives N = 9 with eight boxes, and the
    // loop stops before that zero. Status 'A' matches index 3 and answers the fourth box. The
    // letters must therefore stand in the order of the boxes.
    for (size_t i = 0; i + 1 < N; ++i)
        if (aLetters[i] == aStatus)
            return aBoxes[i];
    return true;
}

bool inWindow(int32_t aDate, int32_t aFrom, int32_t aTo) { return aDate >= aFrom && aDate <= aTo; }

// Reads aFile on aKey from aFrom while the date stays up to aTo; aDate gives a record's date.
template <typename Record, typename Take>
void scanByDate(TVexaBtrieve& aFile, db_type aDb, TKeyNumber aKey, int32_t aFrom, int32_t aTo, const vx::RunHooks& aHooks,
                Take&& aTake)
{
    // The other key fields stay zero, so the search starts at the beginning of the first date.
    Record h{};
    TKeyBuff start{}, end{};
    h.Date = aFrom;
    Record2Key(aDb, &h, aKey, start);
    h.Date = aTo;
    Record2Key(aDb, &h, aKey, end);
    aHooks.startProgress(RecordsInKeyRange(aFile, aKey, start, end), QStringLiteral("minutėlę..."));
    TKeyBuff key;
    // The search and the steps work on a copy of the start key, which they are handed together
    // with the position and the record.
    std::memcpy(key, start, sizeof key);
    int32_t ref = 0;
    for (aFile.SearchRecord(aKey, key, ref, &h); aFile.IsamOK; aFile.xNextRecord(aKey, key, ref, &h)) {
        aHooks.step();
        // The key runs in date order, so the first record past aTo ends the scan.
        if (h.Date > aTo)
            break;
        aTake(h);
    }
}

}  // namespace

// The lengths must be those salesIn and purchaseIn cut a record's own texts to: 20 for document
// numbers, 10 for customer and supplier codes.
iSafBounds::iSafBounds(const iSafRequest& r)
    : invoice_(vx::typedKeyBounds(dbINVC, keys::INVC::InvCode, r.FrInvoice, r.ToInvoice, kNumberLength)),
      customer_(vx::typedKeyBounds(dbINVC, keys::INVC::PayeeCodeStatus, r.FrCustomer, r.ToCustomer, kCodeLength)),
      purchase_(vx::typedKeyBounds(dbPCHD, keys::PCHD::PrchCode, r.FrPurchase, r.ToPurchase, kNumberLength)),
      vendor_(vx::typedKeyBounds(dbPCHD, keys::PCHD::FromCodeStatus, r.FrVendor, r.ToVendor, kCodeLength))
{
}

bool iSafBounds::salesIn(TVexaBtrieve& aInvoices, const invoice_header_record_type& aInvoice) const
{
    return vx::withinBounds(numberText(aInvoices, &aInvoice), invoice_)
           && vx::withinBounds(vx::recordKeySort(dbINVC, keys::INVC::PayeeCodeStatus, &aInvoice, kCodeLength),
                     customer_);
}

bool iSafBounds::purchaseIn(TVexaBtrieve& aPurchases, const purchase_header_record_type& aPurchase) const
{
    return vx::withinBounds(numberText(aPurchases, &aPurchase), purchase_)
           && vx::withinBounds(vx::recordKeySort(dbPCHD, keys::PCHD::FromCodeStatus, &aPurchase, kCodeLength),
                     vendor_);
}

bool SelectSalesInvoice(const iSafRequest& r, const iSafBounds& aBounds, TVexaBtrieve& aInvoices,
                        const invoice_header_record_type& h)
{
    if (h.Mode == 'n')
        return false;
    if (!inWindow(h.Date, r.Selection.IssuedFrom, r.Selection.IssuedTo) || !aBounds.salesIn(aInvoices, h))
        return false;
    // A kind without a letter of its own goes with the VAT invoices, but only when it carries a
    // tax amount.
    switch (h.InvType) {
    case 'P': if (!r.InvcTax) return false; break;
    case 'V': if (!r.InvcWaybill) return false; break;
    case 'n': if (!r.InvcNoTax) return false; break;
    default: if (!r.InvcTax || h.Tax.Amnt == 0) return false; break;
    }
    if (r.InvcOnlyGl && h.TransNo == 0)
        return false;
    return statusTaken(h.Status, "PIGAkUNe", r.InvcStatus);
}

bool SelectPurchaseInvoice(const iSafRequest& r, const iSafBounds& aBounds, TVexaBtrieve& aPurchases,
                           purchase_header_record_type& h)
{
    if (h.Mode == 'a')
        return false;
    // Done before the window test, which may compare the receipt date. A document without one can
    // then not enter by a receipt date other than its own date.
    if (h.RcptDate == 0)
        h.RcptDate = h.Date;
    const int32_t from = r.Selection.ReceivedFrom, to = r.Selection.ReceivedTo;
    // The window holds the document by its registration date; the other date may bring in
    // one from the side the scan was widened to.
    if (r.Selection.RegistrationByReceipt) {
        // With a window of 1 to 31 March, a document dated 5 April is taken when its other date is
        // 28 March and refused when that is 2 April. One dated before 1 March is refused whatever
        // its other date.
        if (h.Date < from || (h.Date > to && !inWindow(h.RcptDate, from, to)))
            return false;
    } else if (h.Date > to || (h.Date < from && !inWindow(h.RcptDate, from, to))) {
        // The mirror case: a document dated 27 February is taken when its receipt date is 3 March,
        // while one dated after 31 March is refused.
        return false;
    }
    if (!aBounds.purchaseIn(aPurchases, h))
        return false;
    switch (h.InvType) {
    case 'K': if (!r.PrchReceipt) return false; break;
    case 'P': if (!r.PrchTax) return false; break;
    case 'i': if (!r.PrchBuyer) return false; break;
    case 'n': if (!r.PrchNoTax) return false; break;
    default: if (!r.PrchTax || rep_prch::purchaseVat(h) == 0) return false; break;
    }
    if (r.PrchOnlyGl && h.TransNo == 0)
        return false;
    // Status 'G' is shared by two boxes, told apart by the mode: 'P' answers to the not-received
    // box, any other mode to the received one.
    if (h.Status == 'G') {
        const bool received = r.PrchStatus[ipsOpen], notReceived = r.PrchStatus[ipsNot];
        return (received || notReceived) && (h.Mode == 'P' ? notReceived : received);
    }
    // The boxes are put in the order of the letters here, since the enum's order differs: 'A' has
    // to meet the closed box and 'N' the returned one.
    return statusTaken(h.Status, "PANK", std::array<bool, 4>{r.PrchStatus[ipsForward], r.PrchStatus[ipsClosed],
                                                            r.PrchStatus[ipsReturned], r.PrchStatus[ipsMoved]});
}

std::array<int32_t, 2> iSafPurchaseScan(const iSafRequest& r)
{
    std::array<int32_t, 2> scan{r.Selection.ReceivedFrom, r.Selection.ReceivedTo};
    // Only the end at which SelectPurchaseInvoice admits documents by their receipt date is moved.
    // Unwidened, the scan does not reach those documents at all.
    if (r.WidenReceived) {
        if (r.Selection.RegistrationByReceipt)
            scan[1] = IncIntDate(scan[1], 0, 1, 1);
        else
            scan[0] = IncIntDate(scan[0], 0, 1, -1);
    }
    return scan;
}

iSafRunResult runISaf(const iSafRunFiles& aFiles, const iSafRequest& aRequest, const QString& aPath,
                      const vx::RunHooks& aHooks, const TaxStatusShow& aShow)
{
    TiSafWriter writer(aRequest.Selection, aFiles.Writer, aShow);
    const iSafBounds bounds(aRequest);
    const QString loading = QStringLiteral("duomenys keliami į iSAF: ");
    {
        // Both scans read one state of the books, under one hold of the store.
        const vx::ReadSnapshot snapshot;
        if (aRequest.Selection.Issued) {
            TVexaBtrieve& invoices = *aFiles.Invoices;
            scanByDate<invoice_header_record_type>(
                invoices, dbINVC, keys::INVC::Date, aRequest.Selection.IssuedFrom, aRequest.Selection.IssuedTo, aHooks,
                [&](const invoice_header_record_type& h) {
                    if (!SelectSalesInvoice(aRequest, bounds, invoices, h))
                        return;
                    aHooks.showStatus(loading + h.InvCode.text());
                    writer.addIssued(h);
                });
        }
        if (aRequest.Selection.Received) {
            TVexaBtrieve& purchases = *aFiles.Purchases;
            const auto scan = iSafPurchaseScan(aRequest);
            // The record is taken by value because the selection may fill in its receipt date, and
            // the scan's own buffer must stay as it was read.
            scanByDate<purchase_header_record_type>(purchases, dbPCHD, keys::PCHD::Date, scan[0], scan[1], aHooks,
                                                    [&](purchase_header_record_type h) {
                                                        if (!SelectPurchaseInvoice(aRequest, bounds, purchases, h))
                                                            return;
                                                        aHooks.showStatus(loading + h.PrchCode.text());
                                                        writer.addReceived(h);
                                                    });
        }
    }
    // The file is written and checked beside the window; a stop before it takes its name leaves none.
    if (!aPath.isEmpty())
        vx::runBesideWork(
            aHooks, {},
            [&](vx::BesideWork& aWork) {
                writer.write(aPath, [&] { aWork.checkStop(); },
                             [&](qint64 aDone, qint64 aTotal) { aWork.report(aDone, aTotal); });
            },
            vx::BesideEnd::StandsOnceDone);
    // Filled also when the path is empty: the counts and rows come from the writer's collected
    // documents, not from the file.
    iSafRunResult result;
    result.Issued = writer.issuedCount();
    result.Received = writer.receivedCount();
    result.InvoiceRows = writer.invoiceRows();
    result.PurchaseRows = writer.purchaseRows();
    return result;
}

QString iSafDoneText(const iSafRunResult& aResult, const QString& aPath)
{
    // A side with no documents is left out, and "ir" stands only between two counts. With none on
    // either side the text is just the closing phrase.
    QString text;
    if (aResult.Received > 0)
        text += QString::number(aResult.Received) + QStringLiteral(" įsigijimo sąskaitų ");
    if (aResult.Received > 0 && aResult.Issued > 0)
        text += QStringLiteral(" ir ");
    if (aResult.Issued > 0)
        text += QString::number(aResult.Issued) + QStringLiteral(" išrašytų sąskaitų ");
    text += QStringLiteral(" i.SAF duomenys sėkmingai perkelti");
    if (!aPath.isEmpty())
        text += QStringLiteral(" į failą ") + aPath;
    return text;
}

#pragma once
// The i.SAF export run without its dialog: what the user chose, the document filters of each
// side, and the run that reads the issued invoices (INVC) and then the received ones (PCHD),
// each once along its date key, gives the taken ones to the writer and writes the checked
// file. Nothing is written to the data files. UI thread only (the record manager).
#include "taxreports/iSafWriter.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TVexaBtrieve;
struct invoice_header_record_type;
struct purchase_header_record_type;

namespace vx {
struct RunHooks;
}

// The boxes of the received side's "Įtraukti būvį", in their order.
enum iSafPrchStatusBox { ipsForward, ipsOpen, ipsReturned, ipsClosed, ipsMoved, ipsNot };
// The boxes of the issued side's "Įtraukti būvį".
enum iSafInvcStatusBox {
    iisForward, iisOpen, iisReturned, iisClosed, iisMoved, iisOrdered, iisWrittenOff, iisMovedWithPrice
};

struct iSafRequest {
    iSafSelection Selection;   // the sides, their windows, the parts and the identifier
    bool WidenReceived = true;  // the receipt "traukti": the received scan reaches further
    QString FrPurchase, ToPurchase, FrVendor, ToVendor;
    bool PrchTax = true, PrchReceipt = false, PrchNoTax = false, PrchBuyer = true;  // "PVM" … "Pirkėjo"
    std::array<bool, 6> PrchStatus{true, true, true, true, false, false};
    bool PrchOnlyGl = false;
    QString FrInvoice, ToInvoice, FrCustomer, ToCustomer;
    bool InvcTax = true, InvcWaybill = false, InvcNoTax = false;  // "PVM", "Važtar.", "ne PVM"
    std::array<bool, 8> InvcStatus{true, true, true, true, false, false, false, false};
    bool InvcOnlyGl = false;
};

// The four ranges as collation texts that compare like the files' keys; an empty upper
// bound lets only empty values through.
class iSafBounds {
public:
    explicit iSafBounds(const iSafRequest& aRequest);
    bool salesIn(TVexaBtrieve& aInvoices, const invoice_header_record_type& aInvoice) const;
    bool purchaseIn(TVexaBtrieve& aPurchases, const purchase_header_record_type& aPurchase) const;

private:
    std::array<QByteArray, 2> invoice_, customer_, purchase_, vendor_;
};

// Whether the document belongs to the file. SelectPurchaseInvoice gives a purchase without
// a receipt date its date as one (in aPurchase only).
bool SelectSalesInvoice(const iSafRequest& aRequest, const iSafBounds& aBounds, TVexaBtrieve& aInvoices,
                        const invoice_header_record_type& aInvoice);
bool SelectPurchaseInvoice(const iSafRequest& aRequest, const iSafBounds& aBounds, TVexaBtrieve& aPurchases,
                           purchase_header_record_type& aPurchase);

// The dates the received scan reads: the window, widened by a month and a year while the
// receipt box is checked (the end when purchases are registered by receipt, else the start).
std::array<int32_t, 2> iSafPurchaseScan(const iSafRequest& aRequest);

struct iSafRunFiles {
    TVexaBtrieve* Invoices = nullptr;   // INVC
    TVexaBtrieve* Purchases = nullptr;  // PCHD
    iSafFiles Writer;
};

struct iSafRunResult {
    int Issued = 0, Received = 0;  // documents written
    TiSafInvcRows InvoiceRows;
    TiSafPrchRows PurchaseRows;
};

// The run: the header, the issued side, the received side, then the file at aPath when it is
// not empty. Any error ends it with no file. aShow gets the documents' own errors.
iSafRunResult runISaf(const iSafRunFiles& aFiles, const iSafRequest& aRequest, const QString& aPath,
                      const vx::RunHooks& aHooks, const TaxStatusShow& aShow = {});

// The status text of a finished run.
QString iSafDoneText(const iSafRunResult& aResult, const QString& aPath);

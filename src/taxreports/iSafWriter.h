#pragma once
// The i.SAF 1.2 file: the register of issued and received VAT invoices of a period. The export
// run gives the writer its selection, then each issued (INVC) and received (PCHD) record its
// scan takes; every document is read and computed at once, with all its checks, so that an
// error ends the run before a byte is written. write() then streams the file in the schema's
// element order (the data type and the sides left out follow from what was taken) through
// the schema check: the file appears whole and valid, or not at all. UI thread only (the
// record manager, the loaded settings).
#include "ledger/VatCodes.h"
#include "taxreports/TaxFileCheck.h"
#include "taxreports/iSafVatCode.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TVexaBtrieve;
struct invoice_header_record_type;
struct purchase_header_record_type;

// What the export dialog chose.
struct iSafSelection {
    bool Issued = false;    // issued invoices included
    bool Received = false;  // received invoices included
    int32_t IssuedFrom = 0, IssuedTo = 0;      // the issued window
    int32_t ReceivedFrom = 0, ReceivedTo = 0;  // the received window
    QString NumberOfParts = QStringLiteral("1");
    QString PartNumber;                 // the file identifier
    bool RegistrationByReceipt = false;  // purchases registered by their receipt date
};

// The dialog's files the writer reads.
struct iSafFiles {
    TVexaBtrieve* Customers = nullptr;      // CUST
    TVexaBtrieve* InvoiceLines = nullptr;   // INLN
    TVexaBtrieve* PurchaseLines = nullptr;  // PCLN
    TVexaBtrieve* TaxCodes = nullptr;       // WDED
};

// A written document's row of the summary report: its taxable value and VAT per classifier
// index (VAT[k - 1] for iSafVatCodeList entry k), not negated for a returned one.
struct iSAFExcel_record {
    int32_t Date = 0;
    QString InvNo;
    bool Returned = false;
    QString VATReg;
    QString Name;
    std::array<std::array<int64_t, 2>, iSafVatCodeCount> VAT{};  // {taxable, VAT}
};
using TiSafInvcRows = std::vector<iSAFExcel_record>;
using TiSafPrchRows = std::vector<iSAFExcel_record>;

// The file's values as computed, in writing order.
struct iSafParty {
    QString Id, VatNumber, RegNumber, Country, Name;
};
struct iSafTotal {
    int64_t Taxable = 0;  // as written: negated for a returned or a buyer's invoice
    int64_t Vat = 0;
    QString Code;
    QString Percent;      // "xsi:nil" writes a nil percentage
};
struct iSafInvoice {
    QString Number;
    iSafParty Partner;
    int32_t Date = 0;
    QString Type;
    int32_t RegistrationDate = 0;  // received invoices only
    std::vector<iSafTotal> Totals;
};
struct iSafDocument {
    QString FileVersion, FileDateCreated, DataType, SoftwareCompanyName, SoftwareVersion, RegistrationNumber;
    QString NumberOfParts, PartNumber;
    int32_t SelectionStart = 0, SelectionEnd = 0;
    std::vector<iSafParty> Customers, Suppliers;
    std::vector<iSafInvoice> Sales, Purchases;
};

class TiSafWriter {
public:
    // Reads the own company's card and sets the header; raises 1087 / 1052 (see below).
    TiSafWriter(const iSafSelection& aSelection, const iSafFiles& aFiles, const TaxStatusShow& aShow = {});
    ~TiSafWriter();
    TiSafWriter(const TiSafWriter&) = delete;
    TiSafWriter& operator=(const TiSafWriter&) = delete;

    // One taken document: its partner, its VAT groups, their checks and its report row.
    void addIssued(const invoice_header_record_type& aInvoice);
    void addReceived(const purchase_header_record_type& aPurchase);

    // The file at aPath, checked against the schema; nothing is left there on an error.
    // aProgress hears how far the write and its check got (vx::TaxFileBar); what it raises (a
    // stop) ends the write there.
    void write(const QString& aPath, const std::function<void()>& aBeforeCommit = {},
               const vx::TaxCheckProgress& aProgress = {});
    // The file's bytes, unchecked (the data type and the sides as write() gives them).
    QByteArray bytes();

    const TiSafInvcRows& invoiceRows() const { return invcRows_; }
    const TiSafPrchRows& purchaseRows() const { return prchRows_; }
    int issuedCount() const { return int(doc_.Sales.size()); }
    int receivedCount() const { return int(doc_.Purchases.size()); }

    // Test seam: the values as computed, before the writing.
    iSafDocument& document() { return doc_; }
    // Test seam: writes "InvoiceType" before "InvoiceDate", which the schema refuses.
    bool SwapDateAndTypeForTest = false;

private:
    struct Impl;
    void finish();
    // aWritten: the documents written so far of all, before each.
    void writeTo(class QIODevice& aOut, const vx::TaxCheckProgress& aWritten = {});

    iSafSelection sel_;
    iSafFiles files_;
    TaxStatusShow show_;
    iSafDocument doc_;
    std::set<QString> customerIds_, supplierIds_;
    TiSafInvcRows invcRows_;
    TiSafPrchRows prchRows_;
    std::unique_ptr<Impl> impl_;
};

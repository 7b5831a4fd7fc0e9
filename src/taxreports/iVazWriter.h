#pragma once
// The i.VAZ 1.3.3 file: the issued waybills of a date window for the tax authority's register
// of goods transport documents. A waybill is an issued invoice (INVC) of the chosen kinds and
// statuses; its transport data come from its four additional codes (the transporter's
// customer code, the notes of the vehicle and drivers, of the unload and of the load
// address). The run reads INVC once along its date key and computes every waybill with all
// its checks before a byte is written; the file is then streamed through the schema check
// and appears whole and valid, or not at all. Nothing is written to the data files. UI
// thread only (the record manager, the loaded settings).
#include "taxreports/TaxFileCheck.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TVexaBtrieve;
class iSafBounds;
struct invoice_header_record_type;

namespace vx {
struct RunHooks;
}

// The boxes of "Įtraukti būvį", in their order.
enum iVazStatusBox {
    ivsForward, ivsOpen, ivsReturned, ivsClosed, ivsMoved, ivsOrdered, ivsWrittenOff, ivsMovedWithPrice
};

// What the dialog chose.
struct iVazRequest {
    int32_t From = 0, To = 0;  // the date window
    QString FrInvoice, ToInvoice, FrCustomer, ToCustomer;
    bool InvcTax = false, InvcWaybill = true, InvcNoTax = false;  // "PVM", "Važtar.", "ne PVM"
    std::array<bool, 8> InvcStatus{true, false, true, false, false, false, false, false};
    QDate DispatchDate;
    QTime DispatchTime;
};

struct iVazFiles {
    TVexaBtrieve* Invoices = nullptr;      // INVC
    TVexaBtrieve* InvoiceLines = nullptr;  // INLN
    TVexaBtrieve* Customers = nullptr;     // CUST
    TVexaBtrieve* Notes = nullptr;         // MSG
};

// The digits 0-9 of aText in their order; "0" when it has none.
QString DigitsOnly(const QString& aText);

// Whether the invoice is a waybill of the file. The ranges compare like the files' keys.
class iVazFilter {
public:
    explicit iVazFilter(const iVazRequest& aRequest);
    ~iVazFilter();
    bool SelectWaybill(TVexaBtrieve& aInvoices, const invoice_header_record_type& aInvoice) const;

private:
    iVazRequest request_;
    std::unique_ptr<iSafBounds> bounds_;
};

// The file's values as computed, in writing order.
struct iVazParty {
    QString RegistrationNumber, Name, Address, Contact;  // Contact written only when not empty
};
struct iVazProduct {
    int LineNumber = 0;
    QString Quantity, Unit, Description;
};
struct iVazWaybill {
    QString Number, LocalNumber, Place;
    int32_t Date = 0;
    iVazParty Consignor, Consignee, Transporter;
    QString VehicleId, VehicleModel;
    QString DriverName, DriverSurname;  // no "Drivers" when empty
    QString LoadAddress, UnloadAddress;
    std::vector<iVazProduct> Products;
};
struct iVazDocument {
    QString FileDateCreated, SoftwareCompanyName, SoftwareVersion, CreatorRegistrationNumber;
    // A waybill dated after the dispatch date chosen is dispatched on its own date: goods leave
    // on the document's day at the earliest.
    int32_t DispatchDate = 0;
    QString DispatchTime;  // "HH:mm:00"
    QString timeOfDispatch(const iVazWaybill& aWaybill) const;
    std::vector<iVazWaybill> Waybills;
};

class TiVazWriter {
public:
    // The file description; raises 1087 / 1052 for the own company (TaxFileHeader.h).
    TiVazWriter(const iVazFiles& aFiles, const QDate& aDispatchDate, const QTime& aDispatchTime);

    // One selected waybill with its parties, transport data and products; raises the
    // waybill's own errors (1087, 1052).
    void add(const invoice_header_record_type& aInvoice);

    // The file at aPath, checked against the schema; nothing is left there on an error.
    // aProgress hears how far the write and its check got (vx::TaxFileBar); what it raises (a
    // stop) ends the write there.
    void write(const QString& aPath, const std::function<void()>& aBeforeCommit = {},
               const vx::TaxCheckProgress& aProgress = {}) const;
    QByteArray bytes() const;

    int count() const { return int(doc_.Waybills.size()); }
    // Test seam: the values as computed, before the writing.
    iVazDocument& document() { return doc_; }

private:
    // aWritten: the waybills written so far of all, before each.
    void writeTo(QIODevice& aOut, const vx::TaxCheckProgress& aWritten = {}) const;

    iVazFiles files_;
    iVazDocument doc_;
};

// The run: the description, the waybills of the window in date order, then the file at aPath
// when it is not empty (also without a waybill). Any error ends it with no file. Answers the
// number of waybills written.
int runIVaz(const iVazFiles& aFiles, const iVazRequest& aRequest, const QString& aPath, const vx::RunHooks& aHooks);

// The status text of a run that wrote waybills.
QString iVazDoneText(int aCount, const QString& aPath);

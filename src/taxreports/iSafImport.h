#pragma once
// The i.SAF imports: the issued invoices of a read file into the sales invoices (INVC, INLN),
// the received ones into the purchases (PCHD, PCLN), each with a partner card (CUST) for a
// partner no card matches. A file with an invoice of no number, or of one longer than the
// field's 20 characters, is refused before anything is written. Every invoice of the file is
// taken in file order; one whose number is already stored is passed over or ends the run, as
// the user answers. Each invoice (its new
// card, header and lines with the header's totals) is written in one transaction of its own:
// a fault leaves it wholly absent and the invoices before it whole. Amounts and VAT only: no
// product, stock, journal entry or debt. UI thread only (the record manager).
#include "data/Fld_Dat.h"
#include "data/VxError.h"
#include "taxreports/iSafFileRead.h"

#include <QString>
#include <functional>

class TVexaBtrieve;

// An invoice the run cannot write as the file gives it (no buyer key, an anonymous code of
// another name): the run stops there, that invoice unwritten.
class EiSafImportError : public vx::Error {
public:
    using vx::Error::Error;
};

struct iSafImportFiles {
    TVexaBtrieve* Customers = nullptr;
    TVexaBtrieve* TaxCodes = nullptr;  // WDED
    TVexaBtrieve* Headers = nullptr;   // INVC or PCHD
    TVexaBtrieve* Lines = nullptr;     // INLN or PCLN
};

struct iSafImportHooks {
    // The question for a number already stored; true ("Taip") passes the invoice over.
    std::function<bool(const QString& aQuestion)> SkipExisting;
    // Runs one invoice's writes in one transaction, committed when aWrites returns.
    std::function<void(const std::function<void()>& aWrites)> Atomically;
    std::function<void()> Step;  // once per invoice of the file
    // Before the first write, once per line whose VAT rate no tax code of the company has:
    // the invoice and the rate ("Sąskaita A-1: 21 %"); the line is written without a tax code.
    std::function<void(const QString& aLine)> NoTaxCode;
};

// The customer code of an anonymous buyer: the name upper-cased, each UTF-16 unit folded into
// a 32-bit hash (rotated left by 5, then xor), its decimal digits without a sign.
QString AnonymousBuyerCode(const QString& aName);

// The issued invoices of aFile; aOwnCode is the seller's card, aAnonymous the dialog's choice
// "Anoniminiai Pirkėjai". Answers how many were imported.
int importISafSales(const iSafFileContent& aFile, const iSafImportFiles& aFiles, const QString& aOwnCode,
                    bool aAnonymous, const iSafImportHooks& aHooks);
// The received invoices of aFile; aOwnCode is the buyer's card.
int importISafPurchases(const iSafFileContent& aFile, const iSafImportFiles& aFiles, const QString& aOwnCode,
                        const iSafImportHooks& aHooks);

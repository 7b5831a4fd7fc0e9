#pragma once
// The i.SAF imports: the issued invoices of a read file into the sales invoices (INVC, INLN),
// the received ones into the purchases (PCHD, PCLN), each with a partner card (CUST) for a
// partner no card matches. A file with an invoice of no number, or of one longer than the
// field's 20 characters, is refused before anything is written. Every invoice of the file is
// taken in file order; one whose number is already stored is passed over or ends the run, as
// the user answers. Each invoice (its new
// card, header and lines with the header's totals) is written whole or not at all, in groups
// of invoices of one transaction each: a fault in an invoice leaves it wholly absent and the
// invoices before it whole; a failed commit or a kill, its group's invoices absent. Amounts and VAT only: no
// product, stock, journal entry or debt. UI thread only (the record manager).
#include "data/Fld_Dat.h"
#include "data/VxError.h"
#include "taxreports/iSafFileRead.h"

#include <QString>
#include <cstddef>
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

// The invoices written in one transaction at most. A commit writes each page it changed once:
// the pages of the headers, the lines, their keys and counts are shared by the invoices of a
// group, where a commit of each invoice wrote about as many again for every one. The window
// answers between two groups, a few hundredths of a second apart on a local store.
constexpr std::size_t kISafImportGroup = 1024;

struct iSafImportHooks {
    // The question for a number already stored; true ("Taip") passes the invoice over.
    std::function<bool(const QString& aQuestion)> SkipExisting;
    // Runs the writes of a group of invoices in one transaction, committed when aWrites
    // returns and undone when it throws (or when the commit fails).
    std::function<void(const std::function<void()>& aWrites)> Atomically;
    // After each group, outside any transaction: how many invoices of the file the run has
    // gone through since (written or passed over), once in all for each.
    std::function<void(int aInvoices)> Step;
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

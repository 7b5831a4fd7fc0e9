#pragma once
// The source document of a debt line: the sales invoice or purchase that the line's Doc
// names. Only a Doc typed by hand (Db 0) or of the file's own kind is looked up. Found, the
// file is positioned on the record, which is in its buffer (Data()); the answer is also the
// file's IsamOK. Invoice numbers may be stored right-aligned with blanks or with blanks
// after them, so the invoice is tried as written, with blanks in front, trimmed and with
// blanks after; a purchase only as written. UI thread only.
#include "data/Fld_Dat.h"

#include <QByteArray>
#include <cstdint>
#include <map>

class TxBtrieve;

// aInvoices: an open INVC file.
bool FindInvoiceOfDoc(TxBtrieve& aInvoices, const long_doc_type& aDoc);
// aPurchases: an open PCHD file.
bool FindPurchaseOfDoc(TxBtrieve& aPurchases, const long_doc_type& aDoc);

namespace vx {

// A source document's date and days to pay.
struct DocTerms {
    bool Found = false;
    int32_t Date = 0;
    int DueDays = 0;
};

// The documents of one report build, each looked up once (a lookup makes up to forty key
// reads): by the Doc's kind and number.
class DocTermsCache {
public:
    DocTermsCache(TxBtrieve& aInvoices, TxBtrieve& aPurchases) : invoices_(aInvoices), purchases_(aPurchases) {}
    const DocTerms& invoice(const long_doc_type& aDoc);
    const DocTerms& purchase(const long_doc_type& aDoc);

private:
    TxBtrieve& invoices_;
    TxBtrieve& purchases_;
    std::map<QByteArray, DocTerms> knownInvoices_, knownPurchases_;
};

}  // namespace vx

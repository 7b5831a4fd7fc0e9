/*
 * Finds the invoice or purchase behind a debt line's document number and remembers its payment
 * terms. The two lookups leave the file on the record they found, and termsOf reads the terms from
 * the buffer right away. A remembered answer does no file access, so it does not move the file.
 */
#include "debts/DebtDocs.h"

#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Utils.h"

#include <cstring>

namespace {

constexpr int kPaddedDocLength = 20;  // blanks are added while the number is shorter

// Get-equal on the first key (the document number of invoices and purchases) into the
// file's own buffer.
bool findByNumber(TxBtrieve& aFile, const QByteArray& aNumber)
{
    TKeyBuff key{};
    // Copying is capped at the stored code's size and the rest of the key stays zero.
    std::memcpy(key, aNumber.constData(), std::min<std::size_t>(std::size_t(aNumber.size()), sizeof(long_code_type)));
    int32_t position = 0;
    aFile.FindRecord(keys::First, key, position, aFile.Data());
    return aFile.IsamOK;
}

bool looksUp(const long_doc_type& aDoc, db_type aOwnKind) { return aDoc.Db == 0 || aDoc.Db == aOwnKind; }

}  // namespace

bool FindInvoiceOfDoc(TxBtrieve& aInvoices, const long_doc_type& aDoc)
{
    // Cleared first so that a document of another kind, which is never searched, also leaves the
    // flag false.
    aInvoices.IsamOK = false;
    if (!looksUp(aDoc, dbINVC))
        return false;
    const QByteArray stored = aDoc.Code.raw();
    QByteArray number = stored;
    bool found = findByNumber(aInvoices, number);
    // The first hit wins, front blanks before trailing ones. For "123" that is one try as written,
    // up to 17 with blanks in front and up to 17 with blanks after.
    while (!found && number.size() < kPaddedDocLength) {
        number.prepend(' ');
        found = findByNumber(aInvoices, number);
    }
    number = TrimA(stored);
    // The trimmed number itself is tried too: "123   " names the invoice "123".
    if (!found && number != stored)
        found = findByNumber(aInvoices, number);
    while (!found && number.size() < kPaddedDocLength) {
        number.append(' ');
        found = findByNumber(aInvoices, number);
    }
    return found;
}

bool FindPurchaseOfDoc(TxBtrieve& aPurchases, const long_doc_type& aDoc)
{
    aPurchases.IsamOK = false;
    if (!looksUp(aDoc, dbPCHD))
        return false;
    return findByNumber(aPurchases, aDoc.Code.raw());
}

namespace vx {

namespace {

template <class Record>
const DocTerms& termsOf(std::map<QByteArray, DocTerms>& aKnown, TxBtrieve& aFile, const long_doc_type& aDoc,
                        bool (*aFind)(TxBtrieve&, const long_doc_type&))
{
    // The kind is part of the key, so number 123 typed by hand and 123 of the file's own kind are
    // kept apart.
    const QByteArray key = QByteArray(1, char(aDoc.Db)) + aDoc.Code.raw();
    if (auto it = aKnown.find(key); it != aKnown.end())
        return it->second;
    DocTerms terms;
    if (aFind(aFile, aDoc)) {
        const auto* r = static_cast<const Record*>(aFile.Data());
        terms = {true, r->Date, r->DueDays};
    }
    // Misses are stored too, with Found false, so they are not searched again. The reference stays
    // valid as the map grows, because std::map does not move its elements.
    return aKnown.emplace(key, terms).first->second;
}

}  // namespace

// Invoices and purchases have separate maps, since a hand-typed number may name one of each.
const DocTerms& DocTermsCache::invoice(const long_doc_type& aDoc)
{
    return termsOf<invoice_header_record_type>(knownInvoices_, invoices_, aDoc, &FindInvoiceOfDoc);
}

const DocTerms& DocTermsCache::purchase(const long_doc_type& aDoc)
{
    return termsOf<purchase_header_record_type>(knownPurchases_, purchases_, aDoc, &FindPurchaseOfDoc);
}

}  // namespace vx

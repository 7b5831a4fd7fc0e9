#pragma once
// An i.SAF file from outside, read for the invoice imports: streamed once into a compact form
// of its own (the partners of MasterFiles and the invoices with their totals), never a whole
// document tree, so that a large file stays cheap. The file is untrusted: no DTD and no
// entity is ever loaded or expanded, a file above the size limit is refused unread, and every
// refusal names the file, the line and the fault. Elements are found by their local names in
// any namespace; an absent element reads as one without text. Any thread.
#include "cashbank/StatementXml.h"
#include "data/VxError.h"
#include "taxreports/TaxFileCheck.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A file the reader refused: "XML interpretatoriaus klaida:" CR LF, the file, the line, the fault.
class EiSafFileError : public vx::Error {
public:
    using vx::Error::Error;
};

inline constexpr qint64 kiSafReadLimitDefault = 100LL * 1000 * 1000;
inline const QString kiSafReadLimitSetting = QStringLiteral("TaxFiles/iSafReadLimit");

// The largest file read (the setting, bytes), by default 100 MB.
qint64 iSafReadLimit();
// The tree views' loader for the tax files: aWords ("i.SAF rinkmena") and the reader's limit.
vx::statement::XmlFileRules taxFileXmlRules(const QString& aWords);

struct iSafReadParty {
    QString Id, VatNumber, RegNumber, Country, Name;
    QString BankAccount;  // SupplierInfo only, not in the 1.2 schema
};
struct iSafReadTotal {
    int64_t Taxable = 0;  // money (x 10000)
    QString Code;
    QString Percent;      // empty for a nil or absent percentage
    int64_t Amount = 0;
    QString Description;  // not in the 1.2 schema
    bool TaxableGiven = false;  // "TaxableValue" has a text
};
struct iSafReadInvoice {
    QString Number;
    iSafReadParty Partner;  // CustomerInfo or SupplierInfo
    int32_t Date = 0;       // 0 when absent
    QString Type;
    int32_t RegistrationDate = 0;
    int32_t DueDate = 0;  // InvoiceDueDate, not in the 1.2 schema; 0 when absent
    std::vector<iSafReadTotal> Totals;
    qint64 Line = 0;  // where the invoice starts in the file
};
struct iSafFileContent {
    QString RegistrationNumber;  // of the company the file is of (Header/FileDescription)
    std::vector<iSafReadParty> Customers, Suppliers;
    std::vector<iSafReadInvoice> Sales, Purchases;
};

// Raises EiSafFileError for a refused, broken or oversized file. aProgress is told now and then
// how far the reading got (bytes of the file's size); what it raises ends the reading there.
using iSafReadProgress = std::function<void(qint64 aDone, qint64 aTotal)>;
iSafFileContent readISafFile(const QString& aPath, qint64 aLimit = iSafReadLimit(),
                             const iSafReadProgress& aProgress = {});
iSafFileContent readISafBytes(const QByteArray& aXml, const QString& aName);
// A file to import checked against the i.SAF schema: one the schema refuses raises
// EiSafFileError naming the line, the invoice and the reason. aProgress hears the check's
// reads; what it raises (a stop) ends the check there.
void checkISafSchema(const QString& aPath, const vx::TaxCheckProgress& aProgress = {});

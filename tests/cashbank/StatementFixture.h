#pragma once
// Bank statements for the tests, written as camt.053.001.02 statements or camt.052.001.02
// account reports from a few fields per entry, and a company whose registers the
// classification looks in: its own card with two accounts, buyers, suppliers, a bank,
// accountable persons and debt cards.
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace vxtest {

struct StTx {
    QString TxAmt;  // empty: no TxAmt
    QString PrtryAmt;
    QString TxId;
    QString DbtrNm, DbtrOrgId, DbtrPrvtId, DbtrIban;
    QString CdtrNm, CdtrOrgId, CdtrPrvtId, CdtrIban, CdtrOthrAcct;
    QString Ustrd;
};

struct StEntry {
    QString Amt;
    QString Ccy = QStringLiteral("EUR");  // of Amt and TxAmt
    QString Ind = QStringLiteral("CRDT");
    QString Date = QStringLiteral("2024-03-05");
    QString Fmly = QStringLiteral("RCDT"), SubFmly = QStringLiteral("ESCT");
    std::vector<StTx> Txs{StTx{}};
    QString Ref;
};

struct StFile {
    bool Report = false;                           // camt.052 account report
    QString Owner = QStringLiteral("300000001");   // empty: no owner identification
    std::vector<std::vector<StEntry>> Statements{{}};
    bool PartyLayout = false;                      // parties wrapped in Pty, as version 001.08 writes them
    QString AcctOthr;                              // the account by Othr/Id instead of its IBAN
    QString AcctCcy;                               // the account's Ccy; empty: none written
};

QString statementXml(const StFile& aFile);

// Stores a 10-byte code at a byte offset of a settings record image.
void putSettingsCode(QByteArray& aRecord, int aAt, const char* aCode);

// The company "IMONE" (register 300000001, VAT code LT100000001, accounts
// LT117300010000000001 and LT227300010000000002) and its registers.
class BankCompany {
public:
    BankCompany();
    // The registers in a company made elsewhere (a kill test's trial).
    explicit BankCompany(RunCompany& aCompany);

private:
    std::unique_ptr<RunCompany> owned_;

public:
    RunCompany& Company;
    CustomerFiles Customers{Company};
    QTemporaryDir Dir;

    // The file written into Dir, validated against its schema unless told not to.
    QString write(const QString& aName, const QString& aXml, bool aValidate = true);

private:
    void addRegisters();
};

inline const QString kOwnAccount1 = QStringLiteral("LT117300010000000001");
inline const QString kOwnAccount2 = QStringLiteral("LT227300010000000002");

}  // namespace vxtest

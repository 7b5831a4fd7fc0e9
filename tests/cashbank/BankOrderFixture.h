#pragma once
// A company with the money documents the bank payment files are tested on: two customers
// (one with quotation marks and Lithuanian letters in its name, one with a long quoted name
// and no register code), two payment orders and two direct debits (one naming a party
// that is no customer) and a cash receipt between them, and the folder the files go to.
#include "data/MP_Dat.h"
#include "support/CustomerFiles.h"
#include "support/RunCompany.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace vxtest {

struct BankOrderSpec {
    char Kind;
    const char* Code;
    std::int32_t Date;
    const char* Payer;  // customer code, bank code, account
    const char* PayerBank;
    const char* PayerAccount;
    const char* Payee;
    const char* PayeeBank;
    const char* PayeeAccount;
    std::int64_t Amount;   // money (x 10000)
    const char* Currency = "EUR";
    const char* Lines[3] = {"", "", ""};  // UTF-8
    const char* PaymentCode = "";
    std::int32_t SentDate = 0;
    std::int32_t ContractDate = 0;
    const char* Contract = "";
};

// A file whose write number aFailAt fails (aWrites counts them), for the writers' open hook.
class FailingFile : public QFile {
public:
    FailingFile(const QString& aName, int aFailAt, int& aWrites) : QFile(aName), failAt_(aFailAt), writes_(aWrites) {}

protected:
    qint64 writeData(const char* aData, qint64 aLen) override
    {
        if (++writes_ == failAt_)
            return -1;
        return QFile::writeData(aData, aLen);
    }

private:
    int failAt_;
    int& writes_;
};

class BankOrderCompany : public RunCompanyTest {
protected:
    void SetUp() override;

    std::int32_t addOrder(const BankOrderSpec& aSpec);
    // The customers MOKET and GAVEJ, the payment orders ABCDEFGHIJKL (payee NERA, no
    // customer, a description of three lines) and MP-0012/A (12,50 "LT"), the direct
    // debits DD-7 and DD-8 (payer NERA) and the cash receipt MP-0013.
    void addStandardOrders();
    QString path(const QString& aName) const { return dir.filePath(aName); }
    QByteArray bytesOf(const QString& aName) const;
    // The names in the folder, sorted: nothing else is left there.
    QStringList folderFiles() const;

    CustomerFiles docs{*this};
    QTemporaryDir dir;
};

}  // namespace vxtest

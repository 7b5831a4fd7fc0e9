/*
 * Builds the test company's database rows and reads back what a test leaves in its temporary
 * folder. SetUp adds the customers first; a test then inserts money documents through addOrder,
 * singly or as the standard set, and inspects the results with folderFiles and bytesOf. The folder
 * belongs to the fixture object, so files from one test don't reach the next.
 */
#include "cashbank/BankOrderFixture.h"

#include <QDir>
#include <QFile>

namespace vxtest {

void BankOrderCompany::SetUp()
{
    // A failed assertion returns from SetUp at once, so no customers are added without a usable
    // folder.
    ASSERT_TRUE(dir.isValid());
    docs.addCustomer({.Code = "MOKET", .Register = "300111", .Name = "UAB \"Ąžuolas\""});
    docs.addCustomer({.Code = "GAVEJ", .Name = "UAB \"Šiaurės vėjas\" ir \"Ž\" partneriai, Kaunas \"Nr. 2\""});
}

std::int32_t BankOrderCompany::addOrder(const BankOrderSpec& aSpec)
{
    // Value-initialised, so whatever the spec doesn't set stays zero, such as the payee's amount
    // and currency.
    mp_trans_header_record_type mp{};
    mp.OrderType = aSpec.Kind;
    mp.Code.setText(QString::fromUtf8(aSpec.Code));
    mp.Date = aSpec.Date;
    mp.Payer.Code.setRaw(aSpec.Payer);
    mp.Payer.BankCode.setRaw(aSpec.PayerBank);
    mp.Payer._Account.setRaw(aSpec.PayerAccount);
    mp.Payee.Code.setRaw(aSpec.Payee);
    mp.Payee.BankCode.setRaw(aSpec.PayeeBank);
    mp.Payee._Account.setRaw(aSpec.PayeeAccount);
    mp.Payer.Amount = aSpec.Amount;
    mp.Payer.Currency.setRaw(aSpec.Currency);
    // A shorter Lines list in a spec, as in DD-7, replaces the empty-string defaults and leaves
    // null pointers behind; fromUtf8 turns those into empty text.
    for (int i = 0; i < 3; ++i)
        mp.Description[i].setText(QString::fromUtf8(aSpec.Lines[i]));
    const QByteArray code(aSpec.PaymentCode);
    // Copies at most 10 bytes and no terminator: "1234" copies four and the zeroed record supplies
    // the rest.
    std::memcpy(mp.newPaymentCode, code.constData(), std::size_t(std::min<qsizetype>(code.size(), 10)));
    mp.SentDate = aSpec.SentDate;
    mp.ContractDate = aSpec.ContractDate;
    mp.Contract.setRaw(aSpec.Contract);
    return insert(dbMPTH, mp);
}

void BankOrderCompany::addStandardOrders()
{
    // Amounts are scaled by 10000, so 125000 is 12.50.
    addOrder({.Kind = 'B', .Code = "MP-0012/A", .Date = 20240315, .Payer = "MOKET", .PayerBank = "70440",
              .PayerAccount = "LT017044000000000001", .Payee = "GAVEJ", .PayeeBank = "73000",
              .PayeeAccount = "LT027300000000000002", .Amount = 125000, .Currency = "LT", .Lines = {"A", "B", ""},
              .PaymentCode = "1234"});
    addOrder({.Kind = 'B', .Code = "ABCDEFGHIJKL", .Date = 20240320, .Payer = "MOKET", .PayerBank = "70440",
              .PayerAccount = "LT017044000000000001", .Payee = "NERA", .PayeeBank = "40100",
              .PayeeAccount = "LT034010000000000003", .Amount = 1000000,
              .Lines = {"Apmokėjimas už prekes pagal sąskaitas faktūras Nr. 12345 ir 12346",
                        "bei už transporto paslaugas \"Greitas kurjeris\" pagal sutartį 2024",
                        "m. kovo 1 d. \"Nr. 7\""}});
    addOrder({.Kind = 'D', .Code = "DD-7", .Date = 20240401, .Payer = "GAVEJ", .PayerBank = "73000",
              .PayerAccount = "LT027300000000000002", .Payee = "MOKET", .PayeeBank = "70440",
              .PayeeAccount = "LT017044000000000001", .Amount = 55600, .Lines = {"Už vandenį"}, .PaymentCode = "99",
              .SentDate = 20240402, .ContractDate = 20240101, .Contract = "SUT-5"});
    addOrder({.Kind = 'D', .Code = "DD-8", .Date = 20240405, .Payer = "NERA", .PayerBank = "40100",
              .PayerAccount = "LT034010000000000003", .Payee = "MOKET", .PayeeBank = "70440",
              .PayeeAccount = "LT017044000000000001", .Amount = 2000000});
    // Inserted last although its date, 16 March, falls between those of the two 'B' orders, so
    // insertion order isn't date order.
    addOrder({.Kind = 'R', .Code = "MP-0013", .Date = 20240316, .Payer = "MOKET", .PayerBank = "", .PayerAccount = "",
              .Payee = "GAVEJ", .PayeeBank = "", .PayeeAccount = "", .Amount = 10000});
}

QByteArray BankOrderCompany::bytesOf(const QString& aName) const
{
    QFile f(path(aName));
    // The marker text keeps a file that can't be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

QStringList BankOrderCompany::folderFiles() const
{
    // Hidden is needed for dot files to be listed; subfolders don't appear.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace vxtest

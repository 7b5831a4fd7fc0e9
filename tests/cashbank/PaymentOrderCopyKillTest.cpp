// The copying of periodic payment orders killed outright in another program (the test program
// run again) at seeded moments and as its commit begins and ends: every order of the month is
// copied or none, and a run killed before its commit copies them all when started again.
#include "cashbank/PaymentOrderCopies.h"

#include "data/Cust_Dat.h"
#include "data/MP_Dat.h"
#include "data/Vexa_DB.h"
#include "support/CustomerFiles.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"
#include "support/StoreRunKill.h"

#include <gtest/gtest.h>

#include <QString>

namespace payment_order_copy_kill_test {

constexpr int kOrders = 30;

TEST(DISABLED_PaymentOrderCopyKill, Child)
{
    vxtest::StoreRunChild c({dbMPTH, dbCUST});
    c.run([&c] {
        const vx::PaymentOrderCopySpec spec{QStringLiteral("DU DARBUOT"), 20240501, 20240531, 20240610};
        EXPECT_EQ(vx::copyPaymentOrders(c[dbMPTH], c[dbCUST], spec, vxtest::sayingHooks()).Count, kOrders * 2 / 3);
    });
}

// May's payment orders, two of every three to payees of the property copied.
void books(vxtest::RunCompany& aCompany)
{
    vxtest::CustomerFiles docs(aCompany);
    docs.addCustomer({.Code = "DARB1", .Proprty = "DU DARBUOT"});
    docs.addCustomer({.Code = "DARB2", .Proprty = "DU DARBUOT"});
    docs.addCustomer({.Code = "KITAS", .Proprty = "KITA"});
    const char* const payees[] = {"DARB1", "DARB2", "KITAS"};
    for (int i = 0; i < kOrders; ++i) {
        const QByteArray code = QByteArray::number(100 + i).rightJustified(10, ' ');
        docs.addMoneyDocument({.OrderType = 'B', .Code = code.constData(), .Date = 20240501 + i % 28,
                               .Payee = payees[i % 3], .Amount = vxtest::RunCompany::money(25 + i), .Status = 'A',
                               .Description = "Atlyginimas"});
    }
}

TEST(PaymentOrderCopyKill, AKilledRunCopiesEveryOrderOfTheMonthOrNone)
{
    vxtest::killStoreRun({.Child = "PaymentOrderCopyKill.Child", .Books = books, .Seed = 11182});
}

}  // namespace payment_order_copy_kill_test

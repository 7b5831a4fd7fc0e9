/*
 * Checks the debt warning that runs when the buyer's code changes on an invoice. Each test puts
 * cards, ledger lines and invoices into the fixture's files, calls the buyer change on the model
 * and reads the outcome from the Payed field: its drop-down, items, text and shading. The items
 * are amounts with a mark, 'L' for the credit limit, '!' for the overdue part and '?' for the net
 * debt, with debts shown as negative. The flag in the invoice settings and the model's mode must
 * be set before the call, since they decide whether the check runs.
 */
#include "InvoiceModel.h"

#include "data/DUtils.h"
#include "data/Money.h"
#include "data/Vexa_DB.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vxtest;

namespace {

// Byte offset of the flag inside the settings record. warnDebtors() writes there without growing
// the record, so the record must be longer than 160 bytes.
constexpr int kWarnDebtorsAt = 160;

// Today is 15 June 2024. The buyer PIRK has a credit limit of 500.00 and pays in 30 days.
class InvoiceDebtCheck : public InvoiceCompany {
protected:
    InvoiceDebtCheck()
    {
        addDebtAccounts();
        warnDebtors('T');
        customers.addCustomer({.Code = "PIRK", .CreditLimit = units(500), .TermsCode = "30"});
        customers.addCustomer({.Code = "SAVAS"});
        // A known starting text, so a test can tell a field left alone from one that was
        // rewritten.
        model.Payed.Text = QStringLiteral("0,00");
    }
    void warnDebtors(char aFlag)
    {
        changeSettings("DEFAULT INVOICE", [aFlag](QByteArray& r) { r[kWarnDebtorsAt] = aFlag; });
    }
    // The second argument must differ from the buyer: with the same code in both, the check does
    // nothing.
    void check(const char* aBuyer = "PIRK") { model.ePayeeCodeChange(QString::fromLatin1(aBuyer), QStringLiteral("SAVAS")); }
    // Builds the expected text with the same Money2Text as the program, so only the mark and the
    // amount are under test.
    static QString entry(int64_t aAmount, char aMark) { return Money2Text(aAmount) + QLatin1Char(aMark); }
};

}  // namespace

TEST_F(InvoiceDebtCheck, RunsOnlyWhileAddingOrEditingWithTheFlagAndAnotherBuyer)
{
    customers.addCard('C', "2410", "PIRK");
    // A debt of 100.00 is in place from the start, so an empty list below can only come from the
    // conditions and not from a lack of debts.
    customers.addLine('C', "2410", "PIRK", 1, 20240101, units(100), 0);

    model.ePayeeCodeChange(QStringLiteral("PIRK"), QStringLiteral("PIRK"));
    EXPECT_FALSE(model.Payed.DropDown);
    model.ldMode = ldLOOKUP;
    check();
    EXPECT_FALSE(model.Payed.DropDown);
    // Back in an allowed mode with a different buyer, which leaves the flag as the only thing that
    // stops the check.
    model.ldMode = ldEDIT;
    warnDebtors('N');
    check();
    EXPECT_FALSE(model.Payed.DropDown);
    EXPECT_TRUE(model.Payed.Items.isEmpty());
    EXPECT_EQ(model.Payed.Text, QStringLiteral("0,00"));

    warnDebtors('T');
    check();
    EXPECT_TRUE(model.Payed.DropDown);
}

TEST_F(InvoiceDebtCheck, NoDebtsListTheCreditLimitAndNothingOverdue)
{
    check();
    EXPECT_TRUE(model.Payed.DropDown);
    // With nothing overdue the '!' entry stays in the list without an amount, and the net-debt
    // entry is missing altogether.
    EXPECT_EQ(model.Payed.Items, QStringList({entry(units(500), 'L'), QStringLiteral("!")}));
    EXPECT_EQ(model.Payed.Text, QStringLiteral("0,00"));
    EXPECT_FALSE(model.Payed.Shaded);

    // A stale net-debt entry in the field goes once there is no debt.
    model.Payed.Text = entry(-units(5), '?');
    check();
    EXPECT_EQ(model.Payed.Text, QString());
}

TEST_F(InvoiceDebtCheck, OverdueIsTheDebtLessWhatIsNotYetDue)
{
    customers.addInvoice("SF-10", "PIRK", 20240401, 10);  // due 11 April: overdue
    customers.addInvoice("SF-11", "PIRK", 20240610, 30);  // due 10 July
    customers.addInvoice("SF-12", "PIRK", 20240420, 0);   // no term of its own: the buyer's 30 days
    customers.addCard('C', "2410", "PIRK");
    customers.addLine('C', "2410", "PIRK", 1, 20240401, units(100), 0, {.DocKind = dbINVC, .Doc = "SF-10"});
    // A payment of 30 that names no invoice; it simply lowers the debt.
    customers.addLine('C', "2410", "PIRK", 2, 20240501, 0, units(30));
    customers.addLine('C', "2410", "PIRK", 3, 20240601, units(20), 0);  // typed: 30 days, due 1 July
    customers.addLine('C', "2410", "PIRK", 4, 20240610, units(50), 0, {.DocKind = dbINVC, .Doc = "SF-11"});
    // 20 April plus 30 days is 20 May, before today, so these 7 stay in the overdue part.
    customers.addLine('C', "2410", "PIRK", 5, 20240420, units(7), 0, {.DocKind = dbINVC, .Doc = "SF-12"});
    // The company owes the buyer 40 on a supplier card: part of the net debt, never overdue.
    customers.addCard('D', "4430", "PIRK");
    customers.addLine('D', "4430", "PIRK", 1, 20240301, units(40), 0);

    check();
    // Net debt 100 - 30 + 20 + 50 + 7 - 40 = 107; not yet due 20 + 50.
    EXPECT_EQ(model.Payed.Items,
              QStringList({entry(units(500), 'L'), entry(-units(37), '!'), entry(-units(107), '?')}));
    // The net debt replaces the "0,00" in the field: 107 owed, of which 107 - 70 = 37 is overdue.
    EXPECT_EQ(model.Payed.Text, entry(-units(107), '?'));
    EXPECT_TRUE(model.Payed.Shaded);
}

TEST_F(InvoiceDebtCheck, LinesPaidInFullBeforeTheFirstOpenOneAreNotExamined)
{
    customers.addInvoice("SF-11", "PIRK", 20240610, 30);  // due 10 July
    customers.addCard('C', "2410", "PIRK");
    // Paid at once: were it examined, its invoice not yet due would take 25 off the overdue part.
    customers.addLine('C', "2410", "PIRK", 1, 20240101, units(25), 0, {.DocKind = dbINVC, .Doc = "SF-11"});
    customers.addLine('C', "2410", "PIRK", 2, 20240102, 0, units(25));
    customers.addLine('C', "2410", "PIRK", 3, 20240605, units(60), 0);  // typed: due 5 July
    check();
    EXPECT_EQ(model.Payed.Items, QStringList({entry(units(500), 'L'), QStringLiteral("!"), entry(-units(60), '?')}));
}

TEST_F(InvoiceDebtCheck, AMissingControlAccountCountsNothing)
{
    customers.addCard('C', "9999", "PIRK");
    customers.addLine('C', "9999", "PIRK", 1, 20240101, units(100), 0);
    check();
    // The 100.00 on account 9999 is left out without a message, and the list is the same as for a
    // buyer with no debts.
    EXPECT_EQ(model.Payed.Items, QStringList({entry(units(500), 'L'), QStringLiteral("!")}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(InvoiceDebtCheck, TheShownInvoiceRecordIsKeptInPlace)
{
    customers.addInvoice("SF-10", "PIRK", 20240401, 10);
    customers.addInvoice("SF-CUR", "PIRK", 20240614, 0);
    customers.addCard('C', "2410", "PIRK");
    customers.addLine('C', "2410", "PIRK", 1, 20240401, units(100), 0, {.DocKind = dbINVC, .Doc = "SF-10"});

    TVexaBtrieve& invoices = file(dbINVC);
    invoice_header_record_type shown{};
    shown.InvCode.setRaw("SF-CUR");
    // The key buffer is zeroed before the code is copied in, so no stray bytes follow it in the
    // search.
    TKeyBuff key{};
    std::memcpy(key, shown.InvCode.Chars, sizeof shown.InvCode.Chars);
    int32_t ref = 0;
    invoices.FindRecord(keys::INVC::InvCode, key, ref, invoices.Data());
    ASSERT_TRUE(invoices.IsamOK);
    model.ldDataRef = ref;
    std::memcpy(&model.CurInvc, invoices.Data(), sizeof model.CurInvc);
    // The stored record keeps its old amount, so reading the invoice again into CurInvc would lose
    // the 9 and be noticed.
    model.CurInvc.Amount = units(9);  // edited on screen, not stored
    // This makes a deep copy of the record buffer; a mere pointer would follow later reads and
    // always compare equal.
    const QByteArray buffer(static_cast<const char*>(invoices.Data()), invoices.RecSize());
    const invoice_header_record_type onScreen = model.CurInvc;

    check();
    // Three entries, against two without debts, show that the check really counted something
    // before the file state is compared.
    EXPECT_EQ(model.Payed.Items.size(), 3);
    EXPECT_EQ(QByteArray(static_cast<const char*>(invoices.Data()), invoices.RecSize()), buffer);
    EXPECT_EQ(invoices.Position(), ref);
    EXPECT_EQ(std::memcmp(&model.CurInvc, &onScreen, sizeof onScreen), 0);
}

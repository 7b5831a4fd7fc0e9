/*
 * Checks what the invoice model shows and changes for a given customer or payee code. The fixture
 * stores one fully filled card and one nearly bare one, then gives the open invoice a bank,
 * account, discount and due days that differ from the card. The tests call a code change method
 * and compare the returned view, and where it matters the model's own fields, so a value taken
 * from the wrong side shows up. The mode in ldMode decides whether the card's terms reach the
 * invoice.
 */
#include "InvoiceModel.h"

#include "data/Cust_Dat.h"
#include "data/Wage_Utl.h"

#include <gtest/gtest.h>

using namespace vxtest;

namespace {

class InvoiceParties : public InvoiceCompany {
protected:
    InvoiceParties()
    {
        // Two banks are needed: the card's SEB and the invoice's SWED must resolve to different
        // names for the tests to tell them apart.
        customers.addBank("SEB", "SEB bankas");
        customers.addBank("SWED", "Swedbank");
        customers.addCustomer({.Code = "PIRK",
                               .Register = "111111111",
                               .CreditLimit = units(500),
                               .TermsCode = "30",
                               .VatCode = "LT111111111",
                               .Discount = "5%",
                               .BankCode = "SEB",
                               .BankAccount = "LT017300010000000001"});
        // This card has no bank, terms or discount and serves the fallback checks.
        customers.addCustomer({.Code = "BE", .Register = "222"});
        // The stored invoice names another bank and account than the card now has.
        model.CurInvc.Payee.Code.setRaw("PIRK");
        model.CurInvc.Payee.BankCode.setRaw("SWED");
        model.CurInvc.Payee._Account.setRaw("LT999");
        // 1% and 7 act as markers: the card holds 5% and 30, so finding the markers again proves
        // nothing was copied.
        model.DiscountText = QStringLiteral("1%");
        model.DueDaysText = QStringLiteral("7");
    }
};

}  // namespace

TEST_F(InvoiceParties, AddingTakesTheCardsDataTermsAndDiscount)
{
    const PartyView v = model.ePayeeCodeChange(QStringLiteral("PIRK"), QStringLiteral("PIRK"));
    EXPECT_TRUE(v.Found);
    EXPECT_FALSE(v.Shaded);
    EXPECT_EQ(v.Name, QStringLiteral("Klientas PIRK"));
    EXPECT_EQ(v.Register, QStringLiteral("111111111"));
    EXPECT_EQ(v.VatRegister, QStringLiteral("LT111111111"));
    EXPECT_EQ(v.BankAccount, QStringLiteral("LT017300010000000001"));
    EXPECT_EQ(v.BankName, QStringLiteral("SEB bankas"));
    EXPECT_EQ(model.DueDaysText, QStringLiteral("30"));
    // The expected text is parsed and formatted from 5% by the same helpers, so the test does not
    // depend on how a discount is spelled.
    new_extra_payment_type five{};
    std::int32_t errorPos = 0;
    String2ExtraPayment(QStringLiteral("5%"), five, errorPos);
    EXPECT_EQ(model.DiscountText, ExtraPayment2String(five));
    EXPECT_TRUE(model.Changed);

    // Without terms the due days read 0; without a bank no bank name.
    const PartyView be = model.ePayeeCodeChange(QStringLiteral("BE"), QString());
    EXPECT_EQ(model.DueDaysText, QStringLiteral("0"));
    EXPECT_EQ(be.BankName, QString());
    EXPECT_EQ(be.BankAccount, QString());
    // The 5% left by the first call must be cleared, not kept.
    EXPECT_EQ(model.DiscountText, QString());
}

TEST_F(InvoiceParties, BrowsingShowsTheBankStoredOnTheInvoice)
{
    model.ldMode = ldLOOKUP;
    const PartyView v = model.ePayeeCodeChange(QStringLiteral("PIRK"), QString());
    EXPECT_EQ(v.Name, QStringLiteral("Klientas PIRK"));
    EXPECT_EQ(v.BankAccount, QStringLiteral("LT999"));
    EXPECT_EQ(v.BankName, QStringLiteral("Swedbank"));
    // Browsing changes nothing of the invoice's own fields.
    EXPECT_EQ(model.DueDaysText, QStringLiteral("7"));
    EXPECT_EQ(model.DiscountText, QStringLiteral("1%"));
    EXPECT_FALSE(model.Changed);
}

TEST_F(InvoiceParties, AnUnknownCodeIsShadedExceptAnEmptyOneWhileBrowsing)
{
    struct Case {
        ld_mode_type Mode;
        const char* Text;
        bool Shaded;
    };
    for (const Case& c : {Case{ldADD, "NERA", true}, Case{ldEDIT, "", true}, Case{ldLOOKUP, "NERA", true},
                          Case{ldLOOKUP, "", false}}) {
        SCOPED_TRACE(std::to_string(c.Mode) + ' ' + c.Text);
        model.ldMode = c.Mode;
        const PartyView v = model.eCustomerCodeChange(QString::fromLatin1(c.Text));
        EXPECT_FALSE(v.Found);
        EXPECT_EQ(v.Shaded, c.Shaded);
        EXPECT_EQ(v.Name, QString());
        EXPECT_EQ(v.Register, QString());
        EXPECT_EQ(v.Address, QString());
    }
    // An unknown buyer leaves the invoice's terms and discount alone.
    model.ldMode = ldADD;
    // The loop ends in ldLOOKUP, where even a known code leaves these fields alone, so the check
    // means something only after the return to ldADD.
    model.ePayeeCodeChange(QStringLiteral("NERA"), QString());
    EXPECT_EQ(model.DueDaysText, QStringLiteral("7"));
    EXPECT_EQ(model.DiscountText, QStringLiteral("1%"));
}

TEST_F(InvoiceParties, TheAddressShowsAsTheCustomerFileDescribesIt)
{
    customer_record_type c{};
    c.Code.setRaw("ADR");
    c.Name.setText(QStringLiteral("Adresatas"));
    c.Location.Address[0].setText(QStringLiteral("Gedimino pr. 1"));
    c.Location.Address[1].setText(QStringLiteral("Vilnius"));
    insert(dbCUST, c);
    const PartyView v = model.eCustomerCodeChange(QStringLiteral("ADR"));
    // Only the presence of both lines is checked; how they are joined stays open.
    EXPECT_TRUE(v.Address.contains(QStringLiteral("Gedimino pr. 1")));
    EXPECT_TRUE(v.Address.contains(QStringLiteral("Vilnius")));
    EXPECT_EQ(v.Register, QString());
}

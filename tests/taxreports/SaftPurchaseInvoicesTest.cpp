// The audit file's purchase invoices on small books: the party and kind of a received and a
// returned purchase, the signs of the lines, the expense account of a service line, the VAT
// groups recomputed by the classifier and checked against the purchase, and the refusals.
#include "SaftFileFixture.h"

#include "data/Dedu_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "support/CustomerFiles.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;
using vxtest::units;

namespace {

// One line of a purchase as addBuy stores it. LineNo must be unique within the purchase, since
// addBuy uses it to find the stored record again. Taxable and Vat are amounts as units() gives
// them, unlike Price, and nothing here ties Taxable to Quantity times Price.
struct BuyLineSpec {
    std::uint16_t LineNo;
    std::int32_t Quantity;
    double Price;  // cents per unit
    std::int64_t Taxable;
    std::int64_t Vat;
    // Left empty, the line goes by the purchase's own code, which addBuy sets to S21: P-1 below
    // has no code on its line and still ends in an S21 group.
    const char* TaxCode = "";
    char Mode = 'P';
};

// Small books with one outside party, TIEK, who is the supplier throughout and also the buyer of a
// return. Tests call addBuy as often as needed, then purchasesOf to export and read back, or
// refusal to get the error.
class SaftPurchases : public vxtest::SaftFileCompany {
public:
    SaftPurchases() : parties(*this)
    {
        // The three expense accounts share the mapping 6000, so when a line shows 6100 or 6200 the
        // file is giving the account of the books and not its mapping.
        addMapped("6000", "6000", 'd');
        addMapped("6100", "6000", 'd');
        addMapped("6200", "6000", 'd');  // the service expense account of the settings
        addMapped("4431", "4431", 'l');
        addJournal({"BENDR"});
        parties.addCustomer({.Code = "TIEK", .VatCode = "LT200002"});
        addVatCode("S21", "PVM1", "A0*21%");
        addVatCode("S9", "PVM2", "A0*9%");
        changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
            // The account is a fixed field of 10 bytes inside the raw settings record. Padding
            // with zero bytes to exactly 10 keeps the record's length and the place of the fields
            // after it.
            r.replace(vx::gnrl::PrchServiceExpenseAcctAt, 10, QByteArray("6200").leftJustified(10, '\0'));
        });
    }


    // A purchase from TIEK (a return from MES to TIEK for status 'N') with its entry.
    void addBuy(const char* aCode, char aStatus, std::int64_t aAmount, std::int64_t aVat,
                const std::vector<BuyLineSpec>& aLines,
                const std::vector<vxtest::Line>& aEntry = {{"6000", 1, 0}, {"4431", 0, 1}},
                std::int32_t aEntryDate = 20240410)
    {
        // The entry comes first because the purchase stores its number. The default entry is for 1
        // whatever the purchase's amount, and the tests that use it still export, so the amounts
        // need not match.
        const std::int32_t entry = addTransaction("BENDR", aEntryDate, aEntry);
        parties.addPurchase({.Code = aCode,
                             .Supplier = "TIEK",
                             .Date = 20240410,
                             .Status = aStatus,
                             .TransNo = entry,
                             .Amount = aAmount,
                             .TaxCode = "S21",
                             .Tax = aVat,
                             .Buyer = aStatus == 'N' ? "TIEK" : "MES"});
        // These fields go through the shared helper; the taxable amount and the mode are not among
        // them and are filled in by the loop that follows.
        for (const BuyLineSpec& l : aLines)
            parties.addPurchaseLine({.PrchCode = aCode,
                                     .LineNo = l.LineNo,
                                     .Name = "Paslauga",
                                     .Quantity = l.Quantity,
                                     .Price = l.Price,
                                     .TaxCode = l.TaxCode,
                                     .Tax = l.Vat});
        // The stored taxable amounts and modes of the lines.
        TVexaBtrieve& f = file(dbPCLN);
        // Walks the whole line file, which also holds the lines of purchases added earlier; those
        // are skipped by code and keep their values.
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            // A view into the file's record buffer, so the changes made through it are what
            // UpdateRecord stores. It is good for the current step of the loop alone.
            auto& line = *static_cast<purchase_detail_record_type*>(f.Data());
            if (line.PrchCode.raw() != QByteArray(aCode))
                continue;
            for (const BuyLineSpec& l : aLines)
                if (l.LineNo == line.LineNo) {
                    line.iSAF.TaxableAmnt = l.Taxable;
                    line.iSAF.Tax.Mode = l.Mode;
                }
            f.UpdateRecord();
        }
    }

    // Exports, reads the file back and returns its invoices by SystemID, which holds the purchase
    // code. The elements belong to doc_, so the next call makes them stale.
    std::map<QString, QDomElement> purchasesOf()
    {
        // The first pair of dates is the whole year, the second the reported quarter; the latter
        // is the interval named in the refusal of an entry dated outside it.
        lastRun = run(SaftChart::Other, {20240101, 20241231}, {20240401, 20240630});
        // Clears what an earlier successful run left, so neither the parse below nor a folder
        // check after a refused run can see an old file.
        QFile::remove(path());
        WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, vx::RunHooks{});
        doc_ = written();
        std::map<QString, QDomElement> out;
        const QDomElement list = elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments/PurchaseInvoices"));
        // Asking for Invoice by name passes over the count and the totals, which are children of
        // the same list.
        for (QDomElement e = list.firstChildElement(QStringLiteral("Invoice")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Invoice")))
            out[elementAt(e, QStringLiteral("SystemID")).text()] = e;
        return out;
    }
    // Runs the same export as purchasesOf and drops its result; an empty string means it went
    // through. Exceptions of other types are not caught.
    QString refusal()
    {
        try {
            purchasesOf();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::CustomerFiles parties;
    // Must stay alive while a test uses the elements that purchasesOf returned, as they refer to
    // nodes of this tree.
    QDomDocument doc_;
};

// One text per VAT group, made of code, taxable amount and VAT, such as "S21 100.00 21.00", in the
// order of the file.
QStringList totalsOf(const QDomElement& aInvoice)
{
    QStringList out;
    const QDomElement totals = elementAt(aInvoice, QStringLiteral("DocumentTotals"));
    for (QDomElement g = totals.firstChildElement(QStringLiteral("TaxInformationTotals")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("TaxInformationTotals")))
        out << elementAt(g, QStringLiteral("TaxCode")).text() + u' ' + elementAt(g, QStringLiteral("TaxBase")).text() +
                   u' ' + elementAt(g, QStringLiteral("TaxAmount/Amount")).text();
    return out;
}

}  // namespace

// Three purchases of the same size differ in status and sign: a received one, a return entered
// with negative lines and a return entered with positive ones.
TEST_F(SaftPurchases, ReceivedAndReturnedPurchases)
{
    addBuy("P-1", 'G', units(121), units(21), {{0, 1, 10000, units(100), units(21)}});
    // Three units at 40.00 would be 120.00, while the taxable amount is 100.00. The file is
    // expected to show 100.00, so the line's amount comes from the stored figure and not from
    // quantity times price.
    addBuy("R-1", 'N', -units(121), -units(21), {{0, -3, 4000, -units(100), -units(21)}});
    addBuy("R-2", 'N', units(121), units(21), {{0, 1, 10000, units(100), units(21)}});
    const std::map<QString, QDomElement> buys = purchasesOf();
    const QDomElement list = elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments/PurchaseInvoices"));
    EXPECT_EQ(elementAt(list, QStringLiteral("NumberOfEntries")).text(), QStringLiteral("3"));
    EXPECT_EQ(elementAt(list, QStringLiteral("TotalDebit")).text(), QStringLiteral("200.00"));  // 100 + the -100 return
    // The credit side is R-2 alone, whose positive return line is marked K.
    EXPECT_EQ(elementAt(list, QStringLiteral("TotalCredit")).text(), QStringLiteral("100.00"));

    const QDomElement received = buys.at(QStringLiteral("P-1"));
    // The full list of children pins their order and shows that a received purchase has
    // SupplierInfo and no CustomerInfo.
    EXPECT_EQ(childNames(received), QString("InvoiceNo SupplierInfo AccountID InvoiceDate InvoiceType GLPostingDate "
                                            "SystemID TransactionID Line DocumentTotals GLTransactionID")
                                        .split(u' '));
    EXPECT_EQ(elementAt(received, QStringLiteral("SupplierInfo/SupplierID")).text(), QStringLiteral("TIEK"));
    EXPECT_EQ(elementAt(received, QStringLiteral("SupplierInfo/TaxType")).text(), QStringLiteral("PVM"));
    EXPECT_EQ(elementAt(received, QStringLiteral("InvoiceType")).text(), QStringLiteral("SF"));
    EXPECT_EQ(elementAt(received, QStringLiteral("Line/DebitCreditIndicator")).text(), QStringLiteral("D"));
    EXPECT_EQ(elementAt(received, QStringLiteral("Line/AccountID")).text(), QStringLiteral("6000"));  // the entry's
    EXPECT_EQ(totalsOf(received), QStringList{QStringLiteral("S21 100.00 21.00")});

    // A return of negative lines in positive amounts; its quantity without its sign.
    const QDomElement back = buys.at(QStringLiteral("R-1"));
    // On a return the other party is written as a customer, although TIEK is a supplier in the
    // received purchase above.
    EXPECT_EQ(elementAt(back, QStringLiteral("CustomerInfo/CustomerID")).text(), QStringLiteral("TIEK"));
    EXPECT_EQ(elementAt(back, QStringLiteral("InvoiceType")).text(), QStringLiteral("KS"));
    const std::pair<const char*, const char*> values[] = {
        {"Line/Quantity", "3.0000000000"},          {"Line/DebitCreditIndicator", "D"},
        {"Line/InvoiceLineAmount/Amount", "100.00"}, {"Line/TaxInformation/TaxBase", "100.00"},
        {"Line/TaxInformation/TaxAmount/Amount", "21.00"}, {"DocumentTotals/NetTotal", "100.00"},
        {"DocumentTotals/GrossTotal", "121.00"},
    };
    for (const auto& [where, value] : values)
        EXPECT_EQ(elementAt(back, QLatin1String(where)).text(), QLatin1String(value)) << where;
    EXPECT_EQ(totalsOf(back), QStringList{QStringLiteral("S21 100.00 21.00")});
    // The sign of the lines decides the side of a return: the negative line of R-1 gives D, the
    // positive one here K.
    EXPECT_EQ(elementAt(buys.at(QStringLiteral("R-2")), QStringLiteral("Line/DebitCreditIndicator")).text(),
              QStringLiteral("K"));
}

// When the entry debits a single expense account, the line takes it, as ONE does with 6100. TWO
// debits both 6100 and 6000, which leaves no single answer, so the line falls back to 6200 from
// the settings.
TEST_F(SaftPurchases, TheServiceLinesExpenseAccount)
{
    addBuy("ONE", 'G', units(121), units(21), {{0, 1, 10000, units(100), units(21)}},
           {{"6100", 100, 0}, {"4431", 0, 100}});
    addBuy("TWO", 'G', units(121), units(21), {{0, 1, 10000, units(100), units(21)}},
           {{"6100", 50, 0}, {"6000", 50, 0}, {"4431", 0, 100}});
    const std::map<QString, QDomElement> buys = purchasesOf();
    EXPECT_EQ(elementAt(buys.at(QStringLiteral("ONE")), QStringLiteral("Line/AccountID")).text(), QStringLiteral("6100"));
    EXPECT_EQ(elementAt(buys.at(QStringLiteral("TWO")), QStringLiteral("Line/AccountID")).text(), QStringLiteral("6200"));
}

// Covers both ways to a group's VAT: the purchase's own figures when there is one group close
// enough to its lines, and the classifier's rate when there are several.
TEST_F(SaftPurchases, GroupsByTheClassifierAndThePurchasesFigures)
{
    // One group whose lines give 0.03 less VAT than the purchase states: its figures stand.
    addBuy("NEAR", 'G', units(12103) / 100, units(2103) / 100, {{0, 1, 10000, units(100), units(21)}});
    // Two groups: PVM1's VAT is 21 % of its taxable amount, whatever its lines stored.
    addBuy("TWO", 'G', units(230), units(30),
           {{0, 1, 10000, units(100), units(25), "S21"}, {1, 1, 10000, units(100), units(5), "S9"}});
    const std::map<QString, QDomElement> buys = purchasesOf();
    EXPECT_EQ(totalsOf(buys.at(QStringLiteral("NEAR"))), QStringList{QStringLiteral("S21 100.00 21.03")});
    // Both the stored 25 + 5 and the recomputed 21 + 9 add up to the purchase's 30.00, so the
    // total matches while the split changes. The rows contain spaces, hence the other separator.
    EXPECT_EQ(totalsOf(buys.at(QStringLiteral("TWO"))),
              QString("S21 100.00 21.00|S9 100.00 9.00").split(u'|'));
}

TEST_F(SaftPurchases, RefusalsWordForWord)
{
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the cases are plain data and their lambdas
        // capture nothing.
        std::function<void(SaftPurchases&)> spoil;
        const char* refusal;
    } cases[] = {
        {"a negative line on a received purchase",
         [](SaftPurchases& t) {
             // The first line is in order; the second, -1 at 2.00, is what the message quotes. R-1
             // above shows that a negative line is accepted on a return.
             t.addBuy("N-1", 'G', units(1), 0, {{0, 1, 10000, units(100), units(21)}, {1, -1, 200, -units(2), 0}});
         },
         "1051 Neteisingas Neigiama reikšmė \"-2.00\" -> Įsigijimo sąskaita \"N-1\"."},
        {"signs of both kinds on a return",
         [](SaftPurchases& t) {
             // A return may be all negative or all positive, as R-1 and R-2 are, but not a mix.
             // The amount quoted is that of the line which breaks with the first.
             t.addBuy("M-1", 'N', units(1), 0, {{0, 1, 10000, units(100), units(21)}, {1, -1, 200, -units(2), 0}});
         },
         "1051 Neteisingas Įsigijimo sąskaitoje \"M-1\" ir teigiamų ir neigiamų reikšmių \"-2.00\"."},
        {"the purchase's VAT 0.06 off its lines'",
         [](SaftPurchases& t) {
             // The purchase states 21.06 and its line gives 21.00. A gap of 0.03 was accepted for
             // NEAR above, so the limit lies somewhere between the two.
             t.addBuy("FAR", 'G', units(12106) / 100, units(2106) / 100, {{0, 1, 10000, units(100), units(21)}});
         },
         "1034 Matematinė klaida skaičiuojant (gauta sąskaita FAR, Apmokestinama vertė,Mokesčiai (100,00;21,06) <> "
         "i.SAF(100,00;21,00)."},
        {"no VAT group, a line of a third party's VAT",
         [](SaftPurchases& t) {
             // The amounts are those of a good purchase; the mode 'r' on the line is enough to
             // refuse it, even though the purchase itself has the code S21.
             t.addBuy("R-9", 'G', units(121), units(21), {{0, 1, 10000, units(100), units(21), "", 'r'}});
         },
         "1143 (Gauta sąskaita R-9) Mokesčiai skaičiuoti T.t. trečios šalies nenaudojama(-as)."},
        {"a purchase without its supplier",
         [](SaftPurchases& t) {
             // Goes past addBuy, which names TIEK as the supplier each time. With neither lines
             // nor an entry in place, the missing supplier is still what gets reported.
             t.parties.addPurchase({.Code = "E-1", .Date = 20240410, .Status = 'G', .TaxCode = "S21"});
         },
         "1052 Gautos sąskaitos \"E-1\" tiekėjo \"\" nėra MasterFiles.Suppliers  nėra duomenų bazėje."},
        {"an entry outside the reported period",
         [](SaftPurchases& t) {
             // The purchase itself is dated 20240410, inside the quarter, so it is the date of its
             // entry, 20240301, that is refused.
             t.addBuy("OUT", 'G', units(121), units(21), {{0, 1, 10000, units(100), units(21)}},
                      {{"6000", 1, 0}, {"4431", 0, 1}}, 20240301);
         },
         "1017 Reikšmė Gautos sąskaitos \"OUT\" registracijos ORŽ data už intervalo [2024.04.01, 2024.06.30] ribų."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        EXPECT_EQ(refusal(), QString::fromUtf8(c.refusal));
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
        // Entries go together with purchases, so no case meets the records of another. The run
        // after it must succeed on the emptied books, which shows that the refusal came from the
        // spoiled records; purchasesOf removes its file when the next case starts.
        for (db_type db : {dbGLTH, dbGLTD, dbPCHD, dbPCLN})
            clearFile(db);
        EXPECT_EQ(refusal(), QString());
    }
}

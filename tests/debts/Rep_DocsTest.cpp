// The register of money documents on a small company of its own: the orders and their
// ends, customer subtotals, the person or the bank account by kind, a customer missing from
// the register, the ranges of a kind, and the dialog's refusal of a kind without documents.
#include "debts/Rep_Docs.h"

#include "data/Cust_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"
#include "support/CustomerFiles.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"
#include "support/ViewerFiles.h"

#include <gtest/gtest.h>
#include <functional>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QToolButton>

namespace {

using namespace Qt::StringLiterals;
using vx::DocOrder;
using vx::DocRegisterRequest;
using vxtest::units;

// Expected header of payment orders, which have a bank account column where the cash orders have
// the person. It opens and closes with a line break so that it fits between "[columns]" and
// "[body]".
const QString kPaymentPage = uR"(
[page header]
 | -------- | ---------- | ---------- | ------------------------------- | -------------------- | -----------
 |   Data   |    Nr.     |  Įm.kodas  |  Klientas                       |        Sąskaita      |    Suma    
 | -------- | ---------- | ---------- | ------------------------------- | -------------------- | -----------
)"_s;

// Eight documents of four kinds, B, C, P and R, in one file. Numbers repeat from kind to kind, so
// a filter that forgot the kind would list too much.
class DocRegister : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        // Both files are opened ahead of the transaction, as none may open inside it.
        for (db_type db : {dbCUST, dbMPTH})
            file(db);
        vx::TransactionScope written(file(dbMPTH));
        docs.addCustomer({.Code = "UAB1", .Register = "111", .Name = "Pirmoji"});
        docs.addCustomer({.Code = "UAB2", .Register = "222", .Name = "Antroji"});
        // Shortens the rows below. The person is left empty for payment orders, and the bank
        // account for the cash kinds.
        auto doc = [this](char aKind, const char* aCode, int32_t aDate, const char* aPayee, int64_t aAmount,
                          const char* aAccount, const char* aPerson = "") {
            docs.addMoneyDocument({.OrderType = aKind, .Code = aCode, .Date = aDate, .Payee = aPayee,
                                   .PersonName = aPerson, .Amount = aAmount, .Account = aAccount});
        };
        // Numbers are padded on the left to ten characters, so that they sort by value: 2 comes
        // before 10.
        doc('B', "         1", 20240105, "UAB1", units(100), "LT01");
        doc('B', "         2", 20240110, "UAB2", units(50), "LT02");
        doc('B', "         3", 20240120, "UAB1", units(25), "LT01");
        // The payee GONE has no customer record, and this is also the latest payment order.
        doc('B', "         4", 20240301, "GONE", units(10), "");
        doc('R', "         1", 20240106, "UAB1", units(40), "", "Jonas Jonaitis");
        doc('C', "         1", 20240107, "UAB2", units(30), "", "Ona Onaitė");
        doc('C', "         2", 20240401, "UAB2", units(5), "", "Ona Onaitė");
        doc('P', "         1", 20240108, "UAB2", units(7), "", "Petras");
        written.Commit();
    }

    // Takes the full ranges of the kind, so a test limits the list by changing one bound.
    DocRegisterRequest request(char aKind, DocOrder aOrder)
    {
        const std::optional<vx::DocRanges> r = vx::docKindRanges(file(dbMPTH), aKind);
        // A kind without documents has no ranges. The test then fails here, and the check below
        // keeps the empty optional from being read.
        EXPECT_TRUE(r.has_value());
        DocRegisterRequest a;
        a.Kind = aKind;
        a.Order = aOrder;
        if (r) {
            a.FrNo = r->FrNo;
            a.ToNo = r->ToNo;
            a.FrCustomer = r->FrCustomer;
            a.ToCustomer = r->ToCustomer;
            a.FrDate = r->FrDate;
            a.ToDate = r->ToDate;
        }
        return a;
    }
    // Besides the grids it can hand out two numbers: the documents listed, and the documents the
    // walk went through to find them.
    TReportGrids build(const DocRegisterRequest& aRequest, int* aCount = nullptr, int* aRead = nullptr)
    {
        TReportGrids g;
        vx::RunHooks hooks;
        int read = 0;
        // The progress hook is called once for a document passed, whether it is listed or not, so
        // counting its calls measures the walk.
        hooks.progressStep = [&read] { ++read; };
        const int n = vx::buildDocRegister({&file(dbCUST), &file(dbMPTH)}, aRequest, g, hooks);
        if (aCount)
            *aCount = n;
        if (aRead)
            *aRead = read;
        return g;
    }

    // Writes the test customers and documents through the fixture's own files.
    vxtest::CustomerFiles docs{*this};
};

TEST_F(DocRegister, PaymentOrdersByDateShowTheBankAccountAndAMissingCustomersCode)
{
    int count = 0;
    // The total is 100 + 50 + 25 + 10 = 185. The customer without a record keeps a row: its code
    // takes the place of the name and the register number stays empty.
    EXPECT_TRUE(vxtest::reportMatches(build(request('B', DocOrder::Date), &count), uR"(
[title]
MOKĖJIMO NURODYMŲ REJESTRAS
NUO 2024.01.05 IKI 2024.03.01
[columns])"_s + kPaymentPage + uR"([body]
 | 2024.01.05 |          1 | 111 | Pirmoji | LT01 | 100,00
 | 2024.01.10 |          2 | 222 | Antroji | LT02 | 50,00
 | 2024.01.20 |          3 | 111 | Pirmoji | LT01 | 25,00
 | 2024.03.01 |          4 |  | GONE |  | 10,00
 | -------- | ---------- | ---------- | ------------------------------- | -------------------- | -----------
 |  |  |  |  | IŠ VISO | 185,00
)"_s));
    EXPECT_EQ(count, 4);
}

TEST_F(DocRegister, CashOrdersShowThePerson)
{
    DocRegisterRequest r = request('C', DocOrder::Number);
    // Just the two C documents appear, 30 + 5 = 35, although number 1 exists in all four kinds and
    // number 2 in two of them.
    EXPECT_TRUE(vxtest::reportMatches(build(r), uR"(
[title]
KASOS IŠLAIDŲ ORDERIŲ REJESTRAS
NUO 2024.01.07 IKI 2024.04.01
[columns]
[page header]
 | -------- | ---------- | ---------- | ------------------------------- | -------------------------------- | ------------
 |   Data   |    Nr.     |  Įm.kodas  |  Klientas                       |  Asmuo                           |     Suma    
 | -------- | ---------- | ---------- | ------------------------------- | -------------------------------- | ------------
[body]
 | 2024.01.07 |          1 | 222 | Antroji | Ona Onaitė | 30,00
 | 2024.04.01 |          2 | 222 | Antroji | Ona Onaitė | 5,00
 | -------- | ---------- | ---------- | ------------------------------- | -------------------------------- | ------------
 |  |  |  |  | IŠ VISO | 35,00
)"_s));
}

TEST_F(DocRegister, CustomerOrderSubtotalsEachCustomer)
{
    // Groups follow the customer code, GONE, UAB1, UAB2, not the printed name, which would put
    // Antroji before Pirmoji. UAB1 has 100 + 25 = 125. The customer moves from a column to the
    // subtotal row, so the header is narrower.
    const QString expected = uR"(
[title]
MOKĖJIMO NURODYMŲ REJESTRAS
NUO 2024.01.05 IKI 2024.03.01
[columns]
[page header]
 | -------- | ---------- | -------------------- | -----------
 |   Data   |    Nr.     |        Sąskaita      |    Suma    
 | -------- | ---------- | -------------------- | -----------
[body]
mBeg | 2024.03.01 |          4 |  | 10,00
 | -------- | ---------- | -------------------- | -----------
 |  |  | GONE | 10,00
mEnd | -------- | ---------- | -------------------- | -----------
mBeg | 2024.01.05 |          1 | LT01 | 100,00
 | 2024.01.20 |          3 | LT01 | 25,00
 | -------- | ---------- | -------------------- | -----------
 |  |  | Pirmoji | 125,00
mEnd | -------- | ---------- | -------------------- | -----------
mBeg | 2024.01.10 |          2 | LT02 | 50,00
 | -------- | ---------- | -------------------- | -----------
 |  |  | Antroji | 50,00
mEnd | -------- | ---------- | -------------------- | -----------
 | -------- | ---------- | -------------------- | -----------
 |  |  | IŠ VISO | 185,00
)"_s;
    EXPECT_TRUE(vxtest::reportMatches(build(request('B', DocOrder::Customer)), expected));
    // For payment orders the order by person gives the same report as the order by customer.
    EXPECT_TRUE(vxtest::reportMatches(build(request('B', DocOrder::Person)), expected));
}

TEST_F(DocRegister, ASingleCustomerHasOnlyTheTotal)
{
    DocRegisterRequest r = request('B', DocOrder::Customer);
    // With both bounds on one customer the subtotal would equal the total, so the list ends with
    // "IŠ VISO" and 100 + 25 = 125.
    r.FrCustomer = r.ToCustomer = u"UAB1"_s;
    const QString dump = vxtest::dumpReport(build(r));
    EXPECT_TRUE(dump.endsWith(uR"([body]
mBeg | 2024.01.05 |          1 | LT01 | 100,00
 | 2024.01.20 |          3 | LT01 | 25,00
 | -------- | ---------- | -------------------- | -----------
 |  |  | IŠ VISO | 125,00
)"_s)) << dump.toStdString();
}

// Each order's walk stops at the first document of the kind beyond its to-bound; documents
// of other kinds on the way are passed over.
TEST_F(DocRegister, TheWalkEndsBeyondTheToBoundOfItsKey)
{
    // Holds the order, the change to one bound, and both expected counts. The listed count alone
    // would not tell a walk that stops from one that reads on and filters.
    struct Case {
        const char* name;
        DocOrder order;
        std::function<void(DocRegisterRequest&)> narrow;
        int listed, read;
    };
    // The document that ends the walk is read but not listed, so it counts in the second number.
    // By date, five are passed up to B of 10 January, two of them listed, and B of 20 January
    // makes six.
    const Case cases[] = {
        // By date: B 05, R 06, C 07, P 08, B 10 (inside), B 20 (beyond).
        {"date", DocOrder::Date, [](DocRegisterRequest& r) { r.ToDate = 20240110; }, 2, 6},
        // By number: B 1, C 1, P 1, R 1, B 2 (inside), C 2, then B 3 beyond.
        {"number", DocOrder::Number, [](DocRegisterRequest& r) { r.ToNo = u"         2"_s; }, 2, 7},
        // By customer: B GONE, then B UAB1 beyond.
        {"customer", DocOrder::Customer, [](DocRegisterRequest& r) { r.ToCustomer = u"GONE"_s; }, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocRegisterRequest r = request('B', c.order);
        // Moves the to-bound of the walk's own key; the other ranges stay as wide as the kind.
        c.narrow(r);
        int listed = 0, read = 0;
        build(r, &listed, &read);
        EXPECT_EQ(listed, c.listed);
        // The file has eight documents, so a walk that ignored the bound would read more than any
        // of these figures.
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(DocRegister, RangesAreInclusiveOnIndexImages)
{
    // The walk goes by date while the limits are on the number, so they have to be checked on each
    // document and cannot come from the key.
    DocRegisterRequest r = request('B', DocOrder::Date);
    r.FrNo = u"         2"_s;
    r.ToNo = u"         3"_s;
    int listed = 0;
    build(r, &listed);
    EXPECT_EQ(listed, 2);
    // A new request brings back the full number range; the limits set above do not carry over.
    r = request('B', DocOrder::Number);
    r.FrCustomer = u"uab1"_s;  // typed in lower case
    r.ToCustomer = u"UAB2"_s;
    // The exact date of number 2. Number 1 of 5 January falls before it, number 4 is out by its
    // customer, and 2 and 3 are left.
    r.FrDate = 20240110;
    const TReportGrids g = build(r, &listed);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(g.sgReportLines.Cells(2, 0), u"         2"_s);
    EXPECT_EQ(g.sgReportLines.Cells(2, 1), u"         3"_s);
    // 11 to 19 January fits between number 2 of the 10th and number 3 of the 20th, so nothing is
    // listed and the count returns to 0.
    r.FrDate = 20240111;
    r.ToDate = 20240119;
    build(r, &listed);
    EXPECT_EQ(listed, 0);
}

TEST_F(DocRegister, RangesOfAKindAndOfTheFile)
{
    // The ranges come from C documents alone: both belong to UAB2, so the two customer bounds
    // coincide, although other kinds start at GONE.
    const std::optional<vx::DocRanges> cash = vx::docKindRanges(file(dbMPTH), 'C');
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->FrNo, u"         1"_s);
    EXPECT_EQ(cash->ToNo, u"         2"_s);
    EXPECT_EQ(cash->FrCustomer, u"UAB2"_s);
    EXPECT_EQ(cash->ToCustomer, u"UAB2"_s);
    EXPECT_EQ(cash->FrDate, 20240107);
    EXPECT_EQ(cash->ToDate, 20240401);
    // A kind without documents gives an empty result, not an exception; the dialog can then refuse
    // it with a message.
    EXPECT_FALSE(vx::docKindRanges(file(dbMPTH), 'D'));
    // Over the whole file the bounds may come from different kinds: GONE from a payment order, 1
    // April from a C document.
    const vx::DocRanges all = vx::docFileRanges(file(dbMPTH));
    EXPECT_EQ(all.FrCustomer, u"GONE"_s);
    EXPECT_EQ(all.ToDate, 20240401);
}

TEST_F(DocRegister, AnEmptyFileGives1020)
{
    {
        vx::TransactionScope cleared(file(dbMPTH));
        // Goes back to the first record after each deletion, until there is none left.
        for (bool ok = file(dbMPTH).StepFirstRecord(); ok; ok = file(dbMPTH).StepFirstRecord())
            file(dbMPTH).DeleteRecord();
        cleared.Commit();
    }
    try {
        // Unlike a missing kind, an empty file is an error: the call throws.
        vx::docFileRanges(file(dbMPTH));
        FAIL() << "no error";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), u"Nėra nei vieno Banko/kasos įrašo."_s);
    }
}

// ---- the dialog ----

class DocRegisterForm : public DocRegister {
protected:
    // Delivers the events the dialog has posted to itself, so its fields can be read at once. The
    // tests delete it themselves.
    TDocReportForm* open()
    {
        auto* f = new TDocReportForm(&main);
        QCoreApplication::sendPostedEvents(f);
        return f;
    }
    // Finds viewers as descendants of the main window, which is the dialog's parent too.
    QList<TReportForm*> viewers() const { return main.findChildren<TReportForm*>(); }
    QWidget main;
};

TEST_F(DocRegisterForm, AKindWithoutDocumentsIsRefused)
{
    ASSERT_NE(RegisteredDialog(QStringLiteral("TDocReportForm")), nullptr);
    TDocReportForm* f = open();
    // The dialog opens on payment orders and offers their full ranges: numbers 1 to 4, 5 January
    // to 1 March.
    EXPECT_EQ(f->rgSort->checkedId(), 1);
    EXPECT_EQ(f->elFrNo->text(), u"         1"_s);
    EXPECT_EQ(f->elToNo->text(), u"         4"_s);
    EXPECT_EQ(f->dtFrDate->Date(), QDate(2024, 1, 5));
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 3, 1));
    QToolButton* print = f->Button(bbiPRINT);
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isEnabled());
    // Leaves the list of messages to the click that follows.
    boxes.clear();
    // The second button is the kind D, which has no documents.
    f->rgType->button(1)->click();
    EXPECT_EQ(boxes.texts(), QStringList{u"Nėra nei vieno Debeto pavedimo įrašo."_s});
    // The refused kind blocks the report and its own button, while the texts of the previous kind
    // remain in the fields.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(f->rgType->button(1)->isEnabled());
    EXPECT_EQ(f->elToNo->text(), u"         4"_s);  // the payment orders' ranges stay
    // The key must be refused as well as the button, or it would start a report with the old
    // ranges under the new kind.
    f->F10Click();
    EXPECT_TRUE(viewers().isEmpty());
    // A kind with documents lifts the refusal: printing works again, and the refused button can be
    // tried once more.
    f->rgType->button(2)->click();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(f->rgType->button(1)->isEnabled());
    EXPECT_EQ(f->mpType, 'R');
    // There is one R document, so its 6 January is both ends of the range.
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 1, 6));
    f->F10Click();
    ASSERT_EQ(viewers().size(), 1);
    TReportForm* v = viewers().front();
    EXPECT_EQ(v->ReportNo, vx::kDocRegisterReport);
    EXPECT_TRUE(v->windowTitle().startsWith(u"Kasos pajamų orderių rejestras ("_s)) << v->windowTitle().toStdString();
    EXPECT_TRUE(vxtest::dumpReport(v->Grids).contains(u" | 2024.01.06 |          1 | 111 | Pirmoji | Jonas Jonaitis | 40,00"_s));
    delete v;
    delete f;
}

// The title states the kind and the period: the number and customer ranges and the order of a
// run name its file.
TEST_F(DocRegisterForm, EveryRunOfOtherChoicesWritesAFileOfItsOwn)
{
    vxtest::ViewerFiles files;
    TDocReportForm* f = open();
    // Kept before the first run, since every run begins by putting these texts back.
    const QStringList offered{f->elFrNo->text(), f->elToNo->text(), f->elfrCustomer->text(), f->elToCustomer->text()};
    files.expectOwnFiles(
        [&](const std::function<void()>& aChoose) {
            f->elFrNo->setText(offered[0]);
            f->elToNo->setText(offered[1]);
            f->elfrCustomer->setText(offered[2]);
            f->elToCustomer->setText(offered[3]);
            // The order the dialog opens with, restored in case the run before chose another.
            f->rgSort->button(1)->setChecked(true);
            // One change after the reset. The case of one customer sets the upper bound to the
            // offered lower one, so both stand on GONE.
            aChoose();
            f->F10Click();
            return files.exportedFrom(main);
        },
        {
            {"the offer", [] {}},
            {"numbers to 2", [&] { f->elToNo->setText(u"         2"_s); }},
            {"one customer", [&] { f->elToCustomer->setText(offered[2]); }},
            {"by number", [&] { f->rgSort->button(0)->setChecked(true); }},
        });
    delete f;
}

TEST_F(DocRegisterForm, ADateBeforeTheFromDateDisablesTheReport)
{
    TDocReportForm* f = open();
    // Four days before the offered from date of 5 January.
    f->dtToDate->setDate(QDate(2024, 1, 1));
    // Called directly after the date is set, so the check has run before the colours are read.
    f->dtDateChange();
    // Both dates are marked, as either of them may be the wrong one.
    EXPECT_EQ(f->dtFrDate->Color(), kDateErrorColor);
    EXPECT_EQ(f->dtToDate->Color(), kDateErrorColor);
    EXPECT_FALSE(f->Button(bbiPRINT)->isEnabled());
    // Equal dates are a valid period of one day, so the report is available again.
    f->dtToDate->setDate(QDate(2024, 1, 5));
    f->dtDateChange();
    EXPECT_TRUE(f->Button(bbiPRINT)->isEnabled());
    delete f;
}

TEST_F(DocRegisterForm, TheBrowserListsOnlyTheKindAndWritesItsItem)
{
    TDocReportForm* f = open();
    f->resize(800, 400);
    f->rgType->button(4)->click();  // cash disbursement orders
    // An empty text makes the browse start at the first item of the key.
    f->elToCustomer->setText(QString());
    f->sbMPClick(f->elToCustomer);
    ASSERT_TRUE(f->LookupFromMP);
    // The key holds the payee and the order type, so the browser can go by customer and still keep
    // to one kind.
    EXPECT_EQ(f->LookupFromMP->KeyNo(), keys::MPTH::PayeeCodeOrderType);
    EXPECT_EQ(f->LookupFromMP->RecList().size(), 2u);  // the two C orders of UAB2
    f->LookupDblClick();
    EXPECT_EQ(f->elToCustomer->text(), u"UAB2"_s);
    // Earlier than every document. The first of the file are a B of 5 January and an R of 6
    // January, and the browser must pass both to offer the C of the 7th.
    f->dtToDate->setDate(QDate(2024, 1, 1));
    // For a date the button is passed, not an edit. It selects the date key and the date field
    // that receives the item.
    f->sbMPClick(f->sbToDate);
    ASSERT_TRUE(f->LookupFromMP);
    EXPECT_EQ(f->LookupFromMP->KeyNo(), keys::MPTH::DateOrderType);
    f->LookupDblClick();
    EXPECT_EQ(f->dtToDate->Date(), QDate(2024, 1, 7));
    delete f;
}

}  // namespace

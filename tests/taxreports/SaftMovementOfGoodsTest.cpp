// The audit file's movements of goods on small books: which documents and lines move, their
// kinds and sides, the order of the walk and the running line numbers, the totals of what is
// written, the GL transaction of each document and the control accounts; then the checks of
// the documents against the cards and of the cards against the documents, word for word,
// and the dialog's options that let each kind pass; and a stop asked inside a section.
#include "SaftFileFixture.h"

#include "data/DUtils.h"
#include "data/GnrlLayout.h"
#include "data/KBL.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "stock/Prod_Det.h"
#include "support/CustomerFiles.h"
#include "support/ProductFiles.h"
#include "support/SchemaCheck.h"
#include "taxreports/SaftCollections.h"
#include "taxreports/SaftMovementChecks.h"
#include "taxreports/SaftMovementOfGoods.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;

namespace {

// Dates are whole numbers of the form yyyymmdd, so they compare in calendar order. This one lies
// inside the first quarter of 2024, which writeQuarter reports.
constexpr std::int32_t kJan10 = 20240110;

// A product line of a document; by default on the card 2040/PR/S1.
struct GoodsLine {
    const char* Product = "PR";
    // A whole number of the smallest steps the card counts in; Decimal says how many of its digits
    // are decimals. 25 with Decimal 1 is 2.5 units, and with Decimal 0 it is 25.
    std::int32_t Units = 1;
    // Goes into the document line and, through cardOf, into the card's record as well, so it has
    // to agree with the decimals of the card the fixture added: 0 for PR, 1 for PK.
    std::uint8_t Decimal = 0;
    double Cost = 100;  // cents per unit
    // The file shows it in capitals, and a line with an empty measure is expected there as VNT
    // too.
    const char* Measure = "vnt";
    const char* CtrlAcct = "2040";
    const char* Store = "S1";
};

// A document of the books; its GL entry is made on its date unless Entry says otherwise
// (-1: none), and its card lines with it unless CardLines is off.
struct GoodsDocument {
    const char* Code;
    std::int32_t Date = kJan10;
    // The letters depend on the side: 'N' is a return to the supplier for buy but a write-off for
    // sell, where a return from the buyer is 'G'. buy and sell choose the kind of the card line by
    // it.
    char Status = 'A';
    // The double braces give one default line, one unit of PR, and not an empty list; cases that
    // name no lines rely on that unit.
    std::vector<GoodsLine> Lines = {{}};
    char InvType = 'P';
    // The documents that move goods keep 'P'. With 'a' a purchase's stock action is the asset's,
    // and with 'n' an invoice is annulled; neither is written as a movement.
    char Mode = 'P';
    const char* Payee = "ALFA";     // a sales invoice's buyer
    const char* Customer = "MES";   // a sales invoice's customer
    // A positive number is stored as it stands, which lets a case point the document at a
    // transaction dated outside the period.
    std::int32_t Entry = 0;
    // Switched off where a case writes card lines that differ from the document, or where the
    // product has no card to write them to.
    bool CardLines = true;
    const char* TaxCode = "";  // with one, the invoice sections list the document too
};

// The small company behind the tests: accounts, one journal, two parties and three cards. buy and
// sell add a document together with its GL entry and card lines, so that the books agree by
// default and a test spoils just the one thing it is about. movementsOf and refusal then write the
// file and give back the section or the error. The members are public because the parameterised
// cases fill the books through a reference to this object.
class SaftMovements : public vxtest::SaftFileCompany {
public:
    SaftMovements() : parties(*this), goods(*this)
    {
        addMapped("2040", "2040");
        addMapped("2045", "2040");
        addMapped("5000", "5000", 'P');
        // A summary account, type 'S'. SummaryControlAccount names it on a line and expects the
        // refusal that it is not a detail account.
        addAccount({.Code = "20", .AccType = 'S'});
        addJournal({"BENDR"});
        parties.addCustomer({.Code = "ALFA"});
        parties.addCustomer({.Code = "TIEK"});
        addStockedCard("PR");
        addStockedCard("PK", 1);
        // Made an assembly by 'T'. Kit lines are not written as movements, yet a purchase's kit is
        // still compared with this card, while an invoice's is not.
        addStockedCard("KIT", 0, 'T');
    }

    // A card stocked in the period, so that it takes part in the card check.
    product_header_record_type addStockedCard(const char* aProduct, std::uint8_t aDecimal = 0, char aAssembly = 'N',
                                              const char* aCtrlAcct = "2040", const char* aStore = "S1")
    {
        product_header_record_type c = vxtest::productCard(aCtrlAcct, aProduct, aStore, aDecimal, 'F', aAssembly);
        // The date inside the quarter brings the card into the check. The OLD card of
        // CardNotStockedInThePeriod has both its dates in December and is passed over, although
        // its line names a document that does not exist.
        c.LstPrchDate = 20240101;
        goods.addCard(c);
        return c;
    }

    static product_header_record_type cardOf(const GoodsLine& aLine)
    {
        // Builds the record that identifies the card and adds nothing to the books; the card
        // itself has to come from addStockedCard or goods.addCard.
        return vxtest::productCard(aLine.CtrlAcct, aLine.Product, aLine.Store, aLine.Decimal);
    }

    std::int32_t entryOf(const GoodsDocument& aDocument)
    {
        // Any negative Entry becomes 0, a document without a link. The movements must then look
        // for an entry whose description names the document, or refuse it.
        if (aDocument.Entry != 0)
            return aDocument.Entry < 0 ? 0 : aDocument.Entry;
        // The amounts are always 1 on each side, whatever the lines cost, and the accounts always
        // 2040 and 5000. A document on another control account therefore has an entry that does
        // not mention it.
        return addTransaction("BENDR", aDocument.Date, {{"2040", 1, 0}, {"5000", 0, 1}});
    }

    // Returns the document's GL entry.
    std::int32_t buy(const GoodsDocument& d)
    {
        purchase_header_record_type p{};
        p.PrchCode.setRaw(d.Code);
        p.Date = d.Date;
        // entryOf may add a transaction to the books, so it is called once for each document; the
        // number is kept in the header and returned for the test to compare.
        p.TransNo = entryOf(d);
        p.Status = d.Status;
        p.Mode = d.Mode;
        p.InvType = d.InvType;
        // The file shows these two as SupplierID TIEK and CustomerID MES; on a purchase the
        // company itself is the customer.
        p.From.Code.setRaw("TIEK");
        p.SoldTo.Code.setRaw("MES");
        p.Tax.Code.setRaw(d.TaxCode);
        insert(dbPCHD, p);
        // Stored line numbers start at 0 in each document and count service lines too. They are
        // not the file's LineNumber, which starts at 1 and runs on across documents.
        std::uint16_t no = 0;
        for (const GoodsLine& l : d.Lines) {
            purchase_detail_record_type line{};
            line.PrchCode.setRaw(d.Code);
            line.LineNo = no++;
            line.ItemCtrlAcct.setRaw(l.CtrlAcct);
            line.ItemProdCode.setRaw(l.Product);
            line.ItemStore.setRaw(l.Store);
            line.ItemMeasure.setText(QString::fromUtf8(l.Measure));
            line.Decimal = l.Decimal;
            line.Quantity = l.Units;
            line.UnitCost = l.Cost;
            insert(dbPCLN, line);
            // An empty product makes a service line, which has no card. A returned purchase leaves
            // the stock as 'F'; a purchase in any other state comes in as '+'.
            if (d.CardLines && *l.Product)
                cardLine(l, d.Status == 'N' ? 'F' : '+', d.Date, l.Units, d.Code, dbPCHD);
        }
        return p.TransNo;
    }

    std::int32_t sell(const GoodsDocument& d)
    {
        invoice_header_record_type inv{};
        inv.InvCode.setRaw(d.Code);
        inv.Date = d.Date;
        inv.TransNo = entryOf(d);
        inv.Status = d.Status;
        inv.Mode = d.Mode;
        inv.InvType = d.InvType;
        // Payee becomes the file's CustomerID, ALFA by default. The record's Customer is the
        // company itself, which the file shows as SupplierID.
        inv.Payee.Code.setRaw(d.Payee);
        inv.Customer.Code.setRaw(d.Customer);
        inv.Tax.Code.setRaw(d.TaxCode);
        insert(dbINVC, inv);
        std::uint16_t no = 0;
        for (const GoodsLine& l : d.Lines) {
            invoice_detail_record_type line{};
            line.InvCode.setRaw(d.Code);
            line.LineNo = no++;
            line.Item.CtrlAcct.setRaw(l.CtrlAcct);
            line.Item.ProdCode.setRaw(l.Product);
            line.Item.Store.setRaw(l.Store);
            line.Item.Measure.setText(QString::fromUtf8(l.Measure));
            line.Item.Decimal = l.Decimal;
            line.Item.Units = l.Units;
            // The cost goes into the purchase part of the line, and the file's BookValue comes
            // from it: 4 units at 150 cents give 6.00. No selling price is filled in.
            line.Prch.UnitCost = l.Cost;
            insert(dbINLN, line);
            // The mirror of buy: a returned sale comes back as '+', any other state goes out as
            // 'F'. The database number dbINVC marks the line as naming an invoice and not a
            // purchase.
            if (d.CardLines && *l.Product)
                cardLine(l, d.Status == 'G' ? '+' : 'F', d.Date, l.Units, d.Code, dbINVC);
        }
        return inv.TransNo;
    }

    // A stock line of the line's card, naming document aDoc.
    void cardLine(const GoodsLine& aLine, char aKind, std::int32_t aDate, std::int32_t aUnits, const char* aDoc,
                  std::uint8_t aDb = dbPCHD)
    {
        // The quantity is aUnits and not the line's own Units, which is how a case makes the card
        // differ from the document. aDb defaults to purchases, so a line naming an invoice has to
        // pass dbINVC.
        goods.addLine(cardOf(aLine), {aKind, aDate, aUnits, aLine.Cost, "", aDoc, 0, aDb});
    }

    // One run over the first quarter, both as the selection and as the reported period, so
    // that the accounts are written as well.
    void writeQuarter()
    {
        lastRun = run(SaftChart::Other, {20240101, 20240331}, {20240101, 20240331});
        // The options belong to the run, so they are copied after it is made and before the file
        // is written. A test has to set ignoreMovements before it calls movementsOf or refusal.
        lastRun->IgnoreMovements = ignoreMovements;
        WriteSaftFile(*lastRun, {}, StandardSaftSections(), path(), {}, vx::RunHooks{});
    }

    QDomElement movementsOf()
    {
        // Takes away the file of an earlier call, so that what is read back can only come from
        // this run.
        QFile::remove(path());
        writeQuarter();
        // Kept in the fixture so that a test can go on to look at other sections of the same file,
        // as the control account test does with the chart. Each call replaces it.
        doc_ = written();
        // A null element when the file has no such section, which is how a test sees that nothing
        // moved.
        return elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments/MovementOfGoods"));
    }

    // Gives the error as its code, a space and its message, or an empty string when the file was
    // written; the cases use the empty string for "passes". An exception of another type is not
    // caught here and fails the test.
    QString refusal()
    {
        // Without this a file from an earlier call would still be there, and the check that a
        // refusal leaves the folder empty would fail for the wrong reason.
        QFile::remove(path());
        try {
            writeQuarter();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::CustomerFiles parties;
    vxtest::ProductFiles goods;
    QDomDocument doc_;
};

// One text for each aRepeated child, in file order. A child that lacks aPath adds an empty string,
// so the list is as long as the number of children and a missing element shows up in the
// comparison.
QStringList texts(const QDomElement& aParent, const QString& aRepeated, const QString& aPath)
{
    QStringList out;
    for (QDomElement e = aParent.firstChildElement(aRepeated); !e.isNull(); e = e.nextSiblingElement(aRepeated))
        out << elementAt(e, aPath).text();
    return out;
}

// Every Line of the movements, in the file's order.
std::vector<QDomElement> movementLines(const QDomElement& aMovements)
{
    // Flattens the two levels, movements and their Lines, so that the running line numbers can be
    // compared across documents.
    std::vector<QDomElement> out;
    for (QDomElement m = aMovements.firstChildElement(QStringLiteral("StockMovement")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("StockMovement")))
        for (QDomElement l = elementAt(m, QStringLiteral("Lines")).firstChildElement(QStringLiteral("Line"));
             !l.isNull(); l = l.nextSiblingElement(QStringLiteral("Line")))
            out.push_back(l);
    return out;
}

}  // namespace

TEST_F(SaftMovements, DocumentsOfThePeriodInTurnsWithTheirLines)
{
    // Just the first line is written: 10 units at 150 cents, a book value of 15.00. buy still
    // writes the kit's 5 units to its card, because the purchase check compares kits and would
    // refuse the document otherwise.
    const std::int32_t p1 = buy({.Code = "P-1",
                                 .Lines = {{.Units = 10, .Cost = 150}, {.Product = ""}, {.Product = "KIT", .Units = 5}}});
    // The measure "kg" has to come out as KG, and the type 'X' as its own document name.
    const std::int32_t s1 = sell({.Code = "S-1", .Date = 20240115, .Status = 'I',
                                  .Lines = {{.Units = 4, .Cost = 150, .Measure = "kg"}}, .InvType = 'X'});
    // A purchase returned to the supplier: 3 units on the credit side under the type PRG.
    const std::int32_t p2 = buy({.Code = "P-2", .Date = 20240120, .Status = 'N', .Lines = {{.Units = 3, .Cost = 150}},
                                 .InvType = 'K'});
    const std::int32_t s2 = sell({.Code = "S-2", .Date = 20240125, .Status = 'G', .Lines = {{.Cost = 150}},
                                  .InvType = 'V'});
    // Its stock action is the asset's: no movement, but its turn passes.
    buy({.Code = "P-3", .Date = 20240125, .Lines = {{.Units = 7}}, .Mode = 'a', .CardLines = false});
    // Written off to the company itself; 2.5 units of one decimal without a unit.
    const std::int32_t s3 = sell({.Code = "S-3", .Date = 20240130, .Status = 'N',
                                  .Lines = {{.Cost = 150}, {.Product = "PK", .Units = 25, .Decimal = 1, .Cost = 200,
                                                            .Measure = ""}},
                                  .Payee = "MES"});
    sell({.Code = "S-4", .Date = 20240131, .Lines = {{.Product = "KIT", .Units = 2}}});  // kits alone: none
    // It makes no movement, but its 'F' line on the PR card falls in the period; the card check
    // has to accept an invoice in this state.
    sell({.Code = "S-5", .Date = 20240131, .Status = 'k'});                             // written off earlier
    // Card lines are off because a line naming an annulled invoice is refused, as the case
    // InvoiceAnnulled shows, and this run has to succeed.
    sell({.Code = "S-6", .Date = 20240201, .Mode = 'n', .CardLines = false});           // annulled
    buy({.Code = "P-4", .Date = 20240405});                                              // after the period

    const QDomElement m = movementsOf();
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("MovementReference")),
              QString("P-1 S-1 P-2 S-2 S-3").split(u' '));
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("MovementDate")),
              QString("2024-01-10 2024-01-15 2024-01-20 2024-01-25 2024-01-30").split(u' '));
    // A returned sale keeps the type PARD of an ordinary sale; S-1 and S-2 differ only in the
    // debit and credit side of their lines.
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("MovementType")),
              QString("PIR PARD PRG PARD N").split(u' '));
    // S-3 has the same InvType 'P' as P-1 but is named Nurašymas: a written-off invoice does not
    // take its name from InvType.
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("DocumentReference/DocumentType")),
              QString::fromUtf8("PVM SF|Išrašyta sąskaita|Kvitas|Važtaraštis|Nurašymas").split(u'|'));
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("DocumentReference/DocumentNumber")),
              QString("P-1 S-1 P-2 S-2 S-3").split(u' '));
    const QStringList entries{QString::number(p1), QString::number(s1), QString::number(p2), QString::number(s2),
                              QString::number(s3)};
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("GLTransactionID")), entries);
    EXPECT_EQ(childNames(m.firstChildElement(QStringLiteral("StockMovement"))),
              QString("MovementReference MovementDate MovementType DocumentReference Lines GLTransactionID")
                  .split(u' '));

    // The kit's and the service's lines are neither written nor counted; the numbers run on.
    QStringList rows;
    // Each line of the file becomes one string of its twelve values, so that one comparison covers
    // the values, the order and the number of lines.
    for (const QDomElement& l : movementLines(m)) {
        QStringList row;
        for (const char* name : {"LineNumber", "AccountID", "TransactionID", "CustomerID", "SupplierID", "ProductCode",
                                 "Quantity", "UnitOfMeasure", "UOMToUOMPhysicalStockConversionFactor", "BookValue",
                                 "MovementSubType", "DebitCreditIndicator"})
            row << elementAt(l, QString::fromLatin1(name)).text();
        rows << row.join(u' ');
    }
    // The markers %1 to %5 are for the transaction numbers, known only once the documents are in
    // the books. D is goods coming in and K goods going out. ProductCode is product, store and
    // control account joined by colons. The last row shows the decimals at work: 25 steps of one
    // decimal are 2.5 units, and at 200 cents each 5.00. Both lines of S-3 carry the same
    // transaction.
    const QString rowsWanted[] = {
        "1 2040 %1 MES TIEK PR:S1:2040 10.0000000000 VNT 1 15.00 PIR D",
        "2 2040 %2 ALFA MES PR:S1:2040 4.0000000000 KG 1 6.00 PARD K",
        "3 2040 %3 MES TIEK PR:S1:2040 3.0000000000 VNT 1 4.50 PRG K",
        "4 2040 %4 ALFA MES PR:S1:2040 1.0000000000 VNT 1 1.50 PARD D",
        "5 2040 %5 MES MES PR:S1:2040 1.0000000000 VNT 1 1.50 N K",
        "6 2040 %5 MES MES PK:S1:2040 2.5000000000 VNT 1 5.00 N K",
    };
    QStringList wanted;
    // A copy of each row, since replace changes the string in place. The markers hold for up to
    // nine entries; with ten, %1 would also match the start of %10.
    for (QString w : rowsWanted) {
        for (int i = 0; i < entries.size(); ++i)
            w.replace(u'%' + QString::number(i + 1), entries[i]);
        wanted << w;
    }
    EXPECT_EQ(rows, wanted);
    EXPECT_EQ(childNames(movementLines(m).front()),
              QString("LineNumber AccountID TransactionID CustomerID SupplierID ProductCode Quantity UnitOfMeasure "
                      "UOMToUOMPhysicalStockConversionFactor BookValue MovementSubType DebitCreditIndicator")
                  .split(u' '));

    // The count is that of the lines written; received: the purchase and the returned sale.
    EXPECT_EQ(elementAt(m, QStringLiteral("NumberOfMovementLines")).text(), QString::number(rows.size()));
    // 10 units bought on P-1 and 1 returned by the buyer on S-2.
    EXPECT_EQ(elementAt(m, QStringLiteral("TotalQuantityReceived")).text(), QStringLiteral("11.0000000000"));
    // 4 sold on S-1, 3 sent back on P-2, and 1 and 2.5 written off on S-3. Returns count on the
    // side they move to and are not taken off the other total.
    EXPECT_EQ(elementAt(m, QStringLiteral("TotalQuantityIssued")).text(), QStringLiteral("10.5000000000"));
}

TEST_F(SaftMovements, NothingToMoveStillChecksTheCards)
{
    buy({.Code = "P-3", .Lines = {{.Units = 7}}, .Mode = 'a', .CardLines = false});
    sell({.Code = "S-1", .Lines = {{.Product = ""}}});
    // The empty braces are a default line, so this falls on the PR card. No document X-1 exists in
    // the books.
    cardLine({}, '+', 20240201, 1, "X-1");
    EXPECT_EQ(refusal(), QString::fromUtf8("1052 Dokumento \"X-1\" nurodytos prekės \"PR\" judėjime 2024-02-01  nėra "
                                           "duomenų bazėje."));
    EXPECT_TRUE(folderFiles().isEmpty());

    // The first option lets a card line with an unknown document pass. With the refusal gone the
    // file is written, but without the section.
    ignoreMovements[0] = true;  // "Nerastas dokumentas"
    EXPECT_TRUE(movementsOf().isNull());
    // The same file as the line above, kept in doc_. No document here has a tax code, so the
    // invoice sections have nothing to list either and the parent element is left out.
    EXPECT_TRUE(elementAt(doc_.documentElement(), QStringLiteral("SourceDocuments")).isNull());
}

TEST_F(SaftMovements, AControlAccountOfTheLinesJoinsTheAccounts)
{
    // A card on 2045 with no stock: neither the physical stock nor an entry names the account.
    goods.addCard("2045", "PX", "S1");
    // The GL entry made for it is on 2040 and 5000, so 2045 can reach the accounts only through
    // this line's control account.
    buy({.Code = "P-1", .Lines = {{.Product = "PX", .Units = 2, .CtrlAcct = "2045"}}});
    const QDomElement m = movementsOf();
    EXPECT_EQ(texts(m.firstChildElement(QStringLiteral("StockMovement")).firstChildElement(QStringLiteral("Lines")),
                    QStringLiteral("Line"), QStringLiteral("AccountID")),
              QStringList{QStringLiteral("2045")});
    const QStringList accounts = texts(elementAt(doc_.documentElement(), QStringLiteral("MasterFiles/GeneralLedgerAccounts")),
                                       QStringLiteral("Account"), QStringLiteral("AccountID"));
    EXPECT_TRUE(accounts.contains(QStringLiteral("2045"))) << accounts.join(u' ').toStdString();
}

TEST_F(SaftMovements, ADocumentWithoutItsLinkTakesTheEntryNamingItAlone)
{
    // Added first and on the same date, with a description that contains "P-9" as the start of
    // "P-91". A search that took the first text containing the number would stop here; the entry
    // wanted is the second, where a comma ends the number.
    const std::int32_t longer = addTransaction("BENDR", kJan10, {{"2040", 1, 0}, {"5000", 0, 1}});
    setDescription(longer, "Pirkimas P-91");
    const std::int32_t named = addTransaction("BENDR", kJan10, {{"2040", 1, 0}, {"5000", 0, 1}});
    setDescription(named, "Gauta P-9, sandėlis");
    buy({.Code = "P-9", .Entry = -1});
    const QDomElement m = movementsOf();
    EXPECT_EQ(texts(m, QStringLiteral("StockMovement"), QStringLiteral("GLTransactionID")),
              QStringList{QString::number(named)});
}

TEST_F(SaftMovements, ANumberInsideALongerNumberNamesNoEntry)
{
    // The number 15 is the start of 150, and no other entry mentions it, so the purchase is
    // refused instead of being given this transaction.
    const std::int32_t longer = addTransaction("BENDR", kJan10, {{"2040", 1, 0}, {"5000", 0, 1}});
    setDescription(longer, "Sąskaita 150");
    buy({.Code = "15", .Entry = -1});
    EXPECT_EQ(refusal(), QStringLiteral("1052 ") + IntDate2Str4(kJan10) +
                             QString::fromUtf8(" gautos sąskaitos \"15\" registracija ORŽ  nėra duomenų bazėje."));
}

TEST_F(SaftMovements, AFailedReadAnywhereLeavesNoFile)
{
    buy({.Code = "P-1", .Lines = {{.Units = 10}, {.Product = "KIT", .Units = 5}}});
    sell({.Code = "S-1", .Date = 20240115, .Lines = {{.Units = 4}}});
    buy({.Code = "P-2", .Date = 20240120, .Status = 'N', .Lines = {{.Units = 3}}});
    sell({.Code = "S-2", .Date = 20240125, .Status = 'G'});
    // A clean run first: the fixture opens each file once and keeps it.
    EXPECT_EQ(movementLines(movementsOf()).size(), 4u);
    EXPECT_GT(failedReadsLeaveNoFile([this] { writeQuarter(); }), 100);
}

// A stop asked while a section walks its records ends the run there, at the first record or
// a later one: no file of the run and no part beside the target, the older file as it was.
TEST_F(SaftMovements, AStopInASectionLeavesTheOlderFile)
{
    // The sales below carry this code so that the sales invoice section has records to walk as
    // well; the stops at step 17 need them.
    addVatCode("S21", "PVM1", "A0*21%");
    changeSettings("DEFAULT INVOICE", [](QByteArray& r) {
        // The account field is ten bytes wide. Ten bytes are replaced by ten, the text filled up
        // with zero bytes, so the record keeps its length and the fields after it stay in place.
        r.replace(vx::gnrl::ServiceRevenueAcctAt, 10, QByteArray("5000").leftJustified(10, '\0'));
    });
    // Several documents on each side, with two lines each, give the walks enough records for a
    // stop at the fourth, fifth or sixth call to fall inside them.
    for (const char* code : {"P-1", "P-2"})
        buy({.Code = code, .Lines = {{.Units = 5}, {.Product = "PK", .Units = 20, .Decimal = 1}}});
    for (const char* code : {"S-1", "S-2", "S-3"})
        sell({.Code = code, .Date = 20240115, .Lines = {{.Units = 1}, {.Product = "PK", .Units = 10, .Decimal = 1}},
              .TaxCode = "S21"});
    // The movements' first pass shows bars of the invoices' names: the step display tells
    // the sections apart.
    const struct {
        int step;
        const char* bar;
        int call;  // the call of the stop seam, counted from the bar's start, that asks to stop
    } cases[] = {
        {15, "DK žurnalai->", 1}, {15, "DK žurnalai->", 4}, {17, "Išrašytos sąskaitos->", 1},
        {17, "Išrašytos sąskaitos->", 5}, {20, "Prekės->", 1}, {20, "Prekės->", 6},
    };
    for (const auto& c : cases) {
        const QString bar = QString::fromUtf8(c.bar);
        SCOPED_TRACE(std::string(c.bar) + " call " + std::to_string(c.call));
        {
            // The inner block closes the file before the run starts, so that the five bytes are on
            // disk when the run meets them.
            QFile older(path());
            ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
            older.write("older");
        }
        // Set by the step callback given to WriteSaftFile, while title and calls follow the
        // progress bar. Together they say where the run is when it asks whether to stop.
        int step = 0;
        QString title;
        int calls = 0;
        bool stopped = false;
        vx::RunHooks hooks;
        hooks.progressStart = [&](int, const QString& aTitle) {
            title = aTitle;
            // Counting starts again with each bar, so that a bar shown earlier under the same name
            // does not use up the calls.
            calls = 0;
        };
        hooks.stopRequested = [&] {
            // The order matters: the counter rises only when both step and bar match. With call 4
            // the first three matching questions answer no and the fourth yes, as does any later
            // one within that bar.
            if (step != c.step || title != bar || ++calls < c.call)
                return false;
            stopped = true;
            return true;
        };
        const std::unique_ptr<SaftRun> r = run();
        EXPECT_THROW(WriteSaftFile(*r, {}, StandardSaftSections(), path(), {[&](int k) { step = k; }, {}}, hooks),
                     vx::RunStopped);
        // Shows that the exception came from this hook. If a step number or a bar's name changed,
        // the hook would never answer yes and this would point to it.
        EXPECT_TRUE(stopped);
        // The target is the only file left, so no partial file remains beside it.
        EXPECT_EQ(folderFiles(), QStringList{QFileInfo(path()).fileName()});
        QFile kept(path());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Sixteen bytes are enough to tell: a longer file would still differ from "older", and a
        // failure does not print the whole file.
        EXPECT_EQ(kept.readAll().left(16), QByteArray("older"));
    }
    // Unstopped, the same books make a valid file with every section of the table.
    QFile::remove(path());
    WriteSaftFile(*run(), {}, StandardSaftSections(), path(), {}, vx::RunHooks{});
    const QDomDocument doc = written();
    for (const char* section :
         {"GeneralLedgerEntries", "SourceDocuments/SalesInvoices", "SourceDocuments/MovementOfGoods"})
        EXPECT_FALSE(elementAt(doc.documentElement(), QString::fromLatin1(section)).isNull()) << section;
}

// One case of the refusals and of what passes: the books it adds to the fixture's cards, the
// options ticked, and the message (empty: the file is written).
struct MovementCase {
    const char* Name;
    // Run on the live fixture inside the test body, after the constructor has set up accounts and
    // cards, so a case adds only what is special to it.
    std::function<void(SaftMovements&)> Books;
    // In this order: card lines whose document is not found, purchases that differ from the cards,
    // invoices that differ from the cards. True lets the mismatch pass.
    std::array<bool, 3> Ignore;
    // The marker {date} is replaced in the test body by the text of kJan10.
    QString Refusal;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside MovementCase.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const MovementCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class SaftMovementCases : public SaftMovements, public ::testing::WithParamInterface<MovementCase> {};

TEST_P(SaftMovementCases, RefusedWordForWordOrWritten)
{
    GetParam().Books(*this);
    // Has to come before refusal, which hands these options to the run it makes.
    ignoreMovements = GetParam().Ignore;
    const QString date = IntDate2Str4(kJan10);
    const QString wanted = QString(GetParam().Refusal).replace(QStringLiteral("{date}"), date);
    EXPECT_EQ(refusal(), wanted);
    // A passing case must also give a file that fits the schema; a refused one must leave nothing
    // in the folder.
    if (wanted.isEmpty())
        EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString());
    else
        EXPECT_TRUE(folderFiles().isEmpty());
}

const std::array<bool, 3> kCheckAll{false, false, false};
const std::array<bool, 3> kNoDocuments{true, false, false};
const std::array<bool, 3> kNoPurchases{false, true, false};
const std::array<bool, 3> kNoSales{false, false, true};

QString utf8(const char* aText) { return QString::fromUtf8(aText); }

INSTANTIATE_TEST_SUITE_P(
    Movements, SaftMovementCases,
    ::testing::Values(
        // The document's GL transaction.
        MovementCase{"PurchaseWithoutEntry", [](SaftMovements& b) { b.buy({.Code = "P-9", .Entry = -1}); }, kCheckAll,
                     utf8("1052 {date} gautos sąskaitos \"P-9\" registracija ORŽ  nėra duomenų bazėje.")},
        MovementCase{"InvoiceWithoutEntry", [](SaftMovements& b) { b.sell({.Code = "S-9", .Entry = -1}); }, kCheckAll,
                     utf8("1052 {date} išrašytos sąskaitos \"S-9\" registracija ORŽ  nėra duomenų bazėje.")},
        MovementCase{"PurchaseEntryAfterThePeriod",
                     [](SaftMovements& b) {
                         // The transaction is made first and its number given to the document. The
                         // purchase itself is dated 10 January, so it is in the period and only
                         // its entry falls outside.
                         b.buy({.Code = "P-9",
                                .Entry = b.addTransaction("BENDR", 20240405, {{"2040", 1, 0}, {"5000", 0, 1}})});
                     },
                     kCheckAll,
                     utf8("1017 Reikšmė Gautos sąskaitos \"P-9\" registracijos ORŽ data už intervalo [") +
                         IntDate2Str4(20240101) + QStringLiteral(", ") + IntDate2Str4(20240331) + utf8("] ribų.")},
        MovementCase{"InvoiceEntryBeforeThePeriod",
                     [](SaftMovements& b) {
                         // The last day before the quarter, which tests the lower limit of the
                         // interval.
                         b.sell({.Code = "S-9",
                                 .Entry = b.addTransaction("BENDR", 20231231, {{"2040", 1, 0}, {"5000", 0, 1}})});
                     },
                     kCheckAll,
                     utf8("1017 Reikšmė Išrašytos sąskaitos \"S-9\" registracijos ORŽ data už intervalo [") +
                         IntDate2Str4(20240101) + QStringLiteral(", ") + IntDate2Str4(20240331) + utf8("] ribų.")},
        // The line's control account; the purchase check would stop first at a missing card.
        MovementCase{"EmptyControlAccount",
                     [](SaftMovements& b) {
                         // With no card for PZ the purchase check is switched off, and the refusal
                         // comes from the empty account alone.
                         b.buy({.Code = "P-9", .Lines = {{.Product = "PZ", .CtrlAcct = ""}}, .CardLines = false});
                     },
                     kNoPurchases, utf8("1087 <Atsargos \"PZ\" kontrolinė sąskaita> laukas turi būti užpildytas.")},
        MovementCase{"ControlAccountNotInTheChart",
                     [](SaftMovements& b) {
                         // No account 2099 was added, so the message is of an account not found,
                         // unlike the empty one above.
                         b.buy({.Code = "P-9", .Lines = {{.Product = "PZ", .CtrlAcct = "2099"}}, .CardLines = false});
                     },
                     kNoPurchases,
                     utf8("1052 Atsargos \"PZ\" kontrolinė sąskaitos \"2099\"  nėra duomenų bazėje.")},
        MovementCase{"SummaryControlAccount",
                     [](SaftMovements& b) {
                         b.buy({.Code = "P-9", .Lines = {{.Product = "PZ", .CtrlAcct = "20"}}, .CardLines = false});
                     },
                     kNoPurchases, utf8("1093 Sąskaita Atsargos \"PZ\" kontrolinė sąskaita ne Detalinė.")},
        // The documents against the cards.
        MovementCase{"PurchaseOfNoCard",
                     [](SaftMovements& b) { b.buy({.Code = "P-9", .Lines = {{.Product = "PZ"}}, .CardLines = false}); },
                     kCheckAll,
                     utf8("1052 Nerasta prekė \"2040:S1:PZ\" nurodyta įsigijimo sąskaitoje \"P-9\"  nėra duomenų "
                          "bazėje.")},
        MovementCase{"InvoiceOfNoCard",
                     [](SaftMovements& b) { b.sell({.Code = "S-9", .Lines = {{.Product = "PZ"}}, .CardLines = false}); },
                     kCheckAll,
                     utf8("1052 Nerasta prekė \"2040:S1:PZ\" nurodyta išrašytoje sąskaitoje \"S-9\"  nėra duomenų "
                          "bazėje.")},
        MovementCase{"PurchaseAsTheCardHasIt",
                     [](SaftMovements& b) { b.buy({.Code = "P-1", .Lines = {{.Units = 10}}}); }, kCheckAll, {}},
        MovementCase{"PurchaseOfMoreThanTheCard",
                     [](SaftMovements& b) {
                         // The document says 10 and the card line written by hand 9; both numbers
                         // appear in the message, the document's first.
                         b.buy({.Code = "P-1", .Lines = {{.Units = 10}}, .CardLines = false});
                         b.cardLine({}, '+', kJan10, 9, "P-1");
                     },
                     kCheckAll, utf8("1160 Gauta sąskaita \"P-1\" prekės \"PR\" kiekis 10 nelygus kiekiui kortelėje 9.")},
        MovementCase{"PurchaseMismatchLetPass",
                     [](SaftMovements& b) {
                         b.buy({.Code = "P-1", .Lines = {{.Units = 10}}, .CardLines = false});
                         b.cardLine({}, '+', kJan10, 9, "P-1");
                     },
                     kNoPurchases, {}},
        MovementCase{"PurchaseWhoseCardAlsoIssued",
                     [](SaftMovements& b) {
                         // buy has already written the matching receipt of 10. The extra issue
                         // under the same number is not netted to 8: the two sums are kept apart
                         // and the message shows them as 10-2.
                         b.buy({.Code = "P-1", .Lines = {{.Units = 10}}});
                         b.cardLine({}, 'F', kJan10, 2, "P-1");
                     },
                     kCheckAll,
                     utf8("1160 Gauta sąskaita \"P-1\" prekės \"PR\" kiekis 10 nelygus kiekiui kortelėje 10-2.")},
        MovementCase{"ReturnAgainstItsIssueLine",
                     [](SaftMovements& b) { b.buy({.Code = "P-1", .Status = 'N', .Lines = {{.Units = 2}}}); },
                     kCheckAll, {}},
        MovementCase{"CardLinesAfterThePeriodNotCountedBeforeItCounted",
                     [](SaftMovements& b) {
                         // 4 units in December and 2 in January make the 6 of the document; the 5
                         // of April are left out, or the card would hold 11. The December and
                         // April lines also bear other dates than P-1, and the card check raises
                         // nothing about them because they lie outside the period.
                         b.buy({.Code = "P-1", .Lines = {{.Units = 6}}, .CardLines = false});
                         b.cardLine({}, '+', 20231220, 4, "P-1");
                         b.cardLine({}, '+', kJan10, 2, "P-1");
                         b.cardLine({}, '+', 20240405, 5, "P-1");
                     },
                     kCheckAll, {}},
        MovementCase{"PurchaseCodeInOtherLetters",
                     [](SaftMovements& b) {
                         // A purchase's number is compared byte by byte, so the line naming "P-1"
                         // does not count for "p-1" and the card's quantity is 0.
                         b.buy({.Code = "p-1", .Lines = {{.Units = 10}}, .CardLines = false});
                         b.cardLine({}, '+', kJan10, 10, "P-1");
                     },
                     kCheckAll, utf8("1160 Gauta sąskaita \"p-1\" prekės \"PR\" kiekis 10 nelygus kiekiui kortelėje 0.")},
        MovementCase{"InvoiceCodeInOtherLetters",
                     [](SaftMovements& b) {
                         // The same books as for the purchase, but an invoice's number is compared
                         // in capitals. The quantity matches, and the card check finds the invoice
                         // from the line's "S-1".
                         b.sell({.Code = "s-1", .Lines = {{.Units = 4}}, .CardLines = false});
                         b.cardLine({}, 'F', kJan10, 4, "S-1", dbINVC);
                     },
                     kCheckAll, {}},
        MovementCase{"InvoiceOfMoreThanTheCard",
                     [](SaftMovements& b) {
                         b.sell({.Code = "S-1", .Lines = {{.Units = 4}}, .CardLines = false});
                         b.cardLine({}, 'F', kJan10, 3, "S-1", dbINVC);
                     },
                     kCheckAll,
                     utf8("1160 Išrašyta sąskaita \"S-1\" prekės \"PR\" kiekis 4 nelygus kiekiui kortelėje 3.")},
        MovementCase{"InvoiceMismatchLetPass",
                     [](SaftMovements& b) {
                         b.sell({.Code = "S-1", .Lines = {{.Units = 4}}, .CardLines = false});
                         b.cardLine({}, 'F', kJan10, 3, "S-1", dbINVC);
                     },
                     kNoSales, {}},
        MovementCase{"KitOfAPurchaseChecked",
                     [](SaftMovements& b) {
                         b.buy({.Code = "P-1", .Lines = {{.Units = 1}, {.Product = "KIT", .Units = 5}},
                                .CardLines = false});
                         // Gives PR its matching line, so that the kit, which has none, is the one
                         // refused.
                         b.cardLine({}, '+', kJan10, 1, "P-1");
                     },
                     kCheckAll,
                     utf8("1160 Gauta sąskaita \"P-1\" prekės \"KIT\" kiekis 5 nelygus kiekiui kortelėje 0.")},
        MovementCase{"KitOfAnInvoiceAndItsCardPassedOver",
                     [](SaftMovements& b) {
                         b.sell({.Code = "S-1", .Lines = {{.Units = 1}, {.Product = "KIT", .Units = 2}},
                                 .CardLines = false});
                         // Covers the ordinary line only. The kit's 2 units have no card line and
                         // are not compared.
                         b.cardLine({}, 'F', kJan10, 1, "S-1", dbINVC);
                         // On the PR card such a line would be refused as naming no document; on a
                         // kit's card it passes, so the card check leaves kits out.
                         b.cardLine({.Product = "KIT"}, '+', 20240201, 1, "X-1");
                     },
                     kCheckAll, {}},
        // The cards against the documents.
        MovementCase{"ReceiptOfNoDocument", [](SaftMovements& b) { b.cardLine({}, '+', 20240201, 1, "X-1"); },
                     kCheckAll,
                     utf8("1052 Dokumento \"X-1\" nurodytos prekės \"PR\" judėjime 2024-02-01  nėra duomenų bazėje.")},
        MovementCase{"ReceiptOfNoDocumentLetPass", [](SaftMovements& b) { b.cardLine({}, '+', 20240201, 1, "X-1"); },
                     kNoDocuments, {}},
        MovementCase{"LineDatedOtherwiseThanItsPurchase",
                     [](SaftMovements& b) {
                         // Card lines are off because buy would date them like the document. The
                         // quantities still agree, 1 and 1, so the run gets past the document
                         // check and stops at the date.
                         b.buy({.Code = "P-1", .Date = 20240306, .CardLines = false});
                         b.cardLine({}, '+', 20240305, 1, "P-1");
                     },
                     kCheckAll,
                     utf8("1051 Neteisingas : prekės \"PR\" judėjime 2024-03-05 nurodytos gavimo sąsk. P-1 data "
                          "2024-03-06.")},
        MovementCase{"LineDatedOtherwiseThanItsInvoice",
                     [](SaftMovements& b) {
                         b.sell({.Code = "S-1", .Date = 20240306, .CardLines = false});
                         b.cardLine({}, 'F', 20240305, 1, "S-1", dbINVC);
                     },
                     kCheckAll,
                     utf8("1051 Neteisingas : prekės \"PR\" judėjime 2024-03-05 nurodytos išrašytos sąsk. S-1 data "
                          "2024-03-06.")},
        MovementCase{"PurchaseOfAStateThatMovesNothing",
                     [](SaftMovements& b) { b.buy({.Code = "P-9", .Status = 'P'}); }, kCheckAll,
                     utf8("1122 Gautos sąskaitos P-9 būvis ne vienas iš [Gauta,Apmokėta,Grąžinta].")},
        MovementCase{"InvoiceAnnulled", [](SaftMovements& b) { b.sell({.Code = "S-9", .Mode = 'n'}); }, kCheckAll,
                     utf8("1122 Išrašytos sąskaitos S-9 būvis ne vienas iš [Išduota,Apmokėta,Nurašyta,Grąžinta].")},
        MovementCase{"PurchaseWithoutTheCardsProduct",
                     [](SaftMovements& b) {
                         // PK agrees with its card, 1.0 unit on both sides, so the document check
                         // passes. The PR card then names P-5, whose lines hold no PR, and the
                         // card check refuses it.
                         b.buy({.Code = "P-5", .Lines = {{.Product = "PK", .Units = 10, .Decimal = 1}}});
                         b.cardLine({}, '+', kJan10, 1, "P-5");
                     },
                     kCheckAll,
                     utf8("1052 Prekės \"PR\" judėjime 2024-01-10 nurodytoje gavimo sąsk. \"P-5\" prekės  nėra duomenų "
                          "bazėje.")},
        MovementCase{"InvoiceWithoutTheCardsProduct",
                     [](SaftMovements& b) {
                         b.sell({.Code = "S-5", .Lines = {{.Product = "PK", .Units = 10, .Decimal = 1}}});
                         b.cardLine({}, 'F', kJan10, 1, "S-5", dbINVC);
                     },
                     kCheckAll,
                     utf8("1052 Prekės \"PR\" judėjime 2024-01-10 nurodytoje išrašytoje sąsk. \"S-5\" prekės  nėra "
                          "duomenų bazėje.")},
        MovementCase{"WrittenOffInvoiceWithTheProductElsewhere",
                     [](SaftMovements& b) {
                         // The invoice holds PR under account 2045 and store S2, while the card is
                         // 2040 and S1. For an invoice in the state 'k' this difference is
                         // accepted.
                         b.sell({.Code = "K-1", .Status = 'k', .Lines = {{.CtrlAcct = "2045", .Store = "S2"}},
                                 .CardLines = false});
                         b.cardLine({}, 'F', kJan10, 1, "K-1", dbINVC);
                     },
                     kCheckAll, {}},
        MovementCase{"CardNotStockedInThePeriod",
                     [](SaftMovements& b) {
                         product_header_record_type old = vxtest::productCard("2040", "OLD", "S1");
                         // Both dates lie before the quarter. The line of February names no
                         // document, and the run passes only because the card is not looked at.
                         old.LstPrchDate = 20231201;
                         old.LstSaleDate = 20231215;
                         b.goods.addCard(old);
                         b.cardLine({.Product = "OLD"}, '+', 20240201, 1, "X-1");
                     },
                     kCheckAll, {}}),
    [](const ::testing::TestParamInfo<MovementCase>& aInfo) { return std::string(aInfo.param.Name); });

// The document check against a model of its rule, on cards whose lines name a few document
// numbers in both letter cases, with a trailing blank, of every line kind and on both sides of
// the period: for each document the units of its lines of each card up to the period's end,
// a purchase's by the number's bytes, an invoice's by its number upper-cased, receipts apart
// from every other kind, each line by the card's decimals. A document passes when both sums
// are its own within 0.000001.
TEST_F(SaftMovements, TheDocumentCheckAsItsRuleHasIt)
{
    // The pair Ž and ž differs in case outside ASCII, so raising only the letters a to z would
    // miss it for invoices.
    const char* const numbers[] = {"D-1", "d-1", "D-1 ", "D-2", "Ž-3", "ž-3"};
    const char kinds[] = {'+', '-', 'F', 'L', 'U'};
    // One date before the period, one inside, its last day and the day after: the last day counts
    // and the day after does not.
    const std::int32_t dates[] = {20231215, 20240110, 20240331, 20240401};
    std::vector<product_header_record_type> cards;
    // The same raw units mean different quantities on the two cards: 50 is 50 on M0 and 0.5 on M2.
    for (std::uint8_t decimals : {std::uint8_t(0), std::uint8_t(2)})
        cards.push_back(addStockedCard(decimals ? "M2" : "M0", decimals));
    // The seed is fixed and the generator's sequence is set by the C++ standard. Taking remainders
    // instead of using a distribution, whose results differ between libraries, gives the same
    // books on each run.
    std::mt19937 random(20240110);
    for (const product_header_record_type& c : cards)
        for (int n = 0; n < 40; ++n) {
            // Items in braces are evaluated from left to right, so kind, date and units draw from
            // the generator in a fixed order. Moving the draws into ordinary function arguments
            // would lose that.
            product_line_record_type l = vxtest::stockLine(
                c, {kinds[random() % 5], dates[random() % 4], std::int32_t(1 + random() % 50)});
            l.Doc.Code.setText(QString::fromUtf8(numbers[random() % 6]));
            // The record is copied into the file's own buffer first, and InsertRecord then stores
            // what the buffer holds.
            TVexaBtrieve& f = file(dbPDLN);
            std::memcpy(f.Data(), &l, sizeof l);
            f.InsertRecord();
        }

    // The model: the card's lines as stored, read one by one.
    const auto cardSums = [&](const product_header_record_type& aCard, const long_code_type& aCode, bool aPurchase) {
        std::pair<double, double> sums{0, 0};
        for (const product_line_record_type& l : goods.lines(aCard)) {
            // Only the end of the period limits the sum; lines from before its start count, as the
            // quantity of a document may be spread over earlier dates.
            if (l.Date > 20240331)
                continue;
            // A purchase compares the whole fixed-width field, the bytes after the text included;
            // an invoice compares the texts in capitals.
            const bool mine = aPurchase ? std::memcmp(l.Doc.Code.Chars, aCode.Chars, sizeof aCode.Chars) == 0
                                        : LtUpperCase(l.Doc.Code.text()) == LtUpperCase(aCode.text());
            // Each line is divided on its own before it is added, so the sums carry small rounding
            // errors, which is why the rule allows a tolerance.
            if (mine)
                (l._type == '+' ? sums.first : sums.second) += double(l.Units) / std::pow(10.0, aCard.Decimal);
        }
        return sums;
    };

    std::unique_ptr<SaftRun> r = run();
    // One object serves the 72 calls below: six numbers, two sides, two cards and three offsets.
    // What it found for one document must not change the answer for the next.
    SaftMovementChecks checks(*r);
    int passed = 0, refused = 0;
    for (const char* number : numbers)
        for (bool purchase : {true, false})
            for (const product_header_record_type& c : cards)
                for (int off = 0; off < 3; ++off) {
                    long_code_type code{};
                    code.setText(QString::fromUtf8(number));
                    const auto [received, issued] = cardSums(c, code, purchase);
                    // Off 0: the card's own units; 1: one more received; 2: a hair of issued more.
                    TAProdCollection list;
                    auto item = std::make_unique<prod_class_type>();
                    item->ControlAccount = c.CtrlAcct;
                    item->Product = c.ProdCode;
                    item->Store = c.Store;
                    // One whole unit too many is far beyond the tolerance, so the document has to
                    // be refused.
                    item->Received = received + (off == 1 ? 1 : 0);
                    // Half of the tolerance of 0.000001, so the document still has to pass.
                    item->Issued = issued + (off == 2 ? 0.0000005 : 0);
                    // Ownership moves into the list, so item is empty and not used after this; the
                    // result of Insert is dropped on purpose.
                    static_cast<void>(list.Insert(std::move(item)));
                    bool refusedHere = false;
                    try {
                        // The type of the header picks the overload and with it the rule for
                        // comparing numbers. Nothing but the number is filled in.
                        if (purchase) {
                            purchase_header_record_type p{};
                            p.PrchCode = code;
                            checks.CheckDocumentAgainstCards(p, list);
                        } else {
                            invoice_header_record_type inv{};
                            inv.InvCode = code;
                            checks.CheckDocumentAgainstCards(inv, list);
                        }
                    } catch (const EVexadorException& e) {
                        // Any other error code fails the test, though the document still counts as
                        // refused.
                        EXPECT_EQ(e.ErrorCode(), 1160);
                        refusedHere = true;
                    }
                    EXPECT_EQ(refusedHere, off == 1) << number << (purchase ? " purchase " : " invoice ")
                                                     << c.ProdCode.raw().constData() << " off " << off;
                    ++(refusedHere ? refused : passed);
                }
    // These two make sure that both outcomes were really reached.
    EXPECT_GT(passed, 0);
    EXPECT_GT(refused, 0);
}

// The audit file's goods: the units of measure it lists, one product per card that is not a
// kit, and the stock of the stocked cards at the period's start and end by the cost layers.
#include "SaftFileFixture.h"

#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/SysUtils.h"
#include "support/ProductFiles.h"
#include "taxreports/SaftLedgerAccounts.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace vx::saft;
using vxtest::childNames;
using vxtest::elementAt;

namespace {

// The fixture's books plus a writer of goods cards and a parsed copy of the file last written.
// Each test fills the data files first, then calls mastersOf or refusal, which run the whole
// export over whatever the books hold by then. The dates in the tests set the period's edges: a
// document of 20240331 counts, one of 20231231 or 20240415 does not.
class SaftGoodsBooks : public vxtest::SaftFileCompany {
public:
    // The base company is complete before goods is constructed, so goods can be handed this
    // company to put its cards and lines in.
    SaftGoodsBooks() : goods(*this)
    {
        addMapped("2040", "2040");
        addMapped("2010", "2010");
        addMapped("5001", "5001", 'P');
        addMapped("6000", "6000", 'd');
        // The stock lines here have no documents: the movements' checks are not these tests'.
        ignoreMovements[0] = true;
    }

    // The code doubles as the product's name, which is why the tests expect a Description equal to
    // the code. Fields left as productCard set them, such as the units on hand, are overwritten by
    // a test where they matter. Units come as UTF-8 literals because some hold Lithuanian letters.
    product_header_record_type card(const char* aCtrlAcct, const char* aCode, const char* aUnit,
                                    char aAssembly = 'N', const char* aStore = "S1")
    {
        product_header_record_type c = vxtest::productCard(aCtrlAcct, aCode, aStore, 0, 'F', aAssembly);
        c.ItemMeasure.setText(QString::fromUtf8(aUnit));
        c.Name.setText(QString::fromUtf8(aCode));
        return c;
    }

    // The unit sits on the line while the date and mode sit on the header, so the export has to
    // find the header by PrchCode to know whether the line's unit counts.
    void addPurchase(const char* aCode, std::int32_t aDate, const char* aUnit, char aMode = 'P')
    {
        // Value initialisation leaves every field not named here zero, so a test's result cannot
        // hang on leftover bytes in the record.
        purchase_header_record_type p{};
        p.PrchCode.setRaw(aCode);
        p.Date = aDate;
        p.Mode = aMode;
        insert(dbPCHD, p);
        purchase_detail_record_type d{};
        d.PrchCode.setRaw(aCode);
        d.ItemMeasure.setText(QString::fromUtf8(aUnit));
        insert(dbPCLN, d);
    }

    // The sales twin of addPurchase, joined by InvCode. The unit here lies inside the line's Item
    // part and not directly on the line.
    void addSale(const char* aCode, std::int32_t aDate, const char* aUnit, char aMode = 'P')
    {
        invoice_header_record_type inv{};
        inv.InvCode.setRaw(aCode);
        inv.Date = aDate;
        inv.Mode = aMode;
        insert(dbINVC, inv);
        invoice_detail_record_type d{};
        d.InvCode.setRaw(aCode);
        d.Item.Measure.setText(QString::fromUtf8(aUnit));
        insert(dbINLN, d);
    }

    // Returns an element inside doc_, so a second call replaces the tree behind the first result;
    // take what you need, or fetch the element again, after each call.
    QDomElement mastersOf(const SaftHeaderChoice& aChoice = {})
    {
        // Without this, a run that wrote nothing could be read back as the previous run's file.
        QFile::remove(path());
        write(StandardSaftSections(), aChoice);
        doc_ = written();
        return elementAt(doc_.documentElement(), QStringLiteral("MasterFiles"));
    }

    // The children of aContainer by the text of their aKey child.
    static std::map<QString, QDomElement> byKey(const QDomElement& aContainer, const QString& aKey)
    {
        // Two children with the same key leave just the later one, and a child without the key
        // lands under the empty string. A null container gives an empty map. Iteration follows the
        // sorted keys, so lists built from the map say nothing of the order in the file.
        std::map<QString, QDomElement> out;
        for (QDomElement e = aContainer.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            out[elementAt(e, aKey).text()] = e;
        return out;
    }

    // Gives the error code and message joined by a space, or an empty string when the export
    // succeeds. Exceptions of other types pass through and fail the test. It does not remove an
    // earlier file first, as mastersOf does.
    QString refusal()
    {
        try {
            write(StandardSaftSections());
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }

    vxtest::ProductFiles goods;
    // QDom elements merely refer to nodes of their document, so the document must outlive every
    // element that mastersOf hands out.
    QDomDocument doc_;
};

// Keeps the order of the file, so a comparison with a list also checks how the table is sorted.
QStringList unitRows(const QDomElement& aTable)
{
    QStringList rows;
    for (QDomElement e = aTable.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        rows << elementAt(e, QStringLiteral("UnitOfMeasure")).text() + u'=' +
                    elementAt(e, QStringLiteral("Description")).text();
    return rows;
}

}  // namespace

// The export runs twice on the same company: once with no goods at all, then with cards and
// documents, each chosen to be counted or skipped for one reason.
TEST_F(SaftGoodsBooks, UnitsOfTheCardsAndOfThePeriodsDocumentLines)
{
    // Nothing at all: the one unit still stands; no card, no products or stock.
    QDomElement masters = mastersOf();
    EXPECT_EQ(unitRows(elementAt(masters, QStringLiteral("UOMTable"))), QStringList{QStringLiteral("VNT=Vienetai")});
    EXPECT_TRUE(elementAt(masters, QStringLiteral("Products")).isNull());
    EXPECT_TRUE(elementAt(masters, QStringLiteral("PhysicalStock")).isNull());

    goods.addCard(card("2040", "A", "VNT"));
    goods.addCard(card("2040", "B", "kg"));
    goods.addCard(card("2040", "C", ""));  // no unit: VNT
    // The unit of a kit is not listed: no row for it is expected below, though the card itself is
    // in the books.
    goods.addCard(card("2040", "KIT", "dėž", 'T'));
    // With its dot this is a unit apart from VNT, yet it gets the same description, Vienetai.
    addPurchase("P-1", 20240115, "vnt.");
    addPurchase("P-2", 20240115, "m", 'a');  // its stock action is the asset's: no unit
    addPurchase("P-3", 20240415, "t");       // after the period
    addSale("S-1", 20240220, "val.");
    addSale("S-2", 20240220, "l", 'n');  // annulled
    addSale("S-3", 20231231, "pak");     // before the period
    // The period's last day still counts. The unit also shows that letters outside ASCII are put
    // in capitals, ž becoming Ž.
    addSale("S-4", 20240331, "žiedas");

    masters = mastersOf();
    // Units are in capitals and sorted, and one other than VNT or VNT. is described by its own
    // code. The unit "t" of April, the "m" of mode 'a', the annulled "l" and December's "pak" are
    // missing.
    EXPECT_EQ(unitRows(elementAt(masters, QStringLiteral("UOMTable"))),
              QString::fromUtf8("KG=KG VAL.=VAL. VNT=Vienetai VNT.=Vienetai ŽIEDAS=ŽIEDAS").split(u' '));
}

// Seven cards go in. The kit drops out, which leaves six products, and of those the service and
// the card with no recent movement drop out of the stock, which leaves four entries.
TEST_F(SaftGoodsBooks, ProductsAndTheirStockAtBothEndsOfThePeriod)
{
    addVatCode("S21", "PVM1", "A0*21%");
    // Goods for resale, LIFO, two decimals: 12.34 on hand at the start; 2.34 issued from the
    // last layer, 5.00 received at 2.00 inside; a receipt after the period counts nowhere.
    product_header_record_type resale = card("2040", "PR", "vnt");
    // Quantities of this card are now stored in hundredths, so 1234 in a line means 12.34 units,
    // while prices stay in cents.
    resale.Decimal = 2;
    resale.SaleMethod = 'L';
    resale.TaxCode.setRaw("S21");
    // Agrees with the lines below as of today: 12.34 - 2.34 + 5.00 + 10.00 = 25.00. The receipt of
    // May is part of it, so the stock at the period's end cannot be read straight from the card.
    resale.OnHandUnits = 2500;
    goods.addCard(resale);
    // Opening: 12.34 at 1.00 is 12.34. Closing: 10.00 left at 1.00 plus 5.00 at 2.00 gives 15.00
    // units worth 20.00. The 'U' line of 100 at no price changes neither figure.
    goods.addLines(resale, {{'+', 20231201, 1234, 100},
                            {'L', 20240210, 234, 100},
                            {'U', 20240215, 100, 0, "PIRK", "SF-9"},
                            {'+', 20240301, 500, 200},
                            {'+', 20240501, 1000, 300}});
    // A kit: neither a product nor stock.
    product_header_record_type kit = card("2040", "RINKINYS", "kompl", 'T');
    // Units on hand make sure the kit is left out for being a kit and not for having no stock.
    kit.OnHandUnits = 4;
    goods.addCard(kit);
    // A service card on an expense account: PS and no stock, although it holds some.
    product_header_record_type service = card("6000", "PASL", "val");
    service.OnHandUnits = 5;
    service.TaxCode.setRaw("ZZ");  // no such tax code, no classifier code: no taxes
    goods.addCard(service);
    // Material without a store, free choice, revenue classed as services: PS, still stocked;
    // received before the period only.
    product_header_record_type raw = card("2010", "ZAL", "kg", 'N', "");
    raw.SaleMethod = '-';
    raw.RevenueAcct.setRaw("5001");
    raw.OnHandUnits = 10;
    goods.addCard(raw);
    // No decimals are set here, so the quantities are whole units: 4 at 0.50 and 6 at 0.60 make 10
    // units worth 5.60, the same at both ends since nothing moves inside the period.
    goods.addLines(raw, {{'+', 20231115, 4, 50}, {'+', 20231120, 6, 60}});
    // On hand by the card with no line up to the period's end: zeros.
    product_header_record_type unlined = card("2040", "TUSCIA", "vnt");
    // A sale method without a valuation name: the ValuationMethod element is expected to be
    // absent, not empty.
    unlined.SaleMethod = 'X';
    // Being on hand is enough to get a stock entry, but its quantities come from the lines, so the
    // 3 never shows in the file.
    unlined.OnHandUnits = 3;
    goods.addCard(unlined);
    // Nothing on hand now, last bought and sold before the period: not stocked, whatever it
    // held at the start.
    product_header_record_type old = card("2040", "SENA", "vnt");
    old.LstPrchDate = 20231201;
    old.LstSaleDate = 20231215;
    goods.addCard(old);
    // The layer of 5 would give an opening stock, which makes this a real check that the card is
    // judged by its units and last dates before its layers matter.
    goods.addLines(old, {{'+', 20231201, 5, 100}});
    // Sold out inside the period: stocked by its sale date.
    product_header_record_type sold = card("2040", "PARDUOTA", "vnt");
    sold.LstSaleDate = 20240105;
    goods.addCard(sold);
    // Opening is 2 at 1.50, worth 3.00; the issue of January takes both units and leaves zeros at
    // the end.
    goods.addLines(sold, {{'+', 20231201, 2, 150}, {'F', 20240105, 2, 150}});

    const QDomElement masters = mastersOf();
    // The key joins code, store and control account with colons. A card without a store keeps its
    // empty middle part, as in ZAL::2010.
    const std::map<QString, QDomElement> products =
        byKey(elementAt(masters, QStringLiteral("Products")), QStringLiteral("ProductCode"));
    QStringList codes;
    for (const auto& [code, e] : products)
        codes << code;
    EXPECT_EQ(codes, QString("PARDUOTA:S1:2040 PASL:S1:6000 PR:S1:2040 SENA:S1:2040 TUSCIA:S1:2040 ZAL::2010")
                         .split(u' '));

    const QDomElement pr = products.at(QStringLiteral("PR:S1:2040"));
    // Compares the full list of children, so an element added, dropped or moved fails here.
    EXPECT_EQ(childNames(pr), QString("ProductCode GoodsServicesID ProductGroup Description ValuationMethod "
                                      "UOMBase UOMS Taxes")
                                  .split(u' '));
    // The paths are followed from the product element. The base unit and the listed unit are both
    // VNT, hence a conversion factor of 1.
    const std::pair<const char*, const char*> prValues[] = {
        {"GoodsServicesID", "PR"},        {"ProductGroup", "2040"},         {"Description", "PR"},
        {"ValuationMethod", "LIFO"},      {"UOMBase", "VNT"},               {"UOMS/UOM/UOMStandard", "VNT"},
        {"UOMS/UOM/UOMToUOMBaseConversionFactor", "1"}, {"Taxes/Tax/TaxType", "PVM"}, {"Taxes/Tax/TaxCode", "S21"},
    };
    for (const auto& [where, value] : prValues)
        EXPECT_EQ(elementAt(pr, QLatin1String(where)).text(), QLatin1String(value)) << where;

    const QDomElement service_ = products.at(QStringLiteral("PASL:S1:6000"));
    EXPECT_EQ(elementAt(service_, QStringLiteral("GoodsServicesID")).text(), QStringLiteral("PS"));
    EXPECT_TRUE(elementAt(service_, QStringLiteral("Taxes")).isNull());
    // The control account 2010 is a goods account, yet the revenue account 5001 makes the product
    // PS. TUSCIA, with no revenue account set, stays PR.
    const QDomElement material = products.at(QStringLiteral("ZAL::2010"));
    EXPECT_EQ(elementAt(material, QStringLiteral("GoodsServicesID")).text(), QStringLiteral("PS"));
    EXPECT_EQ(elementAt(material, QStringLiteral("ValuationMethod")).text(), QStringLiteral("LAISVAI"));
    EXPECT_EQ(elementAt(material, QStringLiteral("UOMBase")).text(), QStringLiteral("KG"));
    const QDomElement other = products.at(QStringLiteral("TUSCIA:S1:2040"));
    EXPECT_EQ(elementAt(other, QStringLiteral("GoodsServicesID")).text(), QStringLiteral("PR"));
    EXPECT_TRUE(elementAt(other, QStringLiteral("ValuationMethod")).isNull());
    // The revenue account joined the list the accounts are written from.
    EXPECT_NE(FindSaftAccount(*lastRun, String2Code(QStringLiteral("5001"))), nullptr);

    const std::map<QString, QDomElement> stock =
        byKey(elementAt(masters, QStringLiteral("PhysicalStock")), QStringLiteral("ProductCode"));
    QStringList stocked;
    for (const auto& [code, e] : stock)
        stocked << code;
    EXPECT_EQ(stocked, QString("PARDUOTA:S1:2040 PR:S1:2040 TUSCIA:S1:2040 ZAL::2010").split(u' '));

    // Opening and Closing each hold the quantity first, written with ten decimals, and then the
    // value, written with two.
    struct Expected {
        const char* Code;
        const char* Warehouse;  // nullptr: none
        const char* Type;
        const char* Unit;
        const char* Opening[2];
        const char* Closing[2];
    };
    const Expected cases[] = {
        {"PR:S1:2040", "S1", "Prekė perparduoti", "VNT", {"12.3400000000", "12.34"}, {"15.0000000000", "20.00"}},
        {"ZAL::2010", nullptr, "Žaliava", "KG", {"10.0000000000", "5.60"}, {"10.0000000000", "5.60"}},
        {"TUSCIA:S1:2040", "S1", "Prekė perparduoti", "VNT", {"0.0000000000", "0.00"}, {"0.0000000000", "0.00"}},
        {"PARDUOTA:S1:2040", "S1", "Prekė perparduoti", "VNT", {"2.0000000000", "3.00"}, {"0.0000000000", "0.00"}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.Code);
        // A code missing from the stock makes at() throw, which fails the test instead of
        // comparing against an empty element.
        const QDomElement e = stock.at(QLatin1String(c.Code));
        QStringList names = QString("WarehouseID ProductCode ProductType UOMPhysicalStock UOMToUOMBaseConversionFactor "
                                    "OpeningStockQuantity OpeningStockValue ClosingStockQuantity ClosingStockValue")
                                .split(u' ');
        // A card without a store has no WarehouseID element at all, so the name leaves the
        // expected list instead of being matched with an empty text.
        if (!c.Warehouse)
            names.removeFirst();
        EXPECT_EQ(childNames(e), names);
        if (c.Warehouse) {
            EXPECT_EQ(elementAt(e, QStringLiteral("WarehouseID")).text(), QLatin1String(c.Warehouse));
        }
        // The type names hold letters outside Latin-1, so the expected text has to be decoded as
        // UTF-8, unlike the plain ASCII fields around it.
        EXPECT_EQ(elementAt(e, QStringLiteral("ProductType")).text(), QString::fromUtf8(c.Type));
        EXPECT_EQ(elementAt(e, QStringLiteral("UOMPhysicalStock")).text(), QLatin1String(c.Unit));
        EXPECT_EQ(elementAt(e, QStringLiteral("OpeningStockQuantity")).text(), QLatin1String(c.Opening[0]));
        EXPECT_EQ(elementAt(e, QStringLiteral("OpeningStockValue")).text(), QLatin1String(c.Opening[1]));
        EXPECT_EQ(elementAt(e, QStringLiteral("ClosingStockQuantity")).text(), QLatin1String(c.Closing[0]));
        EXPECT_EQ(elementAt(e, QStringLiteral("ClosingStockValue")).text(), QLatin1String(c.Closing[1]));
    }
}

// Adds the control accounts that the stock test above does not use. The second argument of
// addMapped need not equal the account: 2020 goes to 20200 and 2050 to 2045.
TEST_F(SaftGoodsBooks, ProductTypeByTheControlAccountsClass)
{
    addMapped("2030", "2030");
    addMapped("2020", "20200");
    addMapped("2050", "2045");  // goods in transit: no type
    for (const char* account : {"2030", "2020", "2050"}) {
        // All three cards share the code P and the store S1; the control account in the key is
        // what keeps them apart.
        product_header_record_type c = card(account, "P", "vnt");
        c.OnHandUnits = 1;
        goods.addCard(c);
    }
    const std::map<QString, QDomElement> stock =
        byKey(elementAt(mastersOf(), QStringLiteral("PhysicalStock")), QStringLiteral("ProductCode"));
    // An assertion that stops the test, because the lookups below would throw on a missing entry.
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(elementAt(stock.at(QStringLiteral("P:S1:2030")), QStringLiteral("ProductType")).text(),
              QStringLiteral("Produkcija"));
    EXPECT_EQ(elementAt(stock.at(QStringLiteral("P:S1:2020")), QStringLiteral("ProductType")).text(),
              QString::fromUtf8("Gaminama prekė"));
    EXPECT_TRUE(elementAt(stock.at(QStringLiteral("P:S1:2050")), QStringLiteral("ProductType")).isNull());
}

// The same books are exported once for each of six data types, so the type alone decides whether
// the three tables appear.
TEST_F(SaftGoodsBooks, OnlyTheFilesOfInvoicesAndGoodsCarryThem)
{
    product_header_record_type c = card("2040", "A", "vnt");
    // Without a unit on hand PhysicalStock would be missing from all the files, and the types that
    // carry it would fail.
    c.OnHandUnits = 1;
    goods.addCard(c);
    for (const auto& [type, carried] : {std::pair{dtGL, false}, std::pair{dtSI, true}, std::pair{dtPI, true},
                                        std::pair{dtMG, true}, std::pair{dtPA, false}, std::pair{dtAS, false}}) {
        SCOPED_TRACE(int(type));
        SaftHeaderChoice choice;
        choice.Divided = true;
        choice.Type = type;
        const QDomElement masters = mastersOf(choice);
        for (const char* name : {"UOMTable", "Products", "PhysicalStock"})
            EXPECT_EQ(!elementAt(masters, QLatin1String(name)).isNull(), carried) << name;
    }
}

TEST_F(SaftGoodsBooks, RefusalsWordForWord)
{
    // An account of type 'S' exists but is not a detail account, which sets the second refusal
    // apart from the first, where 5999 is in no list.
    addAccount({.Code = "50", .AccType = 'S', .Group = 'P'});
    struct Case {
        const char* Revenue;
        const char* Control;
        const char* Refusal;
    };
    // The empty revenue account of the third case passes the revenue check, so the run gets as far
    // as the unknown control account 2999.
    const Case cases[] = {
        {"5999", "2040", "1052 Prekės \"A\" kortelėje nurodytos sąskaitos \"5999  nėra duomenų bazėje."},
        {"50", "2040", "1093 Sąskaita Prekės \"A\" pajamų sąskaita ne Detalinė."},
        {"", "2999", "1052 Nerasta sąskaita \"2999  nėra duomenų bazėje."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Refusal);
        // The card of the case before would otherwise still be there and refuse the run with its
        // own message.
        clearFile(dbPDHD);
        product_header_record_type a = card(c.Control, "A", "vnt");
        a.RevenueAcct.setRaw(c.Revenue);
        a.OnHandUnits = 1;
        goods.addCard(a);
        EXPECT_EQ(refusal(), QString::fromUtf8(c.Refusal));
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    }
    // With the spoiled card gone the same books export cleanly, so the refusals came from the
    // card. A successful run leaves its file behind, which the folder check inside the loop would
    // trip over.
    clearFile(dbPDHD);
    EXPECT_EQ(refusal(), QString());
}

// The books hold a card, cost layers, a purchase and a sale, so the export has goods data of each
// kind to read when reads are made to fail.
TEST_F(SaftGoodsBooks, AFailedReadOfTheGoodsLeavesNoFile)
{
    product_header_record_type c = card("2040", "A", "vnt");
    c.OnHandUnits = 5;
    goods.addCard(c);
    // Of 10 units at 1.00, 5 are issued in January, which gives the closing value of 5.00 checked
    // below.
    goods.addLines(c, {{'+', 20231201, 10, 100}, {'F', 20240110, 5, 100}});
    addPurchase("P-1", 20240115, "kg");
    addSale("S-1", 20240220, "val");
    SaftHeaderChoice choice;
    choice.Divided = true;
    choice.Type = dtMG;
    // A clean run first: the fixture opens each file once and keeps it.
    EXPECT_EQ(elementAt(mastersOf(choice), QStringLiteral("PhysicalStock/PhysicalStockEntry/ClosingStockValue")).text(),
              QStringLiteral("5.00"));
    // The lower bound on the returned count keeps the check from passing on a run that tried next
    // to nothing.
    EXPECT_GT(failedReadsLeaveNoFile([&] { write(StandardSaftSections(), choice); }), 10);
}

// The product card's print: the stock card of a range day by day (the opening layers of the
// day before, the movements of the from date on, a layer merged into the row of its cost,
// reservations left out), the kit's costing sheet at the components' last receipts, and the
// card's F2 through the date range into a report viewer, the kit card's own record kept.
#include "ProductCardForm.h"

#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/Run.h"
#include "stock/Prod_DlgPrint.h"
#include "support/ReportDump.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using vxtest::d1;
using vxtest::d2;
using vxtest::d3;

// The columns and page header that the card's report dump must begin with after its title. Three
// groups of quantity, price and sum stand side by side: received, used and left. The text is
// compared character for character, so the blanks that centre the captions count, including the
// one at a line's end. It closes with a line break so that a test can append the body directly.
const QString kCardHeader = QStringLiteral(R"([columns]
TEXT |  |  |  | NUMBER |  |  | NUMBER |  |  | NUMBER
[page header]
 | ---- | -------- | ---------------- | -------------------- | -------- | --------- | --------- | -------- | --------- | --------- | -------- | --------- | ---------
 |  |  |  |  |  |   Gauta   |  |  | Sunaudota |  |  |  Likutis 
 | Eil. |   Data   |    Dokumentas    |      Pastabos/       | -------- | --------- | --------- | -------- | --------- | --------- | -------- | --------- | ---------
 | Nr.  |  |  |       Klientas       |  Kiekis  |   Kaina   |    Suma   |  Kiekis  |   Kaina   |    Suma   |  Kiekis  |   Kaina   |    Suma  
 | ---- | -------- | ---------------- | -------------------- | -------- | --------- | --------- | -------- | --------- | --------- | -------- | --------- | ---------
)");

// The print is tested at two levels. The builders are called directly on lists and their grids are
// compared as text dumps; then the card's print button is clicked and the viewer it opens is
// searched. The costing sheet needs stored cards, since it looks up the components, while the day
// by day card works from a list in memory.
class ProductCardPrint : public vxtest::ProductCardFormTest {
protected:
    // Day 1: 10 in at 2.00; day 2: 5 in at 3.00 and 4 out; day 3: 6 out and 2 reserved.
    std::unique_ptr<TProdCollection> movingList()
    {
        product_header_record_type c = vxtest::productCard("2010", "P1", "S1");
        std::unique_ptr<TProdCollection> list = vxtest::cardList(c, {{'+', d1, 10, 200, "TIEK1", "PVZ-7"},
                                                                     {'+', d2, 5, 300, "TIEK1", "PVZ-8"},
                                                                     {'F', d2, 4, 200, "PIRK", "S-12", d1},
                                                                     {'F', d3, 6, 200, "", "S-13", d1},
                                                                     {'U', d3, 2, 0, "PIRK", "S-14"}});
        // Row 3 is the issue without a customer. Its text lets the test see what the remarks
        // column prints when there is no customer to name.
        list->At(3)->Line.Descr.setText(QStringLiteral("Broko"));
        // No form loads this list, so the balances and the date range are worked out here before
        // the print uses them.
        list->SetOnHandData();
        list->SetRange();
        return list;
    }
    // Cuts the title off, which has a test of its own. If the mark is missing, the whole dump
    // remains and the comparison fails with everything shown.
    static QString fromColumns(const QString& aDump) { return aDump.mid(aDump.indexOf(QStringLiteral("[columns]"))); }
    static QString print(const TProdCollection& aList, int32_t aFrom, int32_t aTo)
    {
        TReportGrids g;
        vx::buildProductCardPrint(aList, {"P1", "Varžtai", "vnt."}, aFrom, aTo, g, {});
        return vxtest::dumpReport(g);
    }
    // A kit of two components: C1 last received at 1.00 (2 a kit), C2 at 4.00 (0,5 a kit).
    product_header_record_type addKit()
    {
        const product_header_record_type c1 = products.addCard("2010", "C1", "S1");
        // The cost rises from 0.50 to 1.00, and the last line is an issue at 0.50. The sheet must
        // find the last receipt, not the first one and not simply the last line.
        products.addLines(c1, {{'+', d1, 10, 50}, {'+', d2, 10, 100}, {'F', d3, 5, 50, "", "", d1}});
        const product_header_record_type c2 = products.addCard("2010", "C2", "S1", 1);
        products.addLines(c2, {{'+', d1, 40, 400}});
        product_header_record_type kit = vxtest::productCard("2010", "K1", "S1", 0, 'F', 'T');
        kit.Name.setText(QStringLiteral("Rinkinys"));
        products.addCard(kit);
        products.addKitLine(kit, d1, {"2010", "C1", "S1", 2, 0, "Varžtas"});
        // The 5 is held at one decimal and means 0.5 a kit. At 4.00 this makes 2.00, the same sum
        // as 2 x 1.00 for C1, and the sheet's total is 4.00.
        products.addKitLine(kit, d1, {"2010", "C2", "S1", 5, 1, "Tepalas"});
        return kit;
    }
};

// The opening balance comes from the days before the from date, and the movements of that date
// itself are still listed.
TEST_F(ProductCardPrint, RangeOpensWithTheDayBeforeAndListsTheFromDate)
{
    const std::unique_ptr<TProdCollection> list = movingList();
    const auto range = vx::productCardPrintRange(*list, 20240615);
    // The range runs from the first line's date to the last one's. The date passed in is used only
    // for a card without lines, which gets it as the start and 0 as the end.
    EXPECT_EQ(range, (std::array<int32_t, 2>{d1, d3}));
    EXPECT_EQ(vx::productCardPrintRange(*vxtest::cardList(vxtest::productCard("2010", "P1", "S1"), {}), 20240615),
              (std::array<int32_t, 2>{20240615, 0}))
        << "a card without lines";

    // The date is printed once a day, so S-12 has none. Its balance is 10 - 4 = 6 at 2.00, in the
    // same row because the cost is the same. S-13 uses up those 6, so its balance cells are empty
    // and the 5 left at 3.00 take a row of their own. The reservation of day 3 appears nowhere.
    EXPECT_EQ(fromColumns(print(*list, d1, d3)), kCardHeader + QStringLiteral(R"([body]
 | 1 | 2024.01.02 | PVZ-7 | TIEK1 | 10 | 2,00 | 20,00 |  |  |  | 10 | 2,00 | 20,00
 | 2 | 2024.01.03 | PVZ-8 | TIEK1 | 5 | 3,00 | 15,00 |  |  |  | 5 | 3,00 | 15,00
 | 3 |  | S-12 | PIRK |  |  |  | 4 | 2,00 | 8,00 | 6 | 2,00 | 12,00
 | 4 | 2024.01.04 | S-13 | Broko |  |  |  | 6 | 2,00 | 12,00
 |  |  |  |  |  |  |  |  |  |  | 5 | 3,00 | 15,00
)"));

    // From day 2: the layers that closed day 1, then day 2 itself.
    const QString fromDay2 = print(*list, d2, d2);
    // The 7 skips "[body]" and its line break. The opening row carries the date of the day before
    // and no number, and the numbering goes on with 2, so a movement keeps its number whatever
    // range is printed.
    EXPECT_EQ(fromDay2.mid(fromDay2.indexOf(QStringLiteral("[body]")) + 7), QStringLiteral(R"( |  | 2024.01.02 |  |  |  |  |  |  |  |  | 10 | 2,00 | 20,00
 | 2 | 2024.01.03 | PVZ-8 | TIEK1 | 5 | 3,00 | 15,00 |  |  |  | 5 | 3,00 | 15,00
 | 3 |  | S-12 | PIRK |  |  |  | 4 | 2,00 | 8,00 | 6 | 2,00 | 12,00
)"));
}

TEST_F(ProductCardPrint, TitleNamesTheCardByTheFileCaptions)
{
    const std::unique_ptr<TProdCollection> list = movingList();
    const QString dump = print(*list, d1, d3);
    EXPECT_TRUE(dump.startsWith(QStringLiteral("[title]\nAtsargų apskaitos kortelė\n"))) << qPrintable(dump);
    // The third line of the dump, after the title mark and the report's name.
    const QString names = dump.section(u'\n', 2, 2);
    EXPECT_TRUE(names.contains(QStringLiteral(": P1,     "))) << qPrintable(names);
    EXPECT_TRUE(names.contains(QStringLiteral(": Varžtai,     "))) << qPrintable(names);
    EXPECT_TRUE(names.endsWith(QStringLiteral(": vnt."))) << qPrintable(names);
    // A '~' belonging to a caption must not be carried over into the printed title.
    EXPECT_FALSE(names.contains(u'~'));
}

TEST_F(ProductCardPrint, KitSheetPricesTheComponentsAtTheirLastReceipts)
{
    const product_header_record_type kit = addKit();
    const std::unique_ptr<TProdCollection> list = products.load(kit);
    TReportGrids g;
    // The kit's lines name the components without prices, so the header and line files are passed
    // in to find each component's last receipt.
    vx::buildKitCostingSheet(*list, {"K1", "Rinkinys", ""}, file(dbPDHD), file(dbPDLN), g);
    // The raw text starts with a line break for the sake of its layout here, and the mid(1) at its
    // end takes that off again.
    EXPECT_TRUE(vxtest::reportMatches(g, QStringLiteral(R"(
[title]
KALKULIACINĖ KORTELĖ Nr. K1,     Pavadinimas: Rinkinys
[columns]
TEXT | TEXT
[page header]
 | ---- | ---------- | ---------- | ----------------------------- | -------- | --------- | ---------
 | Nr.  |    Kodas   |  Sandėlis  |       Aprašymas               |  Kiekis  |   Kaina   |    Suma  
 | ---- | ---------- | ---------- | ---------------------------- | -------- | --------- | ---------
[body]
 | 1 | C1 | S1 | Varžtas | 2 | 1,00 | 2,00
 | 2 | C2 | S1 | Tepalas | 0,5 | 4,00 | 2,00
 | ---- | ---------- | ---------- | ---------------------------- | -------- | --------- | ---------
 |  |  |  |  |  |  | 4,00

 |  |  |  | Direktorius__________________

 |  |  |  | Vyr.buhalteris__________________

 |  |  |  | Gam.vedėjas_____________________
)").mid(1)));
}

TEST_F(ProductCardPrint, F2AsksTheRangeAndShowsTheViewer)
{
    addMovingCard();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("P1", "S1")));
    std::array<int32_t, 2> proposed{};
    // Replaces the date range dialog. It keeps the range the form proposes and returns false, as a
    // user who cancels would.
    f->dateRangeAsker = [&proposed](std::array<int32_t, 2>& aRange) {
        proposed = aRange;
        return false;
    };
    f->Button(bbiPRINT)->click();
    EXPECT_EQ(proposed, (std::array<int32_t, 2>{d1, d3}));
    EXPECT_TRUE(main_.findChildren<TReportForm*>().isEmpty()) << "a cancelled range prints nothing";

    f->dateRangeAsker = [](std::array<int32_t, 2>& aRange) {
        // The range is handed back through the argument, and true tells the form to print it.
        aRange = {d2, d3};
        return true;
    };
    f->Button(bbiPRINT)->click();
    // Viewers are looked up as children of the main window, which also shows that the cancelled
    // attempt left none behind.
    const auto viewers = main_.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    TReportForm* viewer = viewers.front();
    EXPECT_EQ(viewer->ReportNo, kProductCardReport);
    EXPECT_TRUE(viewer->windowTitle().startsWith(QStringLiteral("P1 ("))) << qPrintable(viewer->windowTitle());
    EXPECT_FALSE(viewer->PrintPreview1->DirectPrint);
    const QString dump = vxtest::dumpReport(viewer->Grids);
    EXPECT_TRUE(dump.contains(QStringLiteral("\nAtsargų apskaitos kortelė\n"))) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral(" | S-12 | PIRK |"))) << qPrintable(dump);
    EXPECT_FALSE(dump.contains(QStringLiteral("S-13"))) << "reservations are not printed";
    EXPECT_TRUE(f->gbHeader->isEnabled());
    // The viewer stays open after the print, so the test closes it. Deleting a child widget also
    // takes it off its parent.
    delete viewer;
}

TEST_F(ProductCardPrint, KitF2PrintsTheSheetAndKeepsTheKitShown)
{
    addKit();
    TProductForm* f = open();
    ASSERT_TRUE(f->ShowRecordAt(cardAt("K1", "S1")));
    bool asked = false;
    // Notes the call and accepts the range in one expression, so a form that did ask would go on
    // to print and fail only on the check below.
    f->dateRangeAsker = [&asked](std::array<int32_t, 2>&) { return asked = true; };
    f->Button(bbiPRINT)->click();
    EXPECT_FALSE(asked) << "a kit asks no range";
    const auto viewers = main_.findChildren<TReportForm*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(vxtest::dumpReport(viewers.front()->Grids).contains(QStringLiteral(" |  |  |  |  |  |  | 4,00\n")));
    // The sheet reads the components from the same header file, which moves its current record to
    // another card. The form must return to K1 afterwards.
    EXPECT_EQ(f->CurPdHd().ProdCode.raw(), "K1") << "the card's own record read again";
    // The edit is started as a further proof: with a component left as the current record, C1 or
    // C2 would open instead of the kit on screen.
    f->EditStart();
    EXPECT_EQ(f->ldMode, ldEDIT);
    EXPECT_EQ(f->elProdCode->text().trimmed(), "K1");
    delete viewers.front();
}

}  // namespace

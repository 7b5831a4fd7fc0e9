// The product card's row texts and totals on fixture cards: every kind of row with its
// marks, the star of a quantity too wide for its column, the date on the first line of a
// day only, a kit card's empty totals; and the two Intrastat lists of the card.
#include "stock/ProdCardRows.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Vexa_Dat.h"
#include "ledger/CountryList.h"
#include "stock/CustomsUnits.h"
#include "stock/Prod_Det.h"
#include "support/LoadedCompany.h"
#include "support/ProductFiles.h"
#include "support/QtPrint.h"
#include "support/StockDays.h"

#include <gtest/gtest.h>

namespace {

using vxtest::StockMove;

using vxtest::d1;
using vxtest::d2;

// PurchasePriceDecimals is a global that decides how prices are read and printed, so each test
// sets it and puts it back. The old value is saved by the member's initialiser, which runs when
// the fixture is built and thus before SetUp overwrites it.
class ProdCardRowsTest : public ::testing::Test {
protected:
    // With two decimals a price of 200 in the fixture moves reads as 2,00.
    void SetUp() override { PurchasePriceDecimals = 2; }
    void TearDown() override { PurchasePriceDecimals = savedDecimals_; }

    vxtest::LoadedCompany company;
    uint8_t savedDecimals_ = PurchasePriceDecimals;
};

TEST_F(ProdCardRowsTest, EveryKindOfRowHasItsColumnsAndMarks)
{
    const product_header_record_type card = vxtest::productCard("2010", "P1", "S1");
    // The moves differ in kind and in source file, because both leave a mark. The file gives the
    // sign after the date: plus for dbPCHD, an exclamation mark for dbCUST and a bar for the moves
    // that name no file. The kind gives the sign before the quantity, such as -f for F and a tilde
    // for U.
    auto list = vxtest::cardList(card, {{'+', d1, 10, 200, "TIEK1", "PVZ-7", 0, dbPCHD},
                                        {'F', d1, 4, 200, "PIRK", "S-12"},
                                        {'-', d2, 1, 200, "", "A1", 0, dbCUST},
                                        {'U', d2, 3, 0, "PIRK", "S-13"}});
    list->SetRange();
    // Rows are read here after SetRange and SetOnHandData. The kit test below needs SetRange
    // alone, and the totals test SetOnHandData alone.
    list->SetOnHandData();
    const QStringList rows = vx::productCardRows(*list);
    const QString date1 = QStringLiteral("2024.01.02"), date2 = QStringLiteral("2024.01.03"), noDate(10, u' ');
    // The lines marked = are the layers left: 10 less 4 is 6, worth 12,00, and 1 more out leaves
    // 5, worth 10,00. The reservation of 3 changes no layer and has plus signs in place of price
    // and sum. Row 2 has ten blanks for its date, which keep the columns aligned, while row 4
    // shows the date again after a layer line.
    const QStringList expected = {
        "   1|" + date1 + "+PVZ-7               |+|       10|        2,00|       20,00|TIEK1     |",
        "   2|" + noDate + "|S-12                |-f        4|        2,00|        8,00|PIRK      |",
        // The layers keep the customer and document of the receipt that opened them.
        "    |          |                    |=|        6|        2,00|       12,00|TIEK1     |PVZ-7",
        "   3|" + date2 + "!A1                  |-|        1|        2,00|        2,00|          |",
        "    |          |                    |=|        5|        2,00|       10,00|TIEK1     |PVZ-7",
        "   4|" + date2 + "|S-13                |~|        3|            +            +PIRK      |",
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ProdCardRowsTest, AQuantityOfTenCharactersShowsAStarAndAnEmptyLayerBlanks)
{
    // The card counts in three decimals, so 123456789 prints as 123456,789. The column holds nine
    // characters: the star replaces the leading digits and the last eight characters stay, which
    // gives *3456,789.
    const product_header_record_type card = vxtest::productCard("2010", "P1", "S1", 3);
    auto list = vxtest::cardList(card, {{'+', d1, 123456789, 1}, {'+', d1, 12345678, 1}});
    list->SetRange();
    list->SetOnHandData();
    const QStringList rows = vx::productCardRows(*list);
    // Two receipts at the same price end in one layer line, hence three rows. The assertion
    // protects the indexes used below.
    ASSERT_EQ(rows.size(), 3);
    // A layer of no customer and no document holds their columns with blanks.
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral("|          |") + QString(56, u' '))) << rows[2].toStdString();
    // 123 456,789 is ten characters wide, 12 345,678 nine.
    EXPECT_TRUE(rows[0].contains(QStringLiteral("+|*3456,789|"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("+|12345,678|"))) << rows[1].toStdString();
}

TEST_F(ProdCardRowsTest, AKitRowShowsItsComponent)
{
    const product_header_record_type card = vxtest::productCard("2010", "K1", "S1", 0, 'F', 'T');
    TProdCollection list(10, 10, 0, card.CtrlAcct, card.ProdCode, card.Store);
    // A kit line describes a component, with its own code, store, quantity and name. The quantity
    // 1250 in three decimals is 1,250 and prints as 1,25, without the trailing zero.
    list.Add(std::make_unique<product_line_class_type>(
        vxtest::kitLine(card, d1, {"2010", "DALIS", "S2", 1250, 3, "Varžtas"})));
    list.SetRange();
    EXPECT_EQ(vx::productCardRows(list),
              QStringList{QStringLiteral("   1|DALIS        |S2        |     1,25|Varžtas")});
    // For a kit the totals must be empty texts and not zeros.
    const vx::ProductCardTotals t = vx::productCardTotals(list, true);
    for (const QString& text : {t.Purchased, t.Sold, t.Ordered, t.OnHandUnitsText, t.OnHandText})
        EXPECT_TRUE(text.isEmpty());
}

TEST_F(ProdCardRowsTest, TotalsSumTheKindsAndTakeTheFinalLayers)
{
    const product_header_record_type card = vxtest::productCard("2010", "P1", "S1", 1);
    // With one decimal the receipts 100 and 50 make 15, the issues 30 and 5 make 3,5 and the
    // reservation of 7 makes 0,7. Both L and F count as sold.
    auto list = vxtest::cardList(card, {{'+', d1, 100, 200}, {'+', d1, 50, 300}, {'L', d2, 30, 300},
                                        {'F', d2, 5, 200}, {'U', d2, 7, 0}});
    list->SetOnHandData();
    const vx::ProductCardTotals t = vx::productCardTotals(*list, false);
    EXPECT_EQ(t.Purchased, QStringLiteral("15"));
    EXPECT_EQ(t.Sold, QStringLiteral("3,5"));
    EXPECT_EQ(t.Ordered, QStringLiteral("0,7"));
    // The number is in the card's smallest units: 150 received less 35 issued. The 7 reserved are
    // not taken off. Each issue lowers the layer of its own price, 100 to 95 at 2.00 and 50 to 20
    // at 3.00, which gives 19.00 and 6.00.
    EXPECT_EQ(t.OnHandUnits, 115);
    EXPECT_EQ(t.OnHandUnitsText, QStringLiteral("11,5"));
    EXPECT_EQ(t.OnHandText, QStringLiteral("25,00"));  // 9.5 at 2.00 and 2.0 at 3.00
}

TEST(CustomsLists, TheCountriesAndTheUnitsAreInTheirOrder)
{
    const QStringList& countries = vx::CountryList();
    // The size is asserted before front() and back() are used, since both need a list that is not
    // empty.
    ASSERT_EQ(countries.size(), 136);
    EXPECT_TRUE(countries.front().startsWith(QStringLiteral("AF Afganistanas ")));
    EXPECT_TRUE(countries.front().endsWith(QStringLiteral(" AFG 004")));
    EXPECT_TRUE(countries.back().startsWith(QStringLiteral("XX Nežinoma ")));
    EXPECT_TRUE(countries.back().endsWith(QStringLiteral(" XXX 999")));

    const QStringList& units = vx::CustomsUnitList();
    // A code may stand for several units, as DTN and KGM do, so it does not identify a row by
    // itself. The lists are therefore compared position by position, repeats included.
    const QStringList codes = QStringLiteral(
        "ASV ASV CCT CEN CTM DHS DTN DTN DTN DTN DTN DTN DTN DTN EUR GFI GRM GRT HLT HMT KCC KCL KGM KGM KGM "
        "KGM KGM KLT KMA KNI KNS KPH KPO KPP KSD KSH KUR LPA LTR LTR MIL MPR MTK MTQ MTQ MTR MWH NAR NAR NCL "
        "NPR TJO TNE TNE TNE TNE").split(u' ');
    // There are 56 expected codes, so the loop can index both lists only once this size is
    // confirmed.
    ASSERT_EQ(units.size(), 56);
    for (int i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].left(3), codes[i]) << i;
        // A row is either the bare code or the code, a space and a description. The length is
        // tested first, so the fourth character is not read from a row of three.
        EXPECT_TRUE(units[i].size() == 3 || units[i][3] == u' ') << units[i].toStdString();
    }
    // The literals hold Lithuanian letters, so they are decoded as UTF-8 before they are compared
    // with whole rows.
    for (const char* row : {"KGM Kilogramas", "LTR Litras", "NAR Vienetų skaičius",
                            "DTN Centneris, metrinis (100 kg) gyvojo svorio"})
        EXPECT_TRUE(units.contains(QString::fromUtf8(row))) << row;
}

}  // namespace

// The debt card's line rows and its balance per currency: every placement of the amount
// column, the open marks, the one-column mode, the exchange on cards of side 'l' and the
// currency mode with its revaluation, and the currency balance with its difference.
#include "debts/DrCrRows.h"

#include "data/DUtils.h"
#include "data/DcmRound.h"
#include "data/FixedPoint.h"
#include "data/Gnrl_Dat.h"
#include "debts/DrCrLines.h"
#include "support/CustomerFiles.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vxtest::units;

drcr_line_record_type rowLineOf(int64_t aDb, int64_t aCr)
{
    drcr_line_record_type l{};
    l.Date = 20240205;
    l.Doc.Code.setRaw("SF-1");
    l.DB = aDb;
    l.CR = aCr;
    return l;
}

// The fixed columns around the amount column: no link, the date, the document.
QString row(const QString& aAmount, QChar aOpen = u'|', const QString& aDiscount = QString(12, u' '),
            QChar aLink = u'|', const QString& aNotes = {})
{
    // The year in four digits: "24.02.05" would read as the 24th of February 2005.
    return aLink + QStringLiteral("2024.02.05") + u'|' + QStringLiteral("SF-1").leftJustified(20) +
           aOpen + aAmount + u'|' + aDiscount + u'|' + aNotes;
}

class DrCrRows : public vxtest::RunCompanyTest {
protected:
    vx::MoneyDisplayRateScope books{0};
};

TEST_F(DrCrRows, AmountColumnPlacesEachPatternOfDebitAndCredit)
{
    const vx::DrCrRowStyle split{};
    const struct {
        const char* name;
        int64_t db, cr;
        QString column;
    } cases[] = {
        {"a debit stands left", units(100), 0, QStringLiteral("100,00").leftJustified(25)},
        {"a debit with a negative credit: both, left", units(100), -units(20),
         QStringLiteral("100,00+20,00").leftJustified(25)},
        {"a returned debit with a credit: both, right", -units(100), units(50),
         QStringLiteral("100,00+50,00").rightJustified(25)},
        {"a returned debit alone: in the middle", -units(100), 0, QStringLiteral("         100,00          ")},
        {"a credit stands right", 0, units(120), QString(13, u' ') + QStringLiteral("120,00").rightJustified(12)},
        {"nothing: blanks", 0, 0, QString(25, u' ')},
        {"a returned credit: in the middle", 0, -units(30), QStringLiteral("          30,00          ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = vx::drcrLineRow(rowLineOf(c.db, c.cr), split);
        EXPECT_EQ(got, row(c.column));
        EXPECT_EQ(got.size(), row(QString(25, u' ')).size());
    }
}

TEST_F(DrCrRows, MarksTellLinkedAndOpenLines)
{
    const vx::DrCrRowStyle split{};
    drcr_line_record_type l = rowLineOf(units(100), 0);
    l.LineNo = 1;
    l.tmpPaid = units(20);
    EXPECT_EQ(vx::drcrLineRow(l, split), row(QStringLiteral("100,00").leftJustified(25), u'^'));
    l.tmpPaid = 0;
    EXPECT_EQ(vx::drcrLineRow(l, split), row(QStringLiteral("100,00").leftJustified(25), u'!'));
    l.LineNo = 0;
    l.TransNo = 17;
    l.Notes.setText(QStringLiteral("Apmokėti iki"));
    l.Discount[0] = units(4);
    EXPECT_EQ(vx::drcrLineRow(l, split),
              row(QStringLiteral("100,00").leftJustified(25), u'|', QStringLiteral("4,00").rightJustified(12), u'>',
                  QStringLiteral("Apmokėti iki")));
    // A credit line is never marked open.
    drcr_line_record_type credit = rowLineOf(0, units(50));
    credit.LineNo = 1;
    const int openAt = 1 + 10 + 1 + 20;  // the link mark, the date, a bar, the document
    EXPECT_EQ(vx::drcrLineRow(credit, split)[openAt], u'|');
}

// Each mark a row may carry is told in the list's hint, with what it stands for.
TEST_F(DrCrRows, TheLegendTellsEveryMarkARowCarries)
{
    const QString legend = vx::drcrLineMarksLegend();
    for (const char* mark : {"> – ", "! – ", "^ – "})
        EXPECT_TRUE(legend.contains(QString::fromUtf8(mark))) << mark << " in " << legend.toStdString();
    EXPECT_TRUE(legend.contains(QStringLiteral("nepadengta")));
    EXPECT_TRUE(legend.contains(QStringLiteral("iš dalies")));
}

TEST_F(DrCrRows, OneColumnModeNetsTheLine)
{
    vx::DrCrRowStyle netted{};
    netted.OneColumn = true;
    EXPECT_EQ(vx::drcrLineRow(rowLineOf(units(100), units(30)), netted),
              row(QStringLiteral("70,00").leftJustified(12) + QString(13, u' ')));
    EXPECT_EQ(vx::drcrLineRow(rowLineOf(0, units(50)), netted), row(QStringLiteral("50,00").rightJustified(25)));
}

TEST_F(DrCrRows, ExchangeOnSideLShowsCreditsAsDebits)
{
    putCredit({.Exchanged = true});
    EXPECT_TRUE(vx::drcrRowStyle('l').Exchanged);
    EXPECT_FALSE(vx::drcrRowStyle('K').Exchanged);
    drcr_line_record_type invoice = rowLineOf(0, units(120));
    invoice.LineNo = 1;  // a debit on the side the row shows, open
    EXPECT_EQ(vx::drcrLineRow(invoice, vx::drcrRowStyle('l')), row(QStringLiteral("120,00").leftJustified(25), u'!'));
}

TEST_F(DrCrRows, CurrencyModeShowsTheLinesOwnCurrencyAndTheRevaluation)
{
    vx::DrCrRowStyle currency{};
    currency.CurrencyMode = true;
    drcr_line_record_type l = rowLineOf(vxtest::RunCompany::money(92.59), 0);
    l.Cash.Currency.Curr.setRaw("USD");
    l.Cash.DB = units(100);
    l.Cash.Discount = -units(2);
    l.Discount[1] = units(5);
    EXPECT_EQ(vx::drcrLineRow(l, currency),
              row(QStringLiteral("USD 100,00").leftJustified(25), u'|', QStringLiteral("2,00-5,00").rightJustified(12)));
    l.Discount[1] = -units(5);
    EXPECT_EQ(vx::drcrLineRow(l, currency),
              row(QStringLiteral("USD 100,00").leftJustified(25), u'|', QStringLiteral("2,00+5,00").rightJustified(12)));
}

class CurrencyBalance : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { debts.addRate(20240301, {{"USD", 1.08f}}); }

    void add(int64_t aDb, const char* aCurrency, float aRate, int32_t aDate)
    {
        drcr_line_record_type l{};
        l.Date = aDate;
        l.DB = aDb;
        l.Cash.Currency.Curr.setRaw(aCurrency);
        l.Cash.Currency.Rate2015 = aRate;
        auto item = std::make_unique<drcr_line_class_type>(l);
        item->Line.tmpNo = lines.Count();
        ASSERT_FALSE(lines.Insert(std::move(item)));
    }
    QString text()
    {
        lines.SetRange();
        int64_t balance = 0;
        for (const drcr_line_class_type* item : lines)
            balance += vx::drcrLineRoundedNet(item->Line);
        vx::RateFileRecords rates(debts.file(dbRATE));
        return vx::drcrCurrencyBalanceText(lines, balance, 20240615, rates);
    }

    vxtest::CustomerFiles debts{*this};
    vx::MoneyDisplayRateScope books{0};
    TDrCrLineCollection lines{1, true, 1};
};

TEST_F(CurrencyBalance, SumsPerCurrencyAtTodaysRate)
{
    add(vxtest::RunCompany::money(92.59), "USD", 1.08f, 20240301);  // 100 USD
    add(units(10), "", 1, 20240305);
    EXPECT_EQ(text(), QStringLiteral("EUR 10,00+USD 100,00")) << "in the order of the codes, the home one empty";
}

TEST_F(CurrencyBalance, DifferenceFromTheHomeBalanceIsBracketed)
{
    add(vxtest::RunCompany::money(92.59), "USD", 1.08f, 20240301);
    add(units(40), "USD", 1.25f, 20240102);  // 50 USD booked at 40 EUR; today 46,30 EUR
    add(units(10), "", 1, 20240305);
    // 150 USD at 1,08 is 138,89 EUR, and 148,89 with the euros, against 142,59 booked.
    EXPECT_EQ(text(), QStringLiteral("EUR 10,00+USD 150,00 [-6,30]"));
}

TEST_F(CurrencyBalance, ACurrencyWithoutARateCountsUnconverted)
{
    add(units(30), "GBP", 0.8f, 20240301);  // 24 GBP, no GBP rate in the file
    // 24 GBP counted as 24 EUR against 30 booked.
    EXPECT_EQ(text(), QStringLiteral("GBP 24,00 [+6,00]"));
}

}  // namespace

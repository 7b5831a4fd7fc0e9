// Invoice numbers: the step to the next number of a series, the repetition to a free one,
// and the proposal of every series' next number read from the invoice file, with the file
// given back as it was.
#include "InvoiceFormFixture.h"

#include "sales/InvNumber.h"

#include <QSet>

namespace {

using vxtest::InvoiceForm;

TEST(InvoiceNumberStep, DigitsCountOnAndGiveWayWhenTheyGrow)
{
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"0", "1"},
        {"A9", "A10"},
        {"A09", "A10"},        // a leading zero gives way
        {"A 9", "A10"},        // the blank before the digits gives way
        {"A99", "A100"},
        {"A0099", "A0100"},
        {"  B0041 ", "B0042"},  // blanks around are dropped
        {"A", "A1"},
        {"A000", "A001"},
        {"2024/15", "2024/16"},
        // Beyond 32 and 64 bits the digits still count on and the prefix stays.
        {"A1234567890123456789", "A1234567890123456790"},
        {"K99999999999", "K100000000000"},
        // Longer than 20 characters: the character where the last non-digit stood goes.
        {"ABCDEFGHIJKLMNOPQR99", "ABCDEFGHIJKLMNOPQ100"},
        {"AB 99999999999999999", "AB100000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(vx::nextInvoiceNumber(QString::fromUtf8(c.from)), QString::fromUtf8(c.to));
    }
    EXPECT_EQ(vx::incrementDigitText(QStringLiteral("9999999999999999999999999")),
              QStringLiteral("1") + QString(25, u'0'));
    EXPECT_EQ(vx::incrementDigitText(QStringLiteral("0000000000000000000000999")),
              QStringLiteral("0000000000000000000001000"));
}

TEST(InvoiceNumberStep, RepeatsUntilANumberIsFree)
{
    const QSet<QString> taken{QStringLiteral("A10"), QStringLiteral("A11"), QStringLiteral("A13")};
    int asked = 0;
    const auto isTaken = [&](const QString& n) {
        ++asked;
        return taken.contains(n);
    };
    EXPECT_EQ(vx::firstFreeInvoiceNumber(QStringLiteral("A09"), isTaken), QStringLiteral("A12"));
    EXPECT_EQ(asked, 3);
}

class InvoiceNumbers : public InvoiceForm {
protected:
    void add(const char* aCode, int32_t aDate) { addInvoice({.Code = aCode, .Date = aDate}); }
    invoice_header_record_type record(const char* aCode, int32_t aDate)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.Date = aDate;
        return h;
    }
    vx::InvoiceNumberProposal propose(const QString& aText = {}, const invoice_header_record_type& aCurrent = {})
    {
        return vx::proposeInvoiceNumbers(file(dbINVC), aText, aCurrent, 0);
    }
    static QString shown(const vx::InvoiceNumberProposal& p) { return p.Shown < 0 ? QString() : p.Candidates[p.Shown]; }
};

TEST_F(InvoiceNumbers, EverySeriesGetsItsNextFreeNumber)
{
    struct Stored {
        const char* Code;
        int32_t Date;
    };
    const struct {
        const char* name;
        std::vector<Stored> invoices;
        QStringList candidates;
        const char* shown;
    } cases[] = {
        {"an empty file", {}, {"1"}, "1"},
        // 'B' finds the greatest 'A' number; 'C' to 'Z' the last but one of the file.
        {"series A and B",
         {{"A0001", 20240101}, {"A0099", 20240102}, {"B0005", 20240301}},
         {"B0006", "A0100"},
         "B0006"},
        // The last series of the file is only reached through the latest invoice.
        {"a next number taken is stepped over",
         {{"A0099", 20240302}, {"A0100", 20240101}, {"B1", 20240301}},
         {"A0101"},
         "A0101"},
        // The latest A09 and the greatest below 'B', A9, both give A10.
        {"two candidates that meet appear once",
         {{"0100", 20240101}, {"A09", 20240305}, {"A9", 20240102}, {"B7", 20240103}},
         {"A10", "0101"},
         "A10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFile(dbINVC);
        for (const Stored& s : c.invoices)
            add(s.Code, s.Date);
        const vx::InvoiceNumberProposal p = propose();
        EXPECT_EQ(p.Candidates, c.candidates);
        EXPECT_EQ(shown(p), QString::fromUtf8(c.shown));
    }
}

TEST_F(InvoiceNumbers, TheLatestInvoicesSeriesIsShown)
{
    for (const char* latest : {"B0041", "B0049"}) {
        SCOPED_TRACE(latest);
        clearFile(dbINVC);
        add("A0005", 20240105);
        add(latest, 20240110);
        // The extra candidate comes first; the latest invoice is then the one given.
        const vx::InvoiceNumberProposal p = propose(QStringLiteral("A0005"), record(latest, 20240110));
        const bool inSeries = std::string(latest) == "B0041";
        EXPECT_EQ(p.Candidates, (QStringList{"A0006", inSeries ? "B0042" : "B0050"}));
        EXPECT_EQ(shown(p), inSeries ? QStringLiteral("B0042") : QStringLiteral("A0006"))
            << "B0050 does not hold B004";
    }
}

TEST_F(InvoiceNumbers, TheExtraTextIsListedBeforeTheLatestEvenWhenEqual)
{
    add("A7", 20240105);
    const vx::InvoiceNumberProposal p = propose(QStringLiteral("A7"), record("A7", 20240105));
    EXPECT_EQ(p.Candidates, QStringList{"A8"});
    EXPECT_EQ(p.Shown, 0);
}

TEST_F(InvoiceNumbers, TheDialogsInvoiceAndBrowsePositionStay)
{
    add("A1", 20240101);
    const int32_t shownAt = addInvoice({.Code = "A2", .Date = 20240102});
    add("A3", 20240103);
    add("C5", 20240104);
    TInvcForm* f = showing(shownAt);
    const invoice_header_record_type before = f->CurInvc();
    const ld_position_type position = f->ldBtr->ldPosition;
    f->ProposeInvoiceNumbers(QString());
    EXPECT_EQ(std::memcmp(&f->CurInvc(), &before, sizeof before), 0);
    EXPECT_EQ(f->ldBtr->ldPosition, position);
    EXPECT_EQ(f->cbNO->currentText(), QStringLiteral("C6"));
    EXPECT_EQ(f->cbNO->count(), 2) << "C6 and A4 in the drop-down";
    // The next record of the browse is the one after the shown invoice.
    EXPECT_TRUE(f->NextItem());
    EXPECT_EQ(f->CurInvc().InvCode.text(), QStringLiteral("A3"));
}

}  // namespace

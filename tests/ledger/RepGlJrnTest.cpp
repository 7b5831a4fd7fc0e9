// The general journal over the standard ledger: what each page lists, the marks it leaves
// for posting, and that a failed marking leaves every mark as it was.
#include "ledger/RepGlJrn.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/GL_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/Post.h"
#include "shell/ReportLayout.h"
#include "support/BtrieveFault.h"
#include "support/QtPrint.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

namespace {

using vx::GeneralJournalRequest;
using vx::JournalOrder;

// The body rows of a dump.
QStringList journalBodyOf(const TReportGrids& aGrids)
{
    const QStringList lines = vxtest::dumpReport(aGrids).split(QLatin1Char('\n'));
    // A dump without the marker gives -1 here, so the slice below starts at 0 and hands back the
    // whole dump instead of nothing.
    const int at = int(lines.indexOf(QStringLiteral("[body]")));
    QStringList body = lines.mid(at + 1);
    // The dump's final newline leaves an empty string at the end. Only trailing blanks go: the
    // blank row that stands before a totals row is part of the body and stays.
    while (!body.isEmpty() && body.last().isEmpty())
        body.removeLast();
    return body;
}

// The "mBeg" rows: journal and entry / header numbers.
QStringList listedOf(const TReportGrids& aGrids)
{
    QStringList out;
    // Of "mBeg | BENDR | 3/5 | 2024.03.10 | ..." sections 1 to 2 are kept, giving "BENDR | 3/5".
    // headerRef() builds the same form, so the two can be compared as strings.
    for (const QString& row : journalBodyOf(aGrids))
        if (row.startsWith(QStringLiteral("mBeg")))
            out << row.section(QStringLiteral(" | "), 1, 2);
    return out;
}

// Runs the report over the standard ledger and looks at two results: the grids it filled and the
// Printed marks in the journal file. The tests that expect no marking compare whole record images,
// so a change to any other field of a journal would fail them too.
class GeneralJournal : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { addStandardLedger(); }

    vx::LedgerReportFiles files() { return {&file(dbACCT), &file(dbGLJL), &file(dbGLTH), &file(dbGLTD)}; }

    // Dates are whole numbers in year-month-day form, 20240501 for 1 May 2024. Both the chosen and
    // the outermost property codes are set to the range found in the headers, so the property
    // choice narrows nothing and only journals and dates decide what is listed.
    GeneralJournalRequest report(const char* fromJournal, const char* toJournal, int32_t from, int32_t to)
    {
        GeneralJournalRequest r;
        r.FromJournal = QString::fromLatin1(fromJournal);
        r.ToJournal = QString::fromLatin1(toJournal);
        const vx::LedgerCodeRange p = vx::propertyCodeRange(file(dbGLTH));
        r.FromProperty = r.FirstProperty = p.First;
        r.ToProperty = r.LastProperty = p.Last;
        r.FromDate = from;
        r.ToDate = to;
        return r;
    }

    int run(const GeneralJournalRequest& r)
    {
        // The grids belong to the fixture and a test may run the report more than once, so each
        // run starts from empty grids and listedOf() sees the rows of the last run only.
        grids = TReportGrids{};
        return vx::runGeneralJournal(files(), PeriodDates, r, grids);
    }

    // The printed mark of period p of every journal, "code:mark".
    QStringList marks(int p)
    {
        // Periods count from 1 and the Printed array from 0, so April is marks(4) but Printed[3].
        // Sorting makes the list independent of the order in which the records come back, so lists
        // taken before and after a run can be compared directly.
        QStringList out;
        for (const QByteArray& image : records(dbGLJL)) {
            const auto* j = reinterpret_cast<const gl_journal_record_type*>(image.constData());
            out << j->Code.text() + QLatin1Char(':') + QChar::fromLatin1(j->Printed[p - 1]);
        }
        out.sort();
        return out;
    }

    // The index counts the entries in the order they were made, from 0. The journal, transaction
    // and header numbers come from the made entry and not from the report, which keeps the
    // expectation independent of what is being tested.
    QString headerRef(int i)
    {
        const vxtest::MadeEntry& e = entries()[std::size_t(i)];
        return QString::fromLatin1(e.Journal) + QStringLiteral(" | ") + QString::number(e.TransNo) +
               QLatin1Char('/') + QString::number(e.HeaderNo);
    }

    TReportGrids grids;
};

TEST_F(GeneralJournal, UnpostedPeriodListsEveryJournalMarksItAndPostingAsksNothing)
{
    setPeriods(2, 3);  // posting then starts at April
    const int32_t kasa = addEntry({"KASA", 20240418, {{"2711", 20, 0}, {"5000", 0, 20}}, 'N', "Grynais"});
    const GeneralJournalRequest r = vx::unpostedJournalRequest(files(), PeriodDates, 4, JournalOrder::Date);
    // The two are the April sale of the standard ledger and the KASA entry just added. Both lie in
    // period 4 and are unposted.
    EXPECT_EQ(run(r), 2);
    // The reversing entry posting moved to 1 April is posted and stays out.
    EXPECT_EQ(listedOf(grids), (QStringList{headerRef(6), QStringLiteral("KASA | %1/%2").arg(header(kasa).TransNo).arg(kasa)}));
    // Only two entries were listed, yet the mark is expected on every journal. Journals with
    // nothing in April must be marked as well, or posting would ask about them below.
    for (const QString& m : marks(4))
        EXPECT_TRUE(m.endsWith(QStringLiteral(":T"))) << m.toStdString();
    EXPECT_NE(journal("BENDR").Printed[4], 'T');  // May keeps its own mark

    // Emptied just before posting, so that the check below sees only the messages of this post.
    // The post must also have done something, hence the count above zero: posting nothing would
    // show no box either.
    boxes.clear();
    EXPECT_GT(post(20240430), 0);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GeneralJournal, TheReportRangeMarksItsJournalsForEachPeriodAndNoOthers)
{
    // Journals in code order: AP AR BENDR CH ... KASA ... SIST.
    const QStringList before5 = marks(5), before6 = marks(6), before7 = marks(7);
    EXPECT_GT(run(report("AR", "BENDR", 20240501, 20240630)), 0);
    for (int p : {5, 6}) {
        // The expectation is the state before the run with the last character replaced by 'T' for
        // the two journals of the range. The colon belongs to the prefix so that a longer code
        // starting with the same letters would not match.
        QStringList expected = p == 5 ? before5 : before6;
        for (QString& m : expected)
            if (m.startsWith(QStringLiteral("AR:")) || m.startsWith(QStringLiteral("BENDR:")))
                m = m.left(m.size() - 1) + QLatin1Char('T');
        EXPECT_EQ(marks(p), expected) << p;
    }
    EXPECT_EQ(marks(7), before7);
    EXPECT_EQ(journal("KASA").Printed[4], 'N');  // its May entry was not in the range
}

TEST_F(GeneralJournal, AFromJournalThatNamesNoJournalListsFromTheNextAndMarksNothing)
{
    const auto before = records(dbGLJL);
    // "BA" sorts between AR and BENDR, so the listing begins at BENDR and still finds entries. The
    // marks must nevertheless stay untouched, even for BENDR, which is both listed and named as
    // the to-journal.
    EXPECT_GT(run(report("BA", "BENDR", 20240401, 20240630)), 0);
    for (const QString& ref : listedOf(grids))
        EXPECT_TRUE(ref.startsWith(QStringLiteral("BENDR"))) << ref.toStdString();
    // The loop above would also pass on an empty list; the count rules that out.
    EXPECT_EQ(listedOf(grids).size(), 4);
    EXPECT_EQ(records(dbGLJL), before);
}

TEST_F(GeneralJournal, NothingListedMarksNothing)
{
    const auto before = records(dbGLJL);
    // The journal exists and is named exactly, unlike in the test before. Here it is the empty
    // June listing alone that must keep its mark from being set.
    EXPECT_EQ(run(report("KASA", "KASA", 20240601, 20240630)), 0);
    EXPECT_EQ(records(dbGLJL), before);
}

TEST_F(GeneralJournal, CancelledAndReversingEntriesAreLabelledAndLeftOutOfTheTotal)
{
    const GeneralJournalRequest r = report("BENDR", "BENDR", 20240301, 20240331);
    EXPECT_EQ(run(r), 1);  // the reversing entry of 25 March now lies on 1 April
    GeneralJournalRequest wide = report("BENDR", "BENDR", 20240301, 20240531);
    // Widening the range to the end of May adds the moved reversing entry of 1 April, the sale of
    // 12 April and the reversing entry of 20 May to the cancelled one of March.
    EXPECT_EQ(run(wide), 4);
    // All four entries are printed in full, but the total holds the sale alone: 150,00 on each
    // side. With the cancelled 50,00 and the reversing 40,00 and 25,00 counted it would read
    // 265,00.
    EXPECT_TRUE(vxtest::reportMatches(grids, QStringLiteral(R"(
[title]
Operacijų registravimo žurnalas
NUO 2024.03.01 IKI 2024.05.31
Žurnalas BENDR

[columns]
 |  | TEXT
[page header]
 |  | Įrašo | Data / | Aprašymas
 | Žurnalas | nr. | Sąskaita |  | Debetai | Kreditai | Perk. | Tipas
 | ---------- | --------- | -------- | ---------------------------------------- | ------------ | ------------ | ----- | --------
[body]
mBeg | BENDR | 3/5 | 2024.03.10 | Klaidingas |  |  | Taip | Panaikintas
 |  |  | 6000 | Parduotų prekių savikaina | 50,00 |  | Taip | Panaikintas
 |  |  | 2710 | Bankas |  | 50,00 | Taip | Panaikintas
mEnd |  |  | ---------- | ---------------------------------------- | ------------ | ------------ | ----- | --------
mBeg | BENDR | 4/6 | 2024.04.01 | Sukaupta nuoma |  |  | Taip | Išvirskščias
 |  |  | 6110 | Nuoma | 40,00 |  | Taip | Išvirskščias
 |  |  | 4480 | Kitos skolos |  | 40,00 | Taip | Išvirskščias
mEnd |  |  | ---------- | ---------------------------------------- | ------------ | ------------ | ----- | --------
mBeg | BENDR | 5/7 | 2024.04.12 | Pardavimas
 |  |  | 2710 | Bankas | 150,00
 |  |  | 5000 | Prekių pardavimas |  | 150,00
mEnd |  |  | ---------- | ---------------------------------------- | ------------ | ------------ | ----- | --------
mBeg | BENDR | 6/9 | 2024.05.20 | Sukaupta |  |  |  | Išvirskščias
 |  |  | 6000 | Parduotų prekių savikaina | 25,00 |  |  | Išvirskščias
 |  |  | 4430 | Tiekėjai |  | 25,00 |  | Išvirskščias
mEnd |  |  | ---------- | ---------------------------------------- | ------------ | ------------ | ----- | --------

 |  |  |  | Įrašai, viso | 150,00 | 150,00
)")));
}

TEST_F(GeneralJournal, OrdersFollowTheirKeysAndTheJournalDateOrderReachesEveryDateOfTheLastJournal)
{
    // Dated before the others but entered last, so that each order puts it in a different place:
    // fifth by entry, third by journal and date, first by date. An order that used a wrong key
    // would show at once.
    const int32_t late = addEntry({"KASA", 20240102, {{"2711", 5, 0}, {"5000", 0, 5}}, 'N', "Vėliau įvesta"});
    const QString lateRef = QStringLiteral("KASA | %1/%2").arg(header(late).TransNo).arg(late);
    const struct {
        JournalOrder Order;
        QStringList Expected;
    } cases[] = {
        {JournalOrder::Entries, {headerRef(0), headerRef(1), headerRef(2), headerRef(3), lateRef}},
        {JournalOrder::JournalDate, {headerRef(0), headerRef(1), lateRef, headerRef(2), headerRef(3)}},
        {JournalOrder::Date, {lateRef, headerRef(0), headerRef(1), headerRef(2), headerRef(3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Order));
        // The dates end with February for all three orders, so the same five entries are listed
        // each time and only their sequence differs.
        GeneralJournalRequest r = report("BENDR", "KASA", 20240101, 20240229);
        r.Order = c.Order;
        EXPECT_EQ(run(r), 5);
        EXPECT_EQ(listedOf(grids), c.Expected);
    }
}

TEST_F(GeneralJournal, AStopDuringTheListingMarksNothing)
{
    const auto before = records(dbGLJL);
    int steps = 0;
    vx::RunHooks hooks;
    hooks.progressStep = [&] { ++steps; };
    // Steps are counted by one hook and judged by the other. The count must still be 3 afterwards,
    // which shows that the listing ended before taking a fourth step.
    hooks.stopRequested = [&] { return steps >= 3; };
    // run() passes no hooks, so the report is called directly and the grids are emptied here as
    // run() would do.
    grids = TReportGrids{};
    EXPECT_THROW(vx::runGeneralJournal(files(), PeriodDates, report("AP", "SU", 20240101, 20241231), grids, hooks),
                 vx::RunStopped);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(records(dbGLJL), before);
}

TEST_F(GeneralJournal, AFailedMarkingLeavesEveryMarkAsItWas)
{
    const GeneralJournalRequest r = report("AP", "SIST", 20240101, 20241231);
    const auto before = records(dbGLJL);
    {
        // The first commit fails here, after the marks have been written but before they count.
        // The fault lives only inside these braces, so the comparison after them reads the file
        // with no fault in force.
        vxtest::BtrieveFault fault("commit:1:ioerr");
        EXPECT_THROW(run(r), vx::Error);
    }
    EXPECT_EQ(records(dbGLJL), before);
    int n = 1;
    // Each round makes a later update fail, until there is none left to fail and the run succeeds.
    // At n = 4, for instance, three marks were already written when the fourth failed, and those
    // three must be gone again too.
    for (;; ++n) {
        SCOPED_TRACE(n);
        bool failed = false;
        {
            const QByteArray spec = "update:" + QByteArray::number(n) + ":ioerr";
            vxtest::BtrieveFault fault(spec.constData());
            try {
                run(r);
            } catch (const vx::Error&) {
                failed = true;
            }
        }
        if (!failed)
            break;
        EXPECT_EQ(records(dbGLJL), before);
    }
    EXPECT_EQ(n, 10);  // the nine journals AP..SIST each failed once; SU lies after the range
    EXPECT_NE(records(dbGLJL), before);
    EXPECT_EQ(journal("SU").Printed[0], 'T');
    // The range ran to 31 December, so the last month carries the mark as well: index 11 is period
    // 12.
    EXPECT_EQ(journal("BENDR").Printed[11], 'T');
}

}  // namespace

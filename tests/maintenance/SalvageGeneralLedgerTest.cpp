// The ledger's salvage on fixture ledgers in a folder's store file: a healthy ledger renumbered
// by date with every kind of document link following its entry; the journals' counters alone
// repaired, a missing journal's kind given or the repair abandoned; repeated numbers stopping
// a clean check; entries left out and listed with their links cut; damage made with the record
// manager's hooks (a header one path cannot read, a physical chain that breaks or loops, a
// wrong registered count, a repeated header number) and the copy each chooses; a stop and a
// failure at any write leaving the live ledger and every document as they were.
#include "maintenance/SalvageGeneralLedger.h"

#include "data/BtrFiles.h"
#include "data/DrCr_Dat.h"
#include "data/FAss_Dat.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/OnAcc_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/TxBtrieve.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "data/lBtrieve.h"
#include "maintenance/KeptStoreCopy.h"
#include "maintenance/RestoreExchange.h"
#include "maintenance/StoreDamage.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gl_salvage_test {

// The prefix picks the state of a table: "vexa" is the live one, "new" the one a salvage fills and
// "old" the live one set aside during the swap. After a finished or stopped run the tests expect
// the last two to be gone.
QString glTable(const char* aPrefix, db_type aDb) { return vx::salvageTableName(CompanyFolder, aPrefix, aDb); }

// The store as text without the tables a salvage fills ("new…"), which it leaves on a stop.
std::string liveTables()
{
    // Comparing this text before and after a run covers the documents as well as the ledger, so a
    // link changed in an invoice shows up just like a lost entry.
    std::istringstream in(vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}));
    std::string out, line;
    bool skip = false;
    while (std::getline(in, line)) {
        // A line without indent opens a table, and the indented lines after it belong to that
        // table. The skip set at the heading therefore holds until the next heading, and an empty
        // line leaves it as it was.
        if (!line.empty() && line[0] != ' ')
            skip = line.rfind("new", 0) == 0;
        if (!skip)
            out += line + "\n";
    }
    return out;
}

// A table's records in physical order, read by its name.
template <class R>
std::vector<R> tableRecords(const QString& aPath)
{
    // Nothing checks that R is the layout of the named table, so the caller must pair them
    // correctly. A table without records gives an empty vector, because the first step already
    // fails.
    TBtrieve f;
    f.SetName(String2Kbl(aPath));
    f.Open();
    std::vector<R> out;
    for (bool more = f.StepFirstRecord(); more; more = f.StepNextRecord()) {
        R r;
        // The record is copied out because the next step reads into the same buffer.
        std::memcpy(&r, f.Data(), sizeof r);
        out.push_back(r);
    }
    return out;
}

// One ledger header cut down to the fields a salvage may change or must preserve. HeaderNo is what
// lines and documents link to, while TransNo is the number within a journal and year. The two are
// renumbered by different rules, so the tests compare both.
struct Entry {
    int32_t HeaderNo;
    QByteArray Journal;
    int32_t TransNo;
    int32_t Date;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by its name and arguments and uses it in failure messages, where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.HeaderNo << " " << e.Journal.toStdString() << " #" << e.TransNo << " " << e.Date << "}";
}

std::vector<Entry> liveEntries()
{
    std::vector<Entry> out;
    for (const auto& h : tableRecords<gl_trans_header_record_type>(glTable("vexa", dbGLTH)))
        out.push_back({h.HeaderNo, h.Journal.raw(), h.TransNo, h.TransDate});
    // The physical order depends on which copy the salvage chose, so the entries are sorted by
    // header number to make one expected list fit all copies.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.HeaderNo < b.HeaderNo; });
    return out;
}

// Each line as "header: account debit/credit", in line-number order.
std::vector<std::string> liveLines()
{
    // Amounts are stored as whole ten-thousandths, so a debit of 60 is held as 600000 and 600000 /
    // 10000 prints "60". The integer division drops cents: 9.99 would print as 9, so this text
    // cannot show a difference of a cent.
    auto lines = tableRecords<trans_detail_record_type>(glTable("vexa", dbGLTD));
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.No < b.No; });
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(std::to_string(l.HeaderNo) + ": " + l.Account.raw().toStdString() + " " +
                      std::to_string(l.Bal.Debit / 10000) + "/" + std::to_string(l.Bal.Credit / 10000));
    return out;
}

// A code stored twice would leave just its last record here, so a size check on the map counts
// distinct journal codes and not records.
std::map<QByteArray, gl_journal_record_type> journalsIn(const QString& aTable)
{
    std::map<QByteArray, gl_journal_record_type> out;
    for (const auto& j : tableRecords<gl_journal_record_type>(aTable))
        out[j.Code.raw()] = j;
    return out;
}

std::map<QByteArray, gl_journal_record_type> liveJournals() { return journalsIn(glTable("vexa", dbGLJL)); }

// Looks for the hidden working folders a salvage makes beside the store. QDir::Hidden is needed
// because names with a leading dot are otherwise left out of the list on Unix, and the check would
// pass without looking.
bool workLeft()
{
    return !QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden).isEmpty();
}

// The last number given in each of the five years a journal record has room for. Index 0 is the
// first open year, the same index vx::GlYearIndex returns.
std::vector<int32_t> counters(const gl_journal_record_type& j)
{
    std::vector<int32_t> out;
    for (int y = 0; y < 5; ++y)
        out.push_back(j.LastTrans[y]);
    return out;
}

// The periods whose journal report waits to be printed.
std::vector<int> unprinted(const gl_journal_record_type& j)
{
    std::vector<int> out;
    // Sixty flags are five years of twelve months, counted here from 1. With 2024 as the first
    // open year, March 2024 is period 3 and January 2025 is 12 + 1 = 13.
    for (int p = 0; p < 60; ++p)
        if (j.Printed[p] == 'N')
            out.push_back(p + 1);
    return out;
}

// Builds a ledger record by record in a fixture company, runs the salvage with hooks that answer
// from the fields below, and keeps what the salvage asked and reported. A test sets the answers,
// calls salvage() and then reads the live tables by name.
class GlSalvage : public vxtest::RunCompanyTest {
protected:
    // The three ledger tables start empty, so the header numbers and record counts the tests
    // expect come from their own entries alone.
    void SetUp() override
    {
        clearFile(dbGLJL);
        clearFile(dbGLTH);
        clearFile(dbGLTD);
    }

    // An entry as stored, with a number of its own; its HeaderNo.
    int32_t entry(const char* aJournal, int32_t aNo, int32_t aDate, const std::vector<vxtest::Line>& aLines)
    {
        // HeaderNo is left at zero and the table assigns it on insert. The record is then read
        // back at its own address to learn the number, which the lines need as their link. The
        // address is kept too, for the faults that name a header by its place.
        gl_trans_header_record_type h{};
        h.Journal.setRaw(aJournal);
        h.TransNo = aNo;
        h.TransDate = aDate;
        h.Status = 'N';
        h.Mode = 'N';
        TVexaBtrieve& f = file(dbGLTH);
        insert(f, h);
        positions.push_back(f.Position());
        f.GetDirect(positions.back());
        const int32_t no = static_cast<const gl_trans_header_record_type*>(f.Data())->HeaderNo;
        for (const vxtest::Line& l : aLines)
            line(no, l);
        return no;
    }
    // No header has to exist for the number passed in. The tests rely on this to store stray lines
    // under 77, which belong to no entry and make the check before a salvage unclean.
    void line(int32_t aHeaderNo, const vxtest::Line& aLine)
    {
        trans_detail_record_type d{};
        d.HeaderNo = aHeaderNo;
        d.Account.setRaw(aLine.Account);
        d.Status = 'N';
        d.Bal.Debit = money(aLine.Debit);
        d.Bal.Credit = money(aLine.Credit);
        insert(dbGLTD, d);
    }
    // The smallest entry a salvage keeps: two lines whose debit and credit are equal. The amount
    // also marks the entry, so its lines can be recognised after renumbering.
    static std::vector<vxtest::Line> pair(double aAmount) { return {{"2710", aAmount, 0}, {"5000", 0, aAmount}}; }

    vx::GlSalvageEnd salvage()
    {
        // The fixture's own handles must be closed first, because the salvage replaces the tables
        // they are open on. Questions, messages, kinds asked and counts start afresh at each run;
        // keepAsked, stepsSeen, steps and the status texts carry on from run to run.
        closeFiles();
        questions.clear();
        infos.clear();
        kindsAsked.clear();
        counts = {};
        vx::GlSalvageHooks hooks;
        hooks.Status = [this](int aLine, const QString& aText) { status[aLine] = aText; };
        hooks.Confirm = [this](const QString& q) {
            questions << q;
            return answer;
        };
        hooks.Info = [this](const QString& t) { infos << t; };
        // With stopAt at 3 the first two calls return false, and the third and each later one
        // return true. At 0 the condition ends before the increment, so calls are neither counted
        // nor answered with a stop.
        hooks.StopRequested = [this] { return stopAt > 0 && ++stepsSeen >= stopAt; };
        hooks.ProgressStep = [this] { ++steps; };
        hooks.KeepNumbers = [this] {
            ++keepAsked;
            return keep;
        };
        hooks.JournalKind = [this](const QString& aCode) {
            kindsAsked << aCode;
            return kind;
        };
        return vx::SalvageGeneralLedger(CompanyFolder, hooks, counts);
    }

    // The salvage under each write failing in turn, the store put back before each run: after
    // every failure the live tables are aLive.
    int faultLoopOver(const std::string& aLive, vx::GlSalvageEnd aEnd, const std::function<void()>& aCompleted)
    {
        // The snapshot is taken once, before the first run, and each run starts from it. Without
        // that a failure would be tried on a store the previous run had already swapped or partly
        // written.
        QTemporaryDir kept;
        vx::btrSnapshot(CompanyFolder, kept.path());
        return vxtest::faultLoop(
            {"insert", "update", "delete", "commit", "create", "drop", "rename"},
            [&] {
                // A run counts as completed when it returns the expected end. An injected failure
                // may surface as vx::Error or as some other end, and both are reported as false so
                // that the live tables are then compared.
                try {
                    return salvage() == aEnd;
                } catch (const vx::Error&) {
                    return false;
                }
            },
            [&] { EXPECT_EQ(liveTables(), aLive); },
            {.Prepare = [&] { restore(kept.path()); }, .Completed = aCompleted, .Limit = 200});
    }
    void restore(const QString& aSnapshot)
    {
        // The settings file is open on the store about to be replaced, so it is closed before the
        // swap and the settings are loaded again afterwards from the store put in its place.
        SettingsFile->Close();
        vx::btrReplaceStore(CompanyFolder, aSnapshot);
        LoadGnrlSettings();
    }

    std::vector<int32_t> positions;  // of the headers, in the order made
    vx::GlSalvageCounts counts;
    QStringList questions, infos, kindsAsked;
    std::map<int, QString> status;
    // These are the answers the hooks give. A false answer makes the salvage end as Declined.
    bool answer = true;
    // Decides the header numbers when the check is unclean: false numbers them anew, true keeps
    // them as long as no number repeats, and an empty value ends the salvage as Declined. TransNo
    // is left as stored in both copies.
    std::optional<bool> keep = false;
    // The kind given to a missing journal that is not a system one. An empty value ends the repair
    // as Abandoned.
    std::optional<char> kind = 'K';
    int keepAsked = 0, stopAt = 0, stepsSeen = 0, steps = 0;
};

// The exact question shows which way the salvage went. This one follows a clean check and leads to
// the copy by date; the one below follows a check that found just the journals at odds with the
// entries.
const QString kByDate = QStringLiteral("ORŽ įrašai patikrinti - klaidų nerasta. Perrašyti įrašus pagal datą?");
const QString kRepair = QStringLiteral("Yra neatitikimų Operacijų registravimo žurnaluose. Ar ištaisyti?");

TEST(GlYearIndex, TheDayBeforeTheFirstOpenYearCountsInIt)
{
    // The open years here are 2024 and 2025, with indexes 0 and 1, and 255 stands for a date in
    // neither. The last day of 2023 gives 0 while the day before it gives 255, so the edge is one
    // single day wide.
    vxtest::RunCompany company;
    const std::vector<std::pair<int32_t, int>> cases = {
        {20231231, 0}, {20240101, 0}, {20241231, 0}, {20250601, 1}, {20260101, 255}, {20231230, 255}, {20220101, 255}};
    for (const auto& [date, year] : cases)
        EXPECT_EQ(vx::GlYearIndex(date), year) << date;
}

// Five entries of two journals over both open years, one of 2022, made out of date order and
// numbered against it, and documents of every kind that link an entry.
class HealthyLedger : public GlSalvage {
protected:
    void SetUp() override
    {
        GlSalvage::SetUp();
        // The counters match the entries below: BENDR reaches 2 in 2024 and 1 in 2025, KASA 1 in
        // each. The check is clean only because of that; a lower counter would lead to the journal
        // repair instead. Number 7 of 2022 lies outside the open years and does not count against
        // them.
        addJournal({"BENDR", 'B', {2, 1}, 'N'});
        addJournal({"KASA", 'K', {1, 1}});
        addJournal({"SU", 'S'});
        addJournal({"X9", 'K', {5, 3}, 'N'});  // no entries
        // The headers are numbered 1 to 6 in the order made, while their dates run h6, h2, h5, h1,
        // h4, h3. Sorting by date thus moves nearly every number, and a link left unchanged would
        // point to the wrong entry.
        h1 = entry("BENDR", 1, 20240305, pair(10));
        h2 = entry("BENDR", 2, 20240110, pair(20));
        h3 = entry("KASA", 1, 20250201, pair(30));
        h4 = entry("BENDR", 1, 20250115, pair(40));
        h5 = entry("KASA", 1, 20240201, pair(50));
        h6 = entry("BENDR", 7, 20220101, pair(60));  // outside the open years

        invoice("S1", h1);
        invoice("S2", h3);
        invoice("S3", 99);  // an entry the ledger never had
        // Zero means no link. It must stay zero and must not be listed among the cut links, unlike
        // the 99 above it.
        invoice("S4", 0);
        invoice("S6", h4);
        purchase_header_record_type p{};
        p.PrchCode.setRaw("P1");
        p.TransNo = h2;
        insert(dbPCHD, p);
        drcr_line_record_type d{};
        d.TransNo = h3;
        insert(dbDCLN, d);
        mp_trans_header_record_type m{};
        m.OrderType = 'C';
        m.Code.setRaw("K1");
        m.TransNo = h5;
        insert(dbMPTH, m);
        product_line_record_type s{};
        s.TransNo = h4;
        insert(dbPDLN, s);
        fixed_assets_line_record_type a{};
        a.TransNo = h1;
        insert(dbFALN, a);
        on_account_line_record_type o{};
        o.TransNo = h2;
        insert(dbOALN, o);
        closeFiles();
        // Taken after the files are closed, so the text is that of the finished fixture and later
        // runs can be compared with it.
        before = liveTables();
    }
    void invoice(const char* aCode, int32_t aLink)
    {
        invoice_header_record_type h{};
        h.InvCode.setRaw(aCode);
        h.TransNo = aLink;
        insert(dbINVC, h);
    }
    // Gives the links in physical order, which is the order the documents were inserted in, so
    // each place in the expected list stands for a known document.
    template <class R>
    std::vector<int32_t> links(db_type aDb)
    {
        std::vector<int32_t> out;
        for (const R& r : tableRecords<R>(glTable("vexa", aDb)))
            out.push_back(r.TransNo);
        return out;
    }

    int32_t h1 = 0, h2 = 0, h3 = 0, h4 = 0, h5 = 0, h6 = 0;
    std::string before;
};

TEST_F(HealthyLedger, IsRenumberedByDateWithEveryLinkFollowingItsEntry)
{
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kByDate});
    EXPECT_EQ(keepAsked, 0);
    EXPECT_EQ(counts.Mode, vx::GlCopyMode::ByDate);
    // Headers 1, 2, 3 … in date order; numbers from 1 per journal and open year; 2022 keeps its own.
    EXPECT_EQ(liveEntries(), (std::vector<Entry>{{1, "BENDR", 7, 20220101},
                                                 {2, "BENDR", 1, 20240110},
                                                 {3, "KASA", 1, 20240201},
                                                 {4, "BENDR", 2, 20240305},
                                                 {5, "BENDR", 1, 20250115},
                                                 {6, "KASA", 1, 20250201}}));
    EXPECT_EQ(liveLines(), (std::vector<std::string>{"1: 2710 60/0", "1: 5000 0/60", "2: 2710 20/0", "2: 5000 0/20",
                                                     "3: 2710 50/0", "3: 5000 0/50", "4: 2710 10/0", "4: 5000 0/10",
                                                     "5: 2710 40/0", "5: 5000 0/40", "6: 2710 30/0", "6: 5000 0/30"}));
    // Old 1 → 4, 2 → 2, 3 → 6, 4 → 5, 5 → 3: a link to old 3 is not taken for new 3, and the
    // invoice of old 1 takes 4 from the one of old 4, a key that holds each number once.
    EXPECT_EQ(links<invoice_header_record_type>(dbINVC), (std::vector<int32_t>{4, 6, 0, 0, 5}));
    EXPECT_EQ(links<purchase_header_record_type>(dbPCHD), (std::vector<int32_t>{2}));
    EXPECT_EQ(links<drcr_line_record_type>(dbDCLN), (std::vector<int32_t>{6}));
    EXPECT_EQ(links<mp_trans_header_record_type>(dbMPTH), (std::vector<int32_t>{3}));
    EXPECT_EQ(links<product_line_record_type>(dbPDLN), (std::vector<int32_t>{5}));
    EXPECT_EQ(links<fixed_assets_line_record_type>(dbFALN), (std::vector<int32_t>{4}));
    EXPECT_EQ(links<on_account_line_record_type>(dbOALN), (std::vector<int32_t>{2}));
    EXPECT_EQ(counts.LinksCut, QStringList{QStringLiteral("Sąskaita S3: ORŽ įrašas #99")});
    EXPECT_TRUE(counts.LeftOut.isEmpty());

    // The flags are set anew from the entries: BENDR has entries in January and March 2024 and
    // January 2025, so periods 1, 3 and 13 wait to be printed although all sixty were marked
    // before. X9 has no entry to derive them from and keeps its record whole.
    const auto journals = liveJournals();
    ASSERT_EQ(journals.size(), 4u) << "the journals without entries kept";
    EXPECT_EQ(counters(journals.at("BENDR")), (std::vector<int32_t>{2, 1, 0, 0, 0}));
    EXPECT_EQ(unprinted(journals.at("BENDR")), (std::vector<int>{1, 3, 13}));
    EXPECT_EQ(journals.at("BENDR")._type, 'B');
    EXPECT_EQ(counters(journals.at("KASA")), (std::vector<int32_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(unprinted(journals.at("KASA")), (std::vector<int>{2, 14}));
    EXPECT_EQ(journals.at("KASA")._type, 'K');
    EXPECT_EQ(journals.at("SU")._type, 'S');
    EXPECT_EQ(counters(journals.at("X9")), (std::vector<int32_t>{5, 3, 0, 0, 0}));
    EXPECT_EQ(journals.at("X9")._type, 'K');
    EXPECT_EQ(unprinted(journals.at("X9")).size(), 60u) << "kept as it was";

    // The result shows no percentages because the restored counts equal the registered ones: 6
    // entries, 6 × 2 = 12 lines and 4 journals.
    EXPECT_EQ(vx::glSalvageResult(counts),
              QStringLiteral("Restauravimas užbaigtas. Atstatyta 6 ORŽ įrašų, 12 ORŽ įrašų eilučių, 4 Registravimo žurnalų"));
    // The status line carries the question's first sentence, cut just after its first full stop.
    EXPECT_EQ(status[7], kByDate.left(kByDate.indexOf(u'.') + 1));
    EXPECT_EQ(status[2], QStringLiteral("Užregistruota: 6, užrašyta: 6"));
    EXPECT_EQ(status[6], QStringLiteral("Užregistruota: 4, užrašyta: 4"));
    {
        const vxtest::KeptStoreCopy kept(counts.KeptStore);
        EXPECT_EQ(tableRecords<gl_trans_header_record_type>(kept.table(dbGLTH)).size(), 6u) << "the former books kept";
        EXPECT_EQ(journalsIn(kept.table(dbGLJL)).at("BENDR")._type, 'B');
    }
    for (db_type db : {dbGLTH, dbGLTD, dbGLJL}) {
        EXPECT_FALSE(vx::btrFileExists(glTable("new", db)));
        EXPECT_FALSE(vx::btrFileExists(glTable("old", db)));
    }

    // Salvaged again, the ledger is found whole and numbered as it now is.
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kByDate});
    EXPECT_EQ(liveEntries()[3], (Entry{4, "BENDR", 2, 20240305}));
    EXPECT_EQ(links<invoice_header_record_type>(dbINVC), (std::vector<int32_t>{4, 6, 0, 0, 5}));
}

TEST_F(HealthyLedger, NeToTheQuestionWritesNothing)
{
    answer = false;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Declined);
    EXPECT_EQ(liveTables(), before);
    EXPECT_FALSE(vx::btrFileExists(glTable("new", dbGLTH)));
}

TEST_F(HealthyLedger, AStopDuringTheCopySwapsNothingAndLeavesTheDocuments)
{
    // The stop comes at the third time the salvage asks, when a copy has begun but nothing has
    // been swapped. The run after it must succeed on the same store, so leftovers of the stopped
    // one cannot be in its way.
    stopAt = 3;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Stopped);
    EXPECT_EQ(liveTables(), before);
    EXPECT_FALSE(vx::btrFileExists(glTable("new", dbGLTH))) << "nothing of the stopped run in the store";
    EXPECT_FALSE(vx::btrFileExists(glTable("old", dbGLTH)));
    EXPECT_FALSE(workLeft());
    stopAt = 0;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    EXPECT_EQ(liveEntries().size(), 6u);
}

TEST_F(HealthyLedger, AFailureAtAnyWriteLeavesTheLedgerAndEveryDocumentAsTheyWere)
{
    // The 22 records are 6 headers, 12 lines and 4 journals, and the six renames are two for each
    // of the three tables. The sum, 48, is a lower bound, so further writes in the salvage do not
    // break the test, but losing some of these from the loop would.
    const int failures = faultLoopOver(before, vx::GlSalvageEnd::Swapped,
                                       [&] { EXPECT_EQ(links<invoice_header_record_type>(dbINVC)[0], 4); });
    // Twenty-two records inserted, fifteen link updates, three tables made, six renamed, the
    // commit of the new tables and the swap's, each failing in turn.
    EXPECT_GE(failures, 22 + 15 + 3 + 6 + 2) << failures;
}

TEST_F(GlSalvage, ALowCounterIsRaisedWithTheJournalsKindAndFlagsKept)
{
    // The entries give BENDR the numbers 1 and 2 in 2024 and 1 in 2025, against stored counters of
    // 1 and 0. This mismatch alone calls for the repair; KASA agrees, and X9 has no entries to
    // disagree with.
    addJournal({"BENDR", 'K', {1, 0}, 'N'});
    addJournal({"KASA", 'B', {1}});
    addJournal({"X9", 'B', {4}});
    entry("BENDR", 1, 20240110, pair(1));
    entry("BENDR", 2, 20240210, pair(2));
    entry("BENDR", 1, 20250210, pair(3));
    entry("KASA", 1, 20240110, pair(4));
    closeFiles();
    // Headers and lines are kept aside together, since this repair may rewrite the journal table
    // and nothing else.
    const auto ledger = std::make_pair(liveEntries(), liveLines());
    answer = false;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Declined);
    EXPECT_EQ(questions, QStringList{kRepair});
    EXPECT_FALSE(vx::btrFileExists(glTable("new", dbGLJL)));

    answer = true;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::JournalsRewritten);
    EXPECT_EQ(status[7], QStringLiteral("Žurnalai perrašyti sėkmingai."));
    const auto journals = liveJournals();
    ASSERT_EQ(journals.size(), 3u);
    EXPECT_EQ(counters(journals.at("BENDR")), (std::vector<int32_t>{2, 1, 0, 0, 0}));
    EXPECT_EQ(journals.at("BENDR")._type, 'K');
    // Unlike the copy by date, which sets the flags from the entries, the repair raises the
    // counters of an existing journal and leaves its flags alone, so all sixty are still marked.
    EXPECT_EQ(unprinted(journals.at("BENDR")).size(), 60u) << "the printed flags as stored";
    EXPECT_EQ(counters(journals.at("KASA")), (std::vector<int32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(counters(journals.at("X9")), (std::vector<int32_t>{4, 0, 0, 0, 0})) << "no entries: kept";
    EXPECT_EQ(std::make_pair(liveEntries(), liveLines()), ledger);
    // The copy kept of the store still has the counter of before the repair, 1 and not 2, which
    // shows it was taken before the swap.
    EXPECT_EQ(counters(journalsIn(vxtest::KeptStoreCopy(counts.KeptStore).table(dbGLJL)).at("BENDR")),
              (std::vector<int32_t>{1, 0, 0, 0, 0}));
    EXPECT_TRUE(kindsAsked.isEmpty());

    // The journals now agree with the entries: the check is clean.
    answer = false;
    // Declining again lets the test learn the outcome of the check from the question, without a
    // further copy by date.
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Declined);
    EXPECT_EQ(questions, QStringList{kByDate});
}

TEST_F(GlSalvage, MissingJournalsGetASystemKindOrTheKindAsked)
{
    addJournal({"BENDR", 'B', {1}});
    entry("BENDR", 1, 20240110, pair(1));
    entry("AR", 1, 20240110, pair(2));
    entry("AR", 2, 20240310, pair(3));
    entry("X1", 4, 20240210, pair(4));
    closeFiles();
    const std::string ledger = liveTables();

    // AR and X1 both have entries but no journal record. The refusal comes after the repair has
    // started, so the test also looks for leftover tables and working folders.
    kind = std::nullopt;  // the window closed
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Abandoned);
    EXPECT_EQ(liveTables(), ledger);
    EXPECT_FALSE(vx::btrFileExists(glTable("new", dbGLJL))) << "nothing of the abandoned repair left";
    EXPECT_FALSE(workLeft());

    kind = 'K';
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::JournalsRewritten);
    EXPECT_EQ(questions, QStringList{kRepair});
    EXPECT_EQ(kindsAsked, QStringList{QStringLiteral("X1")}) << "AR is a system journal: not asked";
    const auto journals = liveJournals();
    ASSERT_EQ(journals.size(), 3u);
    EXPECT_EQ(journals.at("AR")._type, 'S');
    // A journal made from its entries takes the highest number found, not their count: AR gets 2
    // from two entries, and X1 gets 4 from a single entry numbered 4. The flags mark the months
    // with entries, here January and March.
    EXPECT_EQ(counters(journals.at("AR")), (std::vector<int32_t>{2, 0, 0, 0, 0}));
    EXPECT_EQ(unprinted(journals.at("AR")), (std::vector<int>{1, 3}));
    EXPECT_EQ(journals.at("X1")._type, 'K');
    EXPECT_EQ(counters(journals.at("X1")), (std::vector<int32_t>{4, 0, 0, 0, 0}));
}

TEST_F(GlSalvage, AJournalRepairFailingAtAnyWriteLeavesTheJournalsAsTheyWere)
{
    // BENDR stores 1 but has an entry numbered 3, and X1 has no record at all, so one run
    // exercises both raising a counter and adding a journal. The completed run is recognised by
    // BENDR's counter being 3.
    addJournal({"BENDR", 'B', {1}});
    entry("BENDR", 3, 20240110, pair(1));
    entry("X1", 1, 20240110, pair(2));
    closeFiles();
    const int failures = faultLoopOver(liveTables(), vx::GlSalvageEnd::JournalsRewritten,
                                       [&] { EXPECT_EQ(counters(liveJournals().at("BENDR"))[0], 3); });
    // Two journals inserted (each its own commit), the table made, two renames, the commit.
    EXPECT_GE(failures, 2 * 2 + 1 + 2 + 1) << failures;
}

TEST_F(GlSalvage, RepeatedNumbersStopACleanCheckWithNothingWritten)
{
    addJournal({"BENDR", 'B', {1}});
    entry("BENDR", 1, 20240110, pair(1));
    // Having no lines keeps the number of lines read equal to the number registered. The check
    // then finds nothing wrong but the repeat, and that is the case which ends as Duplicates.
    entry("BENDR", 1, 20240220, {});  // the repeat, without lines
    // Numbers of years no longer open are no repeats.
    entry("BENDR", 3, 20220110, pair(2));
    entry("BENDR", 3, 20230110, pair(3));
    closeFiles();
    const std::string ledger = liveTables();
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Duplicates);
    const QString repeat = QStringLiteral("Operacijų registravimo žurnale BENDR kartojasi įrašas #1.");
    EXPECT_EQ(infos, (QStringList{repeat, QStringLiteral("Žurnaluose yra pasikartojančių įrašų. Ištrinkite juos!")}));
    EXPECT_EQ(status[7], infos.last());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(liveTables(), ledger);
    EXPECT_FALSE(vx::btrFileExists(glTable("new", dbGLTH)));

    // A repeat with lines leaves them unread: the counts differ, and the salvage asks how to number.
    clearFile(dbGLTH);
    clearFile(dbGLTD);
    entry("BENDR", 1, 20240110, pair(1));
    entry("BENDR", 1, 20240220, pair(2));
    closeFiles();
    keep = std::nullopt;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Declined);
    EXPECT_EQ(infos, QStringList{repeat});
    EXPECT_EQ(keepAsked, 1);
    // Four lines are stored, but those of the repeated entry are not read, so 2 of 4 make the
    // check unclean. The empty answer to the numbering question then ends the run. A keepAsked of
    // 1 also shows that the first run never asked, as the count is not reset.
    EXPECT_EQ(counts.LinesRead, 2);
}

TEST_F(GlSalvage, UnbalancedEntriesAndEntriesWithoutLinesAreLeftOutAndListed)
{
    addJournal({"BENDR", 'B', {4}});
    entry("BENDR", 1, 20240110, pair(10));
    // The sides differ by 0.01, the smallest amount in cents, so the comparison has to be exact
    // and not rounded to whole units.
    const int32_t cent = entry("BENDR", 2, 20240120, {{"2710", 10.00, 0}, {"5000", 0, 9.99}});
    const int32_t bare = entry("BENDR", 3, 20240130, {});
    entry("BENDR", 4, 20240210, pair(20));
    invoice_header_record_type i{};
    i.InvCode.setRaw("S1");
    i.TransNo = cent;
    insert(dbINVC, i);
    product_line_record_type s{};
    s.TransNo = bare;
    insert(dbPDLN, s);
    // Number 4 is the highest in the journal and matches its counter, so the check counts as clean
    // and the copy by date is offered. Balance and lines are judged during the copy, where two of
    // four entries and four of six lines remain.
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    EXPECT_EQ(questions, QStringList{kByDate});
    EXPECT_EQ(liveEntries(), (std::vector<Entry>{{1, "BENDR", 1, 20240110}, {2, "BENDR", 2, 20240210}}));
    EXPECT_EQ(vx::glSalvageResult(counts), QStringLiteral("Restauravimas užbaigtas. Atstatyta 2 (50.00%) ORŽ įrašų, "
                                                          "4 (66.67%) ORŽ įrašų eilučių, 1 Registravimo žurnalų"));
    EXPECT_EQ(counts.LeftOut, (QStringList{QStringLiteral("BENDR #2 2024.01.20 - debetas nelygus kreditui"),
                                           QStringLiteral("BENDR #3 2024.01.30 - nėra eilučių")}));
    ASSERT_EQ(counts.LinksCut.size(), 2);
    EXPECT_EQ(counts.LinksCut[0], QStringLiteral("Sąskaita S1: ORŽ įrašas #2"));
    EXPECT_TRUE(counts.LinksCut[1].startsWith(QStringLiteral("Atsargų kortelės eilutė"))) << qPrintable(counts.LinksCut[1]);
    EXPECT_EQ(tableRecords<invoice_header_record_type>(glTable("vexa", dbINVC))[0].TransNo, 0);
    EXPECT_EQ(tableRecords<product_line_record_type>(glTable("vexa", dbPDLN))[0].TransNo, 0);
    // The entry that was number 4 is now number 2, and the counter falls with it from 4 to 2.
    // Keeping the old counter would leave a gap before the next entry.
    EXPECT_EQ(counters(liveJournals().at("BENDR")), (std::vector<int32_t>{2, 0, 0, 0, 0}));
}

// Damage the record manager's hooks make, the copy it leads to, and what is salvaged.
TEST_F(GlSalvage, DamageChoosesTheCopyThatReachesTheMostEntries)
{
    addJournal({"BENDR", 'B', {5}});
    // Lines without their entry make every check unclean. Made first, they take the addresses
    // of the headers, which the hooks' damage also reaches in the line table: no search for an
    // entry's lines meets them.
    // Ten entries, the damage at the eighth: an address past the settings' records, which the
    // hooks' damage reaches as well.
    for (int i = 0; i < 10; ++i)
        line(77, {"2710", 1, 0});
    // The date encodes the number: entry 8 is dated 20240108. TransNo stays as stored in these
    // copies, so the date can later prove that number and date still belong to the same entry.
    for (int32_t n = 1; n <= 10; ++n)
        entry("BENDR", n, 20240100 + n, pair(n));
    closeFiles();
    QTemporaryDir kept;
    vx::btrSnapshot(CompanyFolder, kept.path());
    // Positions count from 0, so this is the address of the eighth header, the one both address
    // faults below name.
    const std::string third = std::to_string(positions[7]);
    struct Case {
        std::string Fault;
        vx::GlCopyMode Mode;
        int32_t Physical, ByKey, Direct;
    };
    // The highest count decides which copy is made. When they are equal the physical order is
    // taken before the keys, and the keys before the direct probe, as the last two cases show. The
    // 17 is 7 entries stepped forward plus 10 stepped backward, so that copy must recognise the
    // seven it meets twice.
    const std::vector<Case> cases = {
        // The eighth header unreadable by its key: the physical order reaches all.
        {"unreadable:key:" + third, vx::GlCopyMode::Physical, 10, 9, 9},
        // The chain breaks at the eighth going forward: the backward steps pass the first seven again.
        {"unreadable:next:" + third, vx::GlCopyMode::Physical, 17, 10, 10},
        // The chain loops: the keys decide.
        {"loop:2", vx::GlCopyMode::KeyOrder, 0, 10, 10},
        // No damage but the stray line: the numbers probed.
        {"", vx::GlCopyMode::Physical, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fault);
        restore(kept.path());
        {
            // The fault lives only for the salvage itself, so the reads of the live tables
            // afterwards are not damaged by it.
            const vxtest::BtrieveFault fault(c.Fault.c_str());
            EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
        }
        // keepAsked adds up over the cases, so after the first one this no longer proves that the
        // question was asked again.
        EXPECT_EQ(keepAsked > 0, true);
        EXPECT_EQ(counts.Mode, c.Mode);
        EXPECT_EQ(counts.Physical, c.Physical);
        EXPECT_EQ(counts.ByKey, c.ByKey);
        EXPECT_EQ(counts.Direct, c.Direct);
        std::set<int32_t> numbers, headerNos;
        for (const Entry& e : liveEntries()) {
            numbers.insert(e.TransNo);
            headerNos.insert(e.HeaderNo);
            EXPECT_EQ(e.Date, 20240100 + e.TransNo);
        }
        const std::set<int32_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        EXPECT_EQ(numbers, all) << "each entry once";
        EXPECT_EQ(headerNos, all) << "numbered anew";
        EXPECT_EQ(liveLines().size(), 20u) << "the stray lines dropped";
        // Thirty lines are registered, 10 stray and 20 of the entries, so 20 / 30 gives 66.67%.
        // The entries are all restored and show no percentage.
        EXPECT_EQ(vx::glSalvageResult(counts), QStringLiteral("Restauravimas užbaigtas. Atstatyta 10 ORŽ įrašų, "
                                                              "20 (66.67%) ORŽ įrašų eilučių, 1 Registravimo žurnalų"));
    }
}

TEST_F(GlSalvage, ADamagedStoreKeepsEveryEntryItCanReadWholeAndCanBeSavedAgain)
{
    addJournal({"BENDR", 'B', {300}});
    // The remainder runs from 0 to 27, so the dates stay between 1 and 28 January and are all
    // valid. Three hundred entries fill enough pages for the damage to hit some leaves and spare
    // others.
    for (int32_t n = 1; n <= 300; ++n)
        entry("BENDR", n, 20240101 + n % 28, pair(n));
    closeFiles();
    const vxtest::DamagedTables damaged =
        vxtest::damageLeavesAndRead(CompanyFolder, {QStringLiteral("vexaglth.db"), QStringLiteral("vexagltd.db")});
    ASSERT_GT(damaged.Leaves, 20);
    // The entries whose header and both lines SQLite can still read: a salvage keeps no other.
    std::map<int32_t, int> linesOf;
    // Header and lines are lost independently, as they lie in separate tables. An entry counts as
    // whole when its header is readable and exactly two lines with its number are too; operator[]
    // gives 0 for a header whose lines are all gone.
    for (const QByteArray& r : damaged.Readable.at(QStringLiteral("vexagltd.db")))
        ++linesOf[reinterpret_cast<const trans_detail_record_type*>(r.constData())->HeaderNo];
    std::set<int32_t> whole;
    for (const QByteArray& r : damaged.Readable.at(QStringLiteral("vexaglth.db"))) {
        const auto* h = reinterpret_cast<const gl_trans_header_record_type*>(r.constData());
        if (linesOf[h->HeaderNo] == 2)
            whole.insert(h->TransNo);
    }
    // The two bounds guard the test itself: with no entry lost, or nearly all lost, the comparison
    // with the salvaged ledger would prove little.
    ASSERT_LT(whole.size(), 300u) << "the damage reached the ledger";
    ASSERT_GT(whole.size(), 100u);

    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    std::set<int32_t> numbers;
    for (const Entry& e : liveEntries())
        numbers.insert(e.TransNo);
    EXPECT_EQ(numbers, whole) << "every entry readable whole, none other";
    EXPECT_EQ(liveLines().size(), 2 * whole.size());
    EXPECT_EQ(counts.HeadersReadable, int(damaged.Readable.at(QStringLiteral("vexaglth.db")).size()));
    EXPECT_EQ(counts.LinesReadable, int(damaged.Readable.at(QStringLiteral("vexagltd.db")).size()));
    // Each of the 300 headers took one address, so the addresses reported as damaged must be
    // exactly those whose header could not be read.
    EXPECT_EQ(counts.HeaderDamage.Addresses, 300 - counts.HeadersReadable);
    const QString report = vx::glSalvageReport(counts);
    EXPECT_TRUE(report.contains(QStringLiteral("Išsaugota įrašų: %1, eilučių: %2.").arg(whole.size()).arg(2 * whole.size())))
        << qPrintable(report);
    ASSERT_FALSE(counts.KeptStore.isEmpty());

    // The company can be saved, copied and salvaged again.
    const QString copy = install.root() + QStringLiteral("/KOPIJA/");
    EXPECT_NO_THROW(vxtest::backUpAndCopy(CompanyFolder, copy));
    EXPECT_EQ(tableRecords<gl_trans_header_record_type>(vx::salvageTableName(copy, "vexa", dbGLTH)).size(),
              whole.size());
    EXPECT_NO_THROW(salvage());
    numbers.clear();
    for (const Entry& e : liveEntries())
        numbers.insert(e.TransNo);
    // Only the number of entries is compared here, because a second salvage may number them again
    // by date and change the numbers gathered above.
    EXPECT_EQ(numbers.size(), whole.size());
}

TEST_F(GlSalvage, AZeroRegisteredLineCountDividesByNothing)
{
    addJournal({"BENDR", 'B', {5}});
    // Of a system journal the table lacks.
    entry("AR", 1, 20240101, pair(1));
    // These four entries have no lines and are left out, so the two lines of AR are the only ones
    // in the table. With the count lowered by two their registered number is 0, the divisor this
    // test is about.
    for (int32_t n = 2; n <= 5; ++n)
        entry("BENDR", n, 20240101, {});
    closeFiles();
    {
        // Every count two short: the entries 3, the lines 0, the journals 0.
        const vxtest::BtrieveFault fault("count:-2");
        EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    }
    EXPECT_EQ(counts.RegisteredLines, 0);
    EXPECT_EQ(counts.RegisteredHeaders, 3);
    // One entry of three registered gives 33.33%. Lines and journals have a registered count of 0,
    // so their figures stand without a percentage.
    EXPECT_EQ(vx::glSalvageResult(counts), QStringLiteral("Restauravimas užbaigtas. Atstatyta 1 (33.33%) ORŽ įrašų, "
                                                          "2 ORŽ įrašų eilučių, 2 Registravimo žurnalų"));
    EXPECT_EQ(counts.LeftOut.size(), 4);
    const auto journals = liveJournals();
    EXPECT_EQ(journals.at("AR")._type, 'S');
    EXPECT_EQ(counters(journals.at("AR")), (std::vector<int32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(counters(journals.at("BENDR")), (std::vector<int32_t>{5, 0, 0, 0, 0})) << "no entry copied: kept";
}

TEST_F(GlSalvage, AnEmptyHeaderTableIsReported)
{
    addJournal({"BENDR", 'B', {5}});
    closeFiles();
    // The journal's counter of 5 disagrees with a ledger that has no entries, yet the run ends
    // before any repair is offered and leaves the journal as it was.
    const std::string ledger = liveTables();
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Empty);
    EXPECT_EQ(infos, QStringList{QStringLiteral("Nėra nei vieno ORŽ įrašai įrašo.")});
    EXPECT_EQ(liveTables(), ledger);
}

// A damaged header table whose number key lets one number through twice: with the numbers kept
// the second insert is refused once, and from it on every entry takes a new number.
TEST_F(GlSalvage, KeptNumbersSwitchOnceToNewNumbersAtARepeat)
{
    addJournal({"BENDR", 'B', {5}});
    closeFiles();
    // The table is made from the program's own creation buffer with just one key altered, so its
    // records keep the layout the salvage expects. In that buffer a 16-byte file part comes first
    // and the key descriptions follow.
    QByteArray spec = vx::dataFileCreateBuffer(dbGLTH);
    TKeyDescription number;
    constexpr int kStatHeader = 16;
    std::memcpy(&number, spec.constData() + kStatHeader, sizeof number);
    // Btrieve counts key positions from 1, so this confirms that the first key is on the record's
    // first field before its flags are overwritten.
    ASSERT_EQ(number.KeyPosition, 1);
    // Allowing duplicates lets the number 2 be stored twice, and the plain integer type stores
    // each number as given instead of assigning the next one.
    number.KeyFlags = kfEXTTYPE | kfDUP | kfMOD;
    number.ExtendedKey = ktINTEGER;
    std::memcpy(spec.data() + kStatHeader, &number, sizeof number);
    vx::btrDeleteFile(glTable("vexa", dbGLTH));
    TxBtrieve damaged;
    damaged.SetName(String2Kbl(glTable("vexa", dbGLTH)));
    damaged.SetUseChunkOperation(false);
    damaged.CreateTable(spec.constData(), uint32_t(spec.size()));
    damaged.Open();
    // Each pair is a header number and a TransNo. Number 2 stands twice, and 3 and 4 are missing,
    // so numbers given after the switch differ from the stored ones.
    const std::vector<std::pair<int32_t, int32_t>> headers = {{1, 1}, {2, 2}, {2, 3}, {5, 4}, {6, 5}};
    for (const auto& [no, transNo] : headers) {
        gl_trans_header_record_type h{};
        h.HeaderNo = no;
        h.Journal.setRaw("BENDR");
        h.TransNo = transNo;
        h.TransDate = 20240110;
        std::memcpy(damaged.Data(), &h, sizeof h);
        damaged.InsertRecord();
    }
    damaged.Close();
    // The two headers numbered 2 share one pair of lines, so both find balanced lines and both are
    // kept.
    for (int32_t no : {1, 2, 5, 6})
        for (const vxtest::Line& l : pair(no))
            line(no, l);
    // The stray line makes the check unclean, which is what brings up the question of keeping the
    // numbers.
    line(77, {"2710", 1, 0});
    invoice_header_record_type i{};
    i.InvCode.setRaw("S1");
    i.TransNo = 5;
    insert(dbINVC, i);
    keep = true;
    EXPECT_EQ(salvage(), vx::GlSalvageEnd::Swapped);
    EXPECT_TRUE(counts.KeptNumbers);
    EXPECT_EQ(counts.Mode, vx::GlCopyMode::Physical);
    ASSERT_EQ(infos.size(), 2) << qPrintable(infos.join(u'|'));
    EXPECT_EQ(infos[0], QStringLiteral("Operacijų registravimo žurnale BENDR kartojasi įrašas #2."));
    // Headers 1 and 2 keep their numbers. The second 2 is refused and becomes 3, and from there 5
    // becomes 4 and 6 becomes 5, although both of those were still free.
    const auto end = std::vector<Entry>{{1, "BENDR", 1, 20240110},
                                        {2, "BENDR", 2, 20240110},
                                        {3, "BENDR", 3, 20240110},
                                        {4, "BENDR", 4, 20240110},
                                        {5, "BENDR", 5, 20240110}};
    EXPECT_EQ(liveEntries(), end);
    // The invoice linked to old header 5 and follows it to 4. Left at 5 it would now point to the
    // entry that used to be 6.
    EXPECT_EQ(tableRecords<invoice_header_record_type>(glTable("vexa", dbINVC))[0].TransNo, 4);
}

}  // namespace gl_salvage_test

// The transfer runs: a company's documents exported into a set and a set imported into a company,
// each all or nothing over its transaction, a stop keeping the whole documents written.
#include "maintenance/DocumentTransferRun.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "maintenance/TransferRecords.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using vx::DocumentTransferFiles;
using vx::TransferKind;

namespace transfer_run_test {

using vxtest::transferCard;
using vxtest::transferInvoice;
using vxtest::transferInvoiceLine;
using vxtest::transferPurchase;
using vxtest::transferPurchaseLine;

// Gives the object's raw storage, padding included, so comparing two results checks each byte of a
// record and not a chosen set of fields. T must be trivially copyable for that to mean anything.
template <class T>
QByteArray bytes(const T& aRecord)
{
    return QByteArray(reinterpret_cast<const char*>(&aRecord), sizeof aRecord);
}

// Rebuilds typed records from raw ones by memcpy, which avoids reading the byte buffer through a
// pointer of another type. The length isn't checked: each array must hold at least sizeof(T) bytes
// of that record type.
template <class T>
std::vector<T> recordsOf(const std::vector<QByteArray>& aRecords)
{
    std::vector<T> out;
    for (const QByteArray& r : aRecords) {
        T t;
        std::memcpy(&t, r.constData(), sizeof t);
        out.push_back(t);
    }
    return out;
}

// A run under the fault: true when it completed, false when the record manager failed it.
bool completes(const std::function<void()>& aRun)
{
    // An exception of a type outside vx::Error isn't turned into false; it leaves through here and
    // fails the test.
    try {
        aRun();
        return true;
    } catch (const vx::Error&) {
        return false;
    }
}

// Holds the date bounds as yyyymmdd integers, then two pairs of text bounds. The first text pair
// limits the document number, as the A2 selection further down shows. Each fixture document falls
// inside these bounds.
const vx::TransferSelection kAll{20000101, 20991231, "", "ZZZZ", "", "ZZZZ"};

template <bool OnServer>
class TransferRunOn : public ::testing::Test {
protected:
    vxtest::RunCompany company{vxtest::CompanySetup{.OnServer = OnServer}};
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. The trailing slash matters because
    // the tests build a set's path by appending the prefix directly, as in folder + "merge".
    QString folder = dir.path() + u'/';

    // Order counts: headers, lines, product cards. The sales variant passes the same product table
    // in third place, so both kinds of import would meet the same cards.
    vx::TransferCompanyFiles purchases()
    {
        return {company.file(dbPCHD), company.file(dbPCLN), company.file(dbPDHD)};
    }
    vx::TransferCompanyFiles sales() { return {company.file(dbINVC), company.file(dbINLN), company.file(dbPDHD)}; }

    // Two purchases of three lines naming two products, and a third purchase outside January.
    void addPurchases()
    {
        for (const char* code : {"A1", "A2"}) {
            // The second character picks the date: A1 gets 10 January and A2 gets 20 January, so a
            // range ending on the 15th takes A1 alone.
            const auto h = transferPurchase(code, code[1] == '1' ? 20240110 : 20240120);
            company.insertRecord(dbPCHD, &h);
            for (uint16_t n = 1; n <= 3; ++n) {
                const auto l = transferPurchaseLine(code, n, n == 2 ? "P2" : "P1");
                company.insertRecord(dbPCLN, &l);
            }
        }
        // With A3 the company holds 3 headers, 3 + 3 + 1 = 7 lines and 3 cards, which is where the
        // sums 3 + 7 + 3 in the tests come from. P3 is named by this document alone, so a January
        // export must leave its card out.
        const auto next = transferPurchase("A3", 20240301);
        company.insertRecord(dbPCHD, &next);
        const auto nextLine = transferPurchaseLine("A3", 1, "P3");
        company.insertRecord(dbPCLN, &nextLine);
        for (const auto& c : {transferCard("P1", 2.0, 40), transferCard("P2", 3.0, 50), transferCard("P3", 4.0, 60)})
            company.insertRecord(dbPDHD, &c);
    }

    // Goes back to the first record after each deletion, so it never depends on the position a
    // deletion leaves behind. The loop ends when FirstRecord finds nothing, and an already empty
    // table passes straight through.
    void emptyCompany(std::initializer_list<db_type> aFiles)
    {
        for (db_type db : aFiles) {
            TVexaBtrieve& f = company.file(db);
            while (f.FirstRecord())
                f.DeleteRecord();
        }
    }

    // Each of the three imports with each write failing in turn: the company as before.
    void eachImportAllOrNothing()
    {
        addPurchases();
        vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll, {});
        {
            // The sales set is written by hand, since the company has no invoices to export. The
            // block ends the writing object's life before the same files are opened for reading
            // below.
            DocumentTransferFiles set(TransferKind::Sales);
            set.openForWrite(folder, QStringLiteral("sales"), true);
            for (const char* code : {"S1", "S2"}) {
                const auto h = transferInvoice(code, 20240110);
                // A record goes in through the file's own buffer: copy it into Data(), then
                // InsertRecord. The same two steps in that order are needed for each header, line
                // and card.
                std::memcpy(set.file(vx::tpHeader).Data(), &h, sizeof h);
                set.file(vx::tpHeader).InsertRecord();
                for (uint16_t n = 1; n <= 2; ++n) {
                    const auto l = transferInvoiceLine(code, n, n == 1 ? "Q1" : "Q2");
                    std::memcpy(set.file(vx::tpLine).Data(), &l, sizeof l);
                    set.file(vx::tpLine).InsertRecord();
                }
            }
            for (const auto& c : {transferCard("Q1", 1.0, 9), transferCard("Q2", 2.0, 9)}) {
                std::memcpy(set.file(vx::tpCard).Data(), &c, sizeof c);
                set.file(vx::tpCard).InsertRecord();
            }
        }
        emptyCompany({dbPCHD, dbPCLN, dbPDHD});
        const auto dump = [&] { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); };
        // kind says what the set holds, asPurchases goes to the import as its conversion flag, and
        // intoSales picks the company tables. The last two must agree: "sales as purchases" reads
        // a sales set but writes to the purchase tables, so it has asPurchases true and intoSales
        // false.
        struct Case {
            const char* name;
            TransferKind kind;
            const char* prefix;
            bool asPurchases;
            bool intoSales;
        };
        for (const Case& c : {Case{"purchase import", TransferKind::Purchase, "merge", false, false},
                              Case{"sales import", TransferKind::Sales, "sales", false, true},
                              Case{"sales as purchases", TransferKind::Sales, "sales", true, false}}) {
            SCOPED_TRACE(c.name);
            // Opened once per case, outside the fault loop, so the repeated runs share one open
            // set. A failed import must therefore leave the set fit to be read again from the
            // start.
            DocumentTransferFiles set(c.kind);
            set.openForRead(folder + QString::fromUtf8(c.prefix));
            const auto run = [&] {
                return completes(
                    [&] { vx::importDocuments(set, c.asPurchases, c.intoSales ? sales() : purchases(), kAll, {}); });
            };
            // A failed run leaves the company as it was; a server company's import that stands
            // when the set's own commit fails after the server's is reported done.
            std::string before;
            // Prepare clears the tables of both kinds, because the cases write to different ones
            // and a completed run leaves its documents behind. It takes the dump after clearing,
            // so the check compares a failed run with the emptied company.
            const int failures = vxtest::faultLoop(
                {"insert", "commit"}, run, [&] { EXPECT_EQ(dump(), before); },
                {.Prepare =
                     [&] {
                         emptyCompany({dbPCHD, dbPCLN, dbPDHD, dbINVC, dbINLN});
                         before = dump();
                     }});
            // Without this, a loop in which no fault ever struck would pass without having checked
            // anything.
            EXPECT_GT(failures, 0);
        }
    }
};

using TransferRun = TransferRunOn<false>;

TEST_F(TransferRun, PurchaseExportWritesDocumentsLinesAndEachCardOnce)
{
    addPurchases();
    // Takes A1 and A2 and leaves out A3, dated 1 March.
    const vx::TransferSelection january{20240101, 20240131, "", "ZZZZ", "", "ZZZZ"};
    const vx::TransferRunCount c =
        vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, january, {});
    EXPECT_EQ(c.Written, 10) << "2 headers, 6 lines, 2 cards";
    EXPECT_EQ(vx::listTransferFiles(folder, QStringLiteral("merge"), TransferKind::Purchase).size(), 3);
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    EXPECT_EQ(set.file(vx::tpHeader).RecordCount(), 2);
    EXPECT_EQ(set.file(vx::tpLine).RecordCount(), 6) << "no line of the next number";
    EXPECT_EQ(set.file(vx::tpCard).RecordCount(), 2);
    // An assertion that ends the test, because the buffer cast on the next line holds a header
    // only after a successful read.
    ASSERT_TRUE(set.file(vx::tpHeader).FirstRecord());
    const auto* h = static_cast<const purchase_header_record_type*>(set.file(vx::tpHeader).Data());
    EXPECT_EQ(h->TransNo, 0);
    EXPECT_EQ(h->DebtLinkNo, 0);
    EXPECT_EQ(h->oaLinkNo, 0);
    EXPECT_EQ(h->Mode, 'I') << "an export keeps the document's state";

    // Nothing in the range with overwrite: nothing written, the set empty.
    const vx::TransferSelection none{20230101, 20230131, "", "ZZZZ", "", "ZZZZ"};
    // The same object still has the set's files open from the checks above, so it lets go of them
    // before the export overwrites them, and opens them again afterwards.
    set.close();
    EXPECT_EQ(vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, none, {})
                  .Written,
              0);
    set.openForRead(folder + QStringLiteral("merge"));
    EXPECT_EQ(set.file(vx::tpHeader).RecordCount(), 0);
    EXPECT_EQ(set.file(vx::tpLine).RecordCount(), 0);
}

TEST_F(TransferRun, EveryHeaderReadIsAStepAndStatusNamesTheDocument)
{
    addPurchases();
    // The maximum starts at -1 so that a progressStart which is never called fails the check for
    // at least 2.
    int steps = 0, maximum = -1;
    QStringList statuses;
    vx::RunHooks hooks;
    hooks.progressStart = [&](int aMaximum, const QString& aTitle) {
        maximum = aMaximum;
        EXPECT_EQ(aTitle, QStringLiteral("minutėlę..."));
    };
    hooks.progressStep = [&] { ++steps; };
    hooks.status = [&](const QString& aText) { statuses << aText; };
    // The lower bound is in lower case on purpose. In plain byte order "a2" sorts after "A2" and
    // the range would be empty, so finding A2 shows that the number bounds ignore case. A3 lies
    // outside the dates and isn't counted as a step, while A1 is read and then rejected by its
    // number.
    const vx::TransferSelection onlyA2{20240101, 20240131, "a2", "A2", "", "ZZZZ"};
    const vx::TransferRunCount c =
        vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, onlyA2, hooks);
    // One header, its three lines and the cards P1 and P2; P1 is named twice but counted once.
    EXPECT_EQ(c.Written, 1 + 3 + 2);
    EXPECT_EQ(steps, 2) << "A1 read and passed over, A2 taken";
    EXPECT_GE(maximum, 2);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Įrašom A2"), QString()}));
}

// The company's tables in a store dump, without those of its transfer sets.
std::string withoutSets(const std::string& aDump)
{
    std::string out;
    // Carries over from line to line: an unindented line names a table and decides for the
    // indented lines under it, until the next unindented one.
    bool keep = true;
    std::size_t at = 0;
    while (at < aDump.size()) {
        const std::size_t end = aDump.find('\n', at);
        // Keeps the newline with its line, so a dump with nothing to remove comes back unchanged.
        // A last line without a newline is taken to the end of the text.
        const std::string line = aDump.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        if (!line.empty() && line[0] != ' ')
            keep = line.rfind("merge", 0) != 0;
        if (keep)
            out += line;
        at = end == std::string::npos ? aDump.size() : end + 1;
    }
    return out;
}

TEST_F(TransferRun, ExportIntoTheCompanysOwnFolderLeavesItsTablesAsTheyAre)
{
    addPurchases();
    const auto dump = [] { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); };
    const std::string before = dump();
    EXPECT_EQ(
        vx::exportDocuments(TransferKind::Purchase, purchases(), CompanyFolder, QStringLiteral("merge"), true, kAll, {})
            .Written,
        3 + 7 + 3);
    const std::string after = dump();
    // Shows that the set really was written beside the company's tables, so the filtered
    // comparison that follows has something to filter.
    EXPECT_NE(after.find("mergephd.db"), std::string::npos);
    EXPECT_EQ(withoutSets(after), withoutSets(before));
    // Guards the filter itself: no table of the company has a name starting with "merge", so
    // withoutSets can't hide a change to one of them.
    EXPECT_EQ(withoutSets(before), before);
}

TEST_F(TransferRun, RoundTripKeepsTheDocumentsButModeLinksAndLineNumbers)
{
    addPurchases();
    // Taken before the tables are emptied, as these copies are the only record of what the company
    // held.
    const std::vector<QByteArray> headers = company.records(dbPCHD), lines = company.records(dbPCLN);
    vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll, {});
    emptyCompany({dbPCHD, dbPCLN, dbPDHD});
    {
        DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
        EXPECT_EQ(vx::importDocuments(set, false, purchases(), kAll, {}).Written, 3 + 7 + 3);
    }
    const auto before = recordsOf<purchase_header_record_type>(headers);
    const auto after = recordsOf<purchase_header_record_type>(company.records(dbPCHD));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        purchase_header_record_type expected = before[i];
        // The original record is patched with just the values an import sets itself, then compared
        // byte by byte. A change to any other field, even one added to the record later, fails the
        // test.
        expected.Mode = 'P';
        expected.TransNo = expected.DebtLinkNo = expected.oaLinkNo = 0;
        EXPECT_EQ(bytes(after[i]), bytes(expected)) << i;
        EXPECT_EQ(after[i].Status, 'G');
    }
    const auto beforeLines = recordsOf<purchase_detail_record_type>(lines);
    const auto afterLines = recordsOf<purchase_detail_record_type>(company.records(dbPCLN));
    ASSERT_EQ(afterLines.size(), beforeLines.size());
    for (std::size_t i = 0; i < beforeLines.size(); ++i) {
        purchase_detail_record_type expected = beforeLines[i];
        // Copied from the imported line, which takes the line number out of the comparison while
        // the rest of the record must still match.
        expected.No = afterLines[i].No;
        EXPECT_EQ(bytes(afterLines[i]), bytes(expected)) << i;
    }
    // Cards created by the import start with no stock, in units or in value, but keep their sale
    // price.
    for (const auto& c : recordsOf<product_header_record_type>(company.records(dbPDHD))) {
        EXPECT_EQ(c.OnHandUnits, 0);
        EXPECT_EQ(c.OnHand, 0.0);
        EXPECT_NE(c.UnitSalePrice, 0.0);
    }
}

TEST_F(TransferRun, RepeatedNumberRefusesTheWholeImport)
{
    {
        DocumentTransferFiles set(TransferKind::Purchase);
        set.openForWrite(folder, QStringLiteral("merge"), true);
        for (const auto& h : {transferPurchase("B1", 20240105), transferPurchase("B2", 20240205)}) {
            std::memcpy(set.file(vx::tpHeader).Data(), &h, sizeof h);
            set.file(vx::tpHeader).InsertRecord();
        }
    }
    // Same number as the set's second document but another date, so the number alone makes it a
    // repeat. B1 comes before it in the set and is free, which gives the import something to undo.
    const auto existing = transferPurchase("B2", 20231201);
    company.insertRecord(dbPCHD, &existing);
    purchases();  // the company's files made before the books are taken
    const std::string before = vxtest::storeDump(CompanyFolder.toStdString());
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    try {
        vx::importDocuments(set, false, purchases(), kAll, {});
        FAIL() << "a repeated number imported";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1094);
        // The message carries the date of the incoming document, 5 February 2024, and not that of
        // the one already in the books, 1 December 2023.
        EXPECT_EQ(e.message(), QStringLiteral("Įsigijimo sąskaita \"B2\" (%1)  kartojasi.").arg(IntDate2Str4(20240205)));
    }
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), before) << "B1, imported first, is undone";
}

TEST_F(TransferRun, SalesImportTwiceStopsAtTheFirstInvoiceAndTakesNoCards)
{
    {
        DocumentTransferFiles set(TransferKind::Sales);
        set.openForWrite(folder, QStringLiteral("merge"), true);
        for (const char* code : {"S1", "S2"}) {
            const auto h = transferInvoice(code, 20240110);
            std::memcpy(set.file(vx::tpHeader).Data(), &h, sizeof h);
            set.file(vx::tpHeader).InsertRecord();
            const auto l = transferInvoiceLine(code, 1, "P1");
            std::memcpy(set.file(vx::tpLine).Data(), &l, sizeof l);
            set.file(vx::tpLine).InsertRecord();
        }
        const auto c = transferCard("P1", 1.0, 1);
        std::memcpy(set.file(vx::tpCard).Data(), &c, sizeof c);
        set.file(vx::tpCard).InsertRecord();
    }
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));
    // Two headers and two lines. The set also holds the card P1, but a plain sales import neither
    // counts it nor creates it, as the empty product table confirms.
    EXPECT_EQ(vx::importDocuments(set, false, sales(), kAll, {}).Written, 4);
    EXPECT_TRUE(company.records(dbPDHD).empty());
    const auto imported = recordsOf<invoice_header_record_type>(company.records(dbINVC));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].Mode, 'P');
    EXPECT_EQ(imported[0].Status, 'I');
    EXPECT_EQ(imported[0].TransNo, 0);
    EXPECT_EQ(imported[0].LinkedCredit.HdRecNo, 0);
    const std::string before = vxtest::storeDump(CompanyFolder.toStdString());
    try {
        // Uses the same set object without reopening it, so the import has to begin again at the
        // first header. S1 is then the first to repeat, and the dump must equal the one taken
        // after the first import.
        vx::importDocuments(set, false, sales(), kAll, {});
        FAIL() << "the same set imported twice";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sąskaita \"S1\" (%1)  kartojasi.").arg(IntDate2Str4(20240110)));
    }
    EXPECT_EQ(vxtest::storeDump(CompanyFolder.toStdString()), before);
}

TEST_F(TransferRun, StopKeepsTheWholeDocumentsImported)
{
    addPurchases();
    vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll, {});
    emptyCompany({dbPCHD, dbPCLN, dbPDHD});
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    int asked = 0;
    vx::RunHooks hooks;
    // Answers no the first time and yes from the second on, so one document goes in before the run
    // stops. Unlike a failure, a stop keeps what was written: A1 with its three lines.
    hooks.stopRequested = [&] { return ++asked > 1; };
    const vx::TransferRunCount c = vx::importDocuments(set, false, purchases(), kAll, hooks);
    EXPECT_TRUE(c.Stopped);
    EXPECT_EQ(company.records(dbPCHD).size(), 1u);
    EXPECT_EQ(company.records(dbPCLN).size(), 3u) << "the first document whole";
}

TEST_F(TransferRun, ExistingCardIsLeftAsItIs)
{
    addPurchases();
    vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll, {});
    // The product cards are left in place here. The count then has no cards in it, 3 + 7, and the
    // stored ones must match byte for byte, so the import doesn't reset their stock as it does on
    // cards it creates.
    emptyCompany({dbPCHD, dbPCLN});
    const std::vector<QByteArray> cards = company.records(dbPDHD);
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    EXPECT_EQ(vx::importDocuments(set, false, purchases(), kAll, {}).Written, 3 + 7);
    EXPECT_EQ(company.records(dbPDHD), cards);
}

// Each kind of write failing in turn: the written side as before after every failure.
class TransferRunFaults : public TransferRun {};
class TransferRunServerFaults : public TransferRunOn<true> {};

TEST_F(TransferRunFaults, ExportWithOverwrite)
{
    addPurchases();
    // The set to be overwritten holds A1 alone, while the run under fault exports all three
    // documents. The two differ, so a half-replaced set can't pass for the old one.
    vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true,
                        {20240101, 20240115, "", "ZZZZ", "", "ZZZZ"}, {});
    const auto dump = [&] { return vxtest::storeDump(folder.toStdString(), {.Changed = false}); };
    std::string before = dump();
    // Dropping and creating tables are among the failing steps because an overwrite replaces the
    // set's files as well as filling them. Prepare puts the A1 set back, since a run that
    // completes leaves the full one.
    const int failures = vxtest::faultLoop(
        {"drop", "create", "insert", "commit"},
        [&] {
            return completes([&] {
                vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll,
                                    {});
            });
        },
        [&] { EXPECT_EQ(dump(), before); },
        {.Prepare =
             [&] {
                 vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true,
                                     {20240101, 20240115, "", "ZZZZ", "", "ZZZZ"}, {});
                 before = dump();
             }});
    EXPECT_GT(failures, 0);
}

TEST_F(TransferRunFaults, EachImport) { eachImportAllOrNothing(); }

TEST_F(TransferRunServerFaults, EachImportIntoAServerCompany) { eachImportAllOrNothing(); }

// The server commits first, then the set's store on this machine: the report follows the server.
TEST_F(TransferRunServerFaults, ReportFollowsTheServersCommit)
{
    addPurchases();
    vx::exportDocuments(TransferKind::Purchase, purchases(), folder, QStringLiteral("merge"), true, kAll, {});
    emptyCompany({dbPCHD, dbPCLN, dbPDHD});
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    const auto dump = [&] { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); };
    const std::string empty = dump();
    struct Case {
        const char* fault;
        bool done;
    };
    // The number in the fault picks the commit that fails. With the first, the server keeps
    // nothing, so the import must raise and the company stay empty. With the second, the server
    // already holds the documents, so the import must return its full count of 13 without raising.
    for (const Case& c : {Case{"commit:1:ioerr", false}, Case{"commit:2:ioerr", true}}) {
        SCOPED_TRACE(c.fault);
        vx::TransferRunCount count;
        bool raised = false;
        {
            // Lives just for the import. The block ends it before the dump, the record counts and
            // the emptying below, which must run without the fault.
            const vxtest::BtrieveFault fault(c.fault);
            try {
                count = vx::importDocuments(set, false, purchases(), kAll, {});
            } catch (const vx::Error&) {
                raised = true;
            }
        }
        EXPECT_EQ(raised, !c.done);
        if (c.done) {
            EXPECT_EQ(count.Written, 3 + 7 + 3);
            EXPECT_EQ(company.records(dbPCHD).size(), 3u);
            EXPECT_EQ(company.records(dbPCLN).size(), 7u);
            EXPECT_EQ(company.records(dbPDHD).size(), 3u);
        } else {
            EXPECT_EQ(dump(), empty);
        }
        // Otherwise documents left by one case would count as repeated numbers in the next.
        emptyCompany({dbPCHD, dbPCLN, dbPDHD});
    }
}
}  // namespace transfer_run_test

// Transfer sets as tables of a folder's store: writing and reading a set, the folder's list, the
// pick of a set from a row, the bounds a set offers and the rule every run selects by, the checks
// of a set's records as outside input, and a sales invoice taken in as a purchase.
#include "maintenance/DocumentTransferFiles.h"
#include "maintenance/InvoiceToPurchase.h"

#include "data/BtrFiles.h"
#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Globals.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "shell/Run.h"
#include "support/BtrieveFault.h"
#include "support/FaultLoop.h"
#include "support/PgServer.h"
#include "support/Python.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

using vx::DocumentTransferFiles;
using vx::TransferKind;

namespace transfer_files_test {

// Exercises transfer sets, which are tables sharing a prefix in a folder's store, and the turning
// of a sales invoice into a purchase. Small builders make records with fixed values, writeSales
// puts them into a set and closes it, and the tests reopen it to check listing, picking, bounds,
// selection and refusals. Failing writes are played through by a fault loop that looks at the
// store after a failure. The last tests convert records in memory and bring product cards from a
// set into the company's file.
invoice_header_record_type invoice(const char* aCode, int32_t aDate, const char* aBuyer = "B1", char aStatus = 'I')
{
    invoice_header_record_type h{};
    h.InvCode.setText(QString::fromUtf8(aCode));
    h.Date = aDate;
    h.Status = aStatus;
    h.Mode = 'I';
    h.Payee.Code.setText(QString::fromUtf8(aBuyer));
    h.Customer.Code.setText(QStringLiteral("SELLER"));
    h.Currency.setText(QStringLiteral("EUR"));
    return h;
}

// The fixed 30 units at 2.5 are what the purchase line is checked against later. Product and store
// are parameters because cards are looked up by them.
invoice_detail_record_type invoiceLine(const char* aCode, uint16_t aLineNo, const char* aProduct, const char* aStore)
{
    invoice_detail_record_type l{};
    l.InvCode.setText(QString::fromUtf8(aCode));
    l.LineNo = aLineNo;
    l.Item.CtrlAcct.setText(QStringLiteral("2010"));
    l.Item.ProdCode.setText(QString::fromUtf8(aProduct));
    l.Item.Store.setText(QString::fromUtf8(aStore));
    l.Item.Name.setText(QStringLiteral("Prekė"));
    l.Item.Units = 30;
    l.UnitSale.Price = 2.5;
    return l;
}

// Number and supplier may be empty; the selection test uses that to see where blank codes fall
// within the bounds.
purchase_header_record_type purchase(const char* aCode, int32_t aDate, const char* aSupplier)
{
    purchase_header_record_type h{};
    h.PrchCode.setText(QString::fromUtf8(aCode));
    h.Date = aDate;
    h.Status = 'G';
    h.From.Code.setText(QString::fromUtf8(aSupplier));
    return h;
}

// The 3 on order and the 99.5 in OnHand are not zero, so a card taken over without its stock can
// be told from one copied whole.
product_header_record_type card(const char* aProduct, const char* aStore, double aPrice, int32_t aOnHand)
{
    product_header_record_type c{};
    c.CtrlAcct.setText(QStringLiteral("2010"));
    c.ProdCode.setText(QString::fromUtf8(aProduct));
    c.Store.setText(QString::fromUtf8(aStore));
    c.UnitSalePrice = aPrice;
    c.OnHandUnits = aOnHand;
    c.OnOrderUnits = 3;
    c.OnHand = 99.5;
    return c;
}

// The size check guards the copy into the table's record buffer: a type of another length ends put
// before memcpy. The assertion leaves just this function, so the test fails but the caller goes on
// with its next statement.
template <class T>
void put(TxBtrieve& aFile, const T& aRecord)
{
    ASSERT_EQ(aFile.RecSize(), sizeof aRecord);
    std::memcpy(aFile.Data(), &aRecord, sizeof aRecord);
    aFile.InsertRecord();
}

// Tells a refusal of the set from a run that got through. Other exceptions pass on to the test and
// fail it, so they are not mistaken for a refusal.
bool throwsRefusal(const std::function<void()>& aRun)
{
    try {
        aRun();
    } catch (const vx::ETransferSetRefused&) {
        return true;
    }
    return false;
}

// Holds a company and a temporary folder for the sets, which is removed with the fixture. Members
// are built in the order written and folder reads dir.path(), so dir has to stay above it.
class TransferFiles : public ::testing::Test {
protected:
    vxtest::RunCompany company;
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';

    // A sales set of the given invoices (one line each) and cards, in folder with aPrefix.
    void writeSales(const QString& aPrefix, const std::vector<invoice_header_record_type>& aInvoices,
                    const std::vector<product_header_record_type>& aCards = {}, bool aOverwrite = true)
    {
        // The set is local, so it is closed on return and the caller can open it for reading. With
        // aOverwrite false the documents join those already there. The line takes its code from
        // the header, so no orphan lines arise.
        DocumentTransferFiles set(TransferKind::Sales);
        set.openForWrite(folder, aPrefix, aOverwrite);
        for (const auto& h : aInvoices) {
            put(set.file(vx::tpHeader), h);
            put(set.file(vx::tpLine), invoiceLine(h.InvCode.raw().constData(), 1, "P1", "S1"));
        }
        for (const auto& c : aCards)
            put(set.file(vx::tpCard), c);
    }

    int count(DocumentTransferFiles& aSet, vx::TransferPart aPart) { return aSet.file(aPart).RecordCount(); }
};

TEST_F(TransferFiles, WriteOpenOverwritesOrAppendsInTheCatalogueLayouts)
{
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101)});
    writeSales(QStringLiteral("merge"), {invoice("A2", 20240102)}, {}, false);
    {
        DocumentTransferFiles set(TransferKind::Sales);
        set.openForRead(folder + QStringLiteral("merge"));
        EXPECT_EQ(count(set, vx::tpHeader), 2) << "an append keeps the documents written before";
        EXPECT_EQ(count(set, vx::tpLine), 2);
        // Lengths and key count must match the company's own tables, since records go between a
        // set and a company as plain bytes.
        EXPECT_EQ(set.file(vx::tpHeader).RecSize(), DbRecordLength[dbINVC]);
        EXPECT_EQ(set.file(vx::tpLine).RecSize(), DbRecordLength[dbINLN]);
        EXPECT_EQ(set.file(vx::tpCard).RecSize(), DbRecordLength[dbPDHD]);
        EXPECT_EQ(set.file(vx::tpHeader).KeyCount(), DbKeyCount[dbINVC]);
    }
    // The same number once more into the set: its unique number key refuses it.
    EXPECT_THROW(writeSales(QStringLiteral("merge"), {invoice("A2", 20240103)}, {}, false), EBtrieveException);
    writeSales(QStringLiteral("merge"), {invoice("A3", 20240103)});
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));
    EXPECT_EQ(count(set, vx::tpHeader), 1) << "an overwrite starts the set anew";
    EXPECT_EQ(count(set, vx::tpLine), 1);
}

// A run's writes into a set, as an export makes them: the set's store held before the transaction,
// the write-open with overwrite and the records inside it.
bool writeInOneTransaction(const QString& aFolder)
{
    DocumentTransferFiles set(TransferKind::Sales);
    try {
        set.holdStore(aFolder, QStringLiteral("merge"));
        TBtrieve client;  // the calling thread's client, whose transaction the run is
        {
            // Commit is the last statement of the block. An exception before it leaves the scope
            // uncommitted, and the tables dropped and made by openForWrite are undone together
            // with the records.
            vx::TransactionScope transaction(client);
            set.openForWrite(aFolder, QStringLiteral("merge"), true);
            put(set.file(vx::tpHeader), invoice("B1", 20240201));
            put(set.file(vx::tpLine), invoiceLine("B1", 1, "P2", "S1"));
            put(set.file(vx::tpCard), card("P2", "S1", 2.0, 1));
            transaction.Commit();
        }
        return true;
    } catch (const vx::Error&) {
        // Runs after the transaction's scope has been left, since the handler stands outside it.
        // Returning false instead of throwing reports the failure to the fault loop, which can
        // then go on.
        set.dropMadeTable();
        return false;
    }
}

TEST_F(TransferFiles, WriteOpenWithOverwriteIsUndoneWithTheRunsTransaction)
{
    // The old set has two invoices and the run writes one, so the header count tells which of the
    // two is in the store.
    const auto fill = [&] {
        writeSales(QStringLiteral("merge"), {invoice("A1", 20240101), invoice("A2", 20240102)},
                   {card("P1", "S1", 1.0, 5)});
    };
    fill();
    std::string before = vxtest::storeDump(folder.toStdString());
    // Makes the named operations fail over repeated runs. After a failure the dump must equal the
    // one taken before, so even the drop of the old tables has to be taken back.
    const int failures = vxtest::faultLoop(
        {"drop", "create", "insert", "commit"}, [&] { return writeInOneTransaction(folder); },
        [&] { EXPECT_EQ(vxtest::storeDump(folder.toStdString()), before); },
        {.Prepare =
             [&] {
                 // After a clean run the set is written anew; its tables' change times go with it.
                 if (vxtest::storeDump(folder.toStdString()) != before) {
                     fill();
                     before = vxtest::storeDump(folder.toStdString());
                 }
             },
         .Completed =
             [&] {
                 DocumentTransferFiles set(TransferKind::Sales);
                 set.openForRead(folder + QStringLiteral("merge"));
                 EXPECT_EQ(count(set, vx::tpHeader), 1);
                 EXPECT_EQ(count(set, vx::tpCard), 1);
             }});
    // Four operations are named, so fewer than four failures would mean that at least one of them
    // was not reached.
    EXPECT_GE(failures, 4);
}

TEST_F(TransferFiles, FailedFirstWriteIntoAFolderLeavesNoSet)
{
    QTemporaryDir fresh;
    const QString freshFolder = fresh.path() + u'/';
    // There is no drop among the operations, as a new folder holds no earlier set to replace. The
    // check looks for tables of the set, so a store file left without them would pass.
    const int failures = vxtest::faultLoop(
        {"create", "insert", "commit"}, [&] { return writeInOneTransaction(freshFolder); },
        [&] {
            EXPECT_TRUE(vx::listTransferFiles(freshFolder, QStringLiteral("*"), TransferKind::Sales).isEmpty());
        },
        {.Prepare =
             [&] {
                 // A run that got through leaves its set behind. The tables are deleted so that
                 // the next run again starts in a folder without one, and each is looked for first
                 // because it may not exist.
                 for (const QString& ending : vx::transferEndings(TransferKind::Sales))
                     if (vx::btrFileExists(freshFolder + QStringLiteral("merge") + ending))
                         vx::btrDeleteFile(freshFolder + QStringLiteral("merge") + ending);
             }});
    EXPECT_GE(failures, 3);
}

TEST_F(TransferFiles, ServerFolderIsNeverASetsFolder)
{
    const vxtest::PgServer& server = vxtest::PgServer::instance();
    QTemporaryDir serverDir;
    const QString serverFolder = serverDir.path() + u'/';
    // The folder's data lies on a PostgreSQL server in a fresh schema, so the dump compared at the
    // end holds nothing from other tests.
    server.makeServerFolder(serverFolder.toStdString(), server.freshSchema());
    const std::string before = vxtest::storeDump(serverFolder.toStdString());
    DocumentTransferFiles set(TransferKind::Purchase);
    try {
        set.openForWrite(serverFolder, QStringLiteral("merge"), true);
        FAIL() << "a server folder was taken";
    } catch (const vx::ETransferSetRefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Perdavimo rinkinys laikomas tik šio kompiuterio aplanke."));
    }
    // Listing such a folder gives no rows instead of an error, and the unchanged dump shows that
    // the refused open wrote nothing.
    EXPECT_TRUE(vx::listTransferFiles(serverFolder, QStringLiteral("*"), TransferKind::Purchase).isEmpty());
    EXPECT_EQ(vxtest::storeDump(serverFolder.toStdString()), before);
}

TEST_F(TransferFiles, SetWrittenFromAServerCompanyReadsBackIntoAnother)
{
    const vxtest::PgServer& server = vxtest::PgServer::instance();
    QTemporaryDir serverDir;
    const QString serverFolder = serverDir.path() + u'/';
    server.makeServerFolder(serverFolder.toStdString(), server.freshSchema());
    const invoice_header_record_type h = invoice("S-1", 20240301, "B7");
    {
        // The server's table and the set are both closed at the end of this block, so the read
        // below starts from what was stored.
        std::unique_ptr<TxBtrieve> invoices;
        OpenOrCreateDataFile(dbINVC, serverFolder + QStringLiteral("vexaINVC.DB"), invoices);
        put(*invoices, h);
        DocumentTransferFiles set(TransferKind::Sales);
        set.openForWrite(folder, QStringLiteral("merge"), true);
        // Both tables have the dbINVC layout, so each record goes across whole, without naming its
        // fields.
        for (bool found = invoices->FirstRecord(); found; found = invoices->NextRecord()) {
            std::memcpy(set.file(vx::tpHeader).Data(), invoices->Data(), invoices->RecSize());
            set.file(vx::tpHeader).InsertRecord();
        }
    }
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));
    ASSERT_TRUE(set.bound(vx::tpHeader).FirstRecord());
    // Compares the full length of the record, so a byte changed in padding or in an unused field
    // on the way also fails the test.
    EXPECT_EQ(QByteArray(static_cast<const char*>(set.bound(vx::tpHeader).Data()), sizeof h),
              QByteArray(reinterpret_cast<const char*>(&h), sizeof h));
}

TEST_F(TransferFiles, ListShowsEachTableWithItsDateAndKilobytes)
{
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101), invoice("A2", 20240101), invoice("A3", 20240101)});
    writeSales(QStringLiteral("mergf"),
               {invoice("A1", 20240101), invoice("A2", 20240101), invoice("A3", 20240101), invoice("A4", 20240101)});
    const QList<vx::TransferFileRow> one = vx::listTransferFiles(folder, QStringLiteral("merge"), TransferKind::Sales);
    ASSERT_EQ(one.size(), 3);
    EXPECT_EQ(one[0].Path, folder + QStringLiteral("mergeIHD.DB"));
    EXPECT_EQ(one[1].Path, folder + QStringLiteral("mergeILN.DB"));
    EXPECT_EQ(one[2].Path, folder + QStringLiteral("mergeIRD.DB"));
    // 3 x 323 = 969 bytes give 0 and 4 x 323 = 1292 give 1: kilobytes are cut down to whole ones,
    // not rounded to the nearest.
    EXPECT_EQ(one[0].SizeKb, 0) << "three records of 323 bytes";
    EXPECT_EQ(one[0].Date, IntDate2Str4(DateTime2IntDate(QDate::currentDate()))) << "the day of the last change";
    const QList<vx::TransferFileRow> two = vx::listTransferFiles(folder, QStringLiteral("merg?"), TransferKind::Sales);
    // Two sets of three tables; the card tables are listed although no card was written into them.
    ASSERT_EQ(two.size(), 6) << "a wildcard prefix lists both sets";
    EXPECT_EQ(two[0].Path, folder + QStringLiteral("mergeIHD.DB"));
    // Rows go by kind of table first and by prefix within it, so both header tables come before
    // the first line table.
    EXPECT_EQ(two[1].Path, folder + QStringLiteral("mergfIHD.DB"));
    EXPECT_EQ(two[1].SizeKb, 1) << "four records of 323 bytes";
    EXPECT_EQ(two[2].Path, folder + QStringLiteral("mergeILN.DB"));
    // The endings belong to a kind, so a purchase listing does not see a sales set. The folder
    // asked for next does not exist and also gives an empty list.
    EXPECT_TRUE(vx::listTransferFiles(folder, QStringLiteral("merge"), TransferKind::Purchase).isEmpty());
    EXPECT_TRUE(vx::listTransferFiles(folder + QStringLiteral("nėra/"), QStringLiteral("merge"), TransferKind::Sales)
                    .isEmpty());

}

TEST_F(TransferFiles, StoreThatMayOnlyBeReadListsNothing)
{
    // Root is not held back by file permissions, so the store would still be writable and the test
    // would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write any file";
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101)});
    QFile store(folder + QStringLiteral("vexador.sqlite"));
    const QFile::Permissions kept = store.permissions();
    ASSERT_TRUE(store.setPermissions(QFile::ReadOwner));
    // The answer is kept and checked after the permissions are back, so the store is left as it
    // was whatever the outcome.
    const bool listed = !vx::listTransferFiles(folder, QStringLiteral("merge"), TransferKind::Sales).isEmpty();
    store.setPermissions(kept);
    EXPECT_FALSE(listed);
}

TEST_F(TransferFiles, EachRowOfASetPicksTheSameSetOnlyWhenTheTypedSetIsWhole)
{
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101)});
    writeSales(QStringLiteral("mergf"), {invoice("A1", 20240101)});
    // The header, line and card rows lead to the same result: folder and prefix without an ending,
    // the form that openForRead takes.
    for (const vx::TransferFileRow& row : vx::listTransferFiles(folder, QStringLiteral("merge"), TransferKind::Sales))
        EXPECT_EQ(vx::pickTransferSet(folder, QStringLiteral("merge"), TransferKind::Sales, row.Path),
                  folder + QStringLiteral("merge"))
            << row.Path.toStdString();
    const QList<vx::TransferFileRow> both = vx::listTransferFiles(folder, QStringLiteral("merg*"), TransferKind::Sales);
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(vx::pickTransferSet(folder, QStringLiteral("merg*"), TransferKind::Sales, both[0].Path).isEmpty())
        << "a wildcard prefix names no set to pick";
    // With no row chosen the path is empty and no set is picked, even though merge is whole at
    // this point.
    EXPECT_TRUE(vx::pickTransferSet(folder, QStringLiteral("merge"), TransferKind::Sales, {}).isEmpty());
    vx::btrDeleteFile(folder + QStringLiteral("mergeIRD.DB"));
    EXPECT_TRUE(vx::pickTransferSet(folder, QStringLiteral("merge"), TransferKind::Sales,
                                    folder + QStringLiteral("mergeIHD.DB"))
                    .isEmpty())
        << "the card table is missing, though a sales import never reads it";
}

TEST_F(TransferFiles, ReadOpenRefusesATableOfAnotherLayout)
{
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101)});
    // A purchase header table takes the place of the sales one under the same name, so the layout
    // check alone can notice it.
    vx::btrDeleteFile(folder + QStringLiteral("mergeIHD.DB"));
    {
        std::unique_ptr<TxBtrieve> wrong;
        OpenOrCreateDataFile(dbPCHD, folder + QStringLiteral("mergeIHD.DB"), wrong);
        put(*wrong, purchase("P1", 20240101, "T1"));
    }
    DocumentTransferFiles set(TransferKind::Sales);
    try {
        set.openForRead(folder + QStringLiteral("merge"));
        FAIL() << "purchase headers taken for sales headers";
    } catch (const EVexadorException& e) {
        // The message names the layout that was expected, dbINVC, and not the one found.
        EXPECT_EQ(e.ErrorCode(), 1135);
        EXPECT_EQ(e.message(), QStringLiteral("? duomenų bazės dbINVC versija."));
    }
    // The line table of a purchase set is checked in its turn, the header opened before staying open.
    DocumentTransferFiles asPurchases(TransferKind::Purchase);
    {
        DocumentTransferFiles p(TransferKind::Purchase);
        // An empty purchase set is enough here, because the layout is checked on opening and needs
        // no records.
        p.openForWrite(folder, QStringLiteral("other"), true);
    }
    vx::btrDeleteFile(folder + QStringLiteral("otherPLN.DB"));
    // Puts a sales line table under the purchase ending, so the header table passes and the second
    // table fails.
    vx::btrCopyFile(folder + QStringLiteral("mergeILN.DB"), folder + QStringLiteral("otherPLN.DB"));
    try {
        asPurchases.openForRead(folder + QStringLiteral("other"));
        FAIL() << "sales lines taken for purchase lines";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("? duomenų bazės dbPCLN versija."));
    }
    EXPECT_TRUE(asPurchases.file(vx::tpHeader).Active());
}

TEST_F(TransferFiles, ReadOpenRefusesAnOutsideStoreWithATrigger)
{
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101)});
    // Adds the trigger from another program, as a store brought from outside might carry it. Its
    // body changes nothing; its presence is enough for the refusal.
    const QString out = vxtest::runPython(
        QStringLiteral("import sqlite3, sys\n"
                       "c = sqlite3.connect(sys.argv[1])\n"
                       "c.execute('CREATE TRIGGER t AFTER INSERT ON vx_catalogue BEGIN SELECT 1; END')\n"
                       "c.commit()\n"
                       "print('ok')\n"),
        {folder + QStringLiteral("vexador.sqlite")});
    // Shows that the script ran to its end. Otherwise the trigger might be absent and the check
    // below would meet an ordinary set.
    ASSERT_EQ(out, QStringLiteral("ok"));
    DocumentTransferFiles set(TransferKind::Sales);
    EXPECT_THROW(set.openForRead(folder + QStringLiteral("merge")), vx::ETransferSetRefused);
}

TEST_F(TransferFiles, BoundsOfASetAndOfAnEmptySet)
{
    // A7 has the lowest number and the lowest partner but the latest date, so the bounds must be
    // worked out field by field and cannot be read off the first and last record.
    writeSales(QStringLiteral("merge"), {invoice("B2", 20240105, "K9"), invoice("A7", 20240301, "K1"),
                                         invoice("C1", 20240110, "K5")});
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));
    const vx::TransferBounds b = vx::transferSetBounds(set.file(vx::tpHeader), TransferKind::Sales);
    EXPECT_EQ(b.PartnerFrom, QStringLiteral("K1"));
    EXPECT_EQ(b.PartnerTo, QStringLiteral("K9"));
    EXPECT_EQ(b.NumberFrom, QStringLiteral("A7"));
    EXPECT_EQ(b.NumberTo, QStringLiteral("C1"));
    EXPECT_EQ(b.DateFrom, 20240105);
    EXPECT_EQ(b.DateTo, 20240301);

    writeSales(QStringLiteral("empty"), {});
    DocumentTransferFiles empty(TransferKind::Sales);
    empty.openForRead(folder + QStringLiteral("empty"));
    const vx::TransferBounds e = vx::transferSetBounds(empty.file(vx::tpHeader), TransferKind::Sales);
    EXPECT_TRUE(e.PartnerFrom.isEmpty() && e.PartnerTo.isEmpty() && e.NumberFrom.isEmpty() && e.NumberTo.isEmpty());
    // With no header there is no date to offer, so both ends take the same day while the text
    // bounds stay empty.
    EXPECT_EQ(e.DateFrom, 20240615);
    EXPECT_EQ(e.DateTo, 20240615);
}

TEST_F(TransferFiles, SelectionByDatesNumbersAndPartners)
{
    {
        DocumentTransferFiles set(TransferKind::Purchase);
        set.openForWrite(folder, QStringLiteral("merge"), true);
        put(set.file(vx::tpHeader), purchase("a10", 20240110, "T1"));
        put(set.file(vx::tpHeader), purchase("A20", 20240120, "T2"));
        put(set.file(vx::tpHeader), purchase("A30", 20240130, "T3"));
        // Blank codes sort before the others. A lower bound with text in it therefore shuts this
        // document out, and empty upper bounds let nothing but this one through.
        put(set.file(vx::tpHeader), purchase("", 20240115, ""));
        put(set.file(vx::tpHeader), purchase("A40", 20240210, "T4"));
    }
    DocumentTransferFiles set(TransferKind::Purchase);
    set.openForRead(folder + QStringLiteral("merge"));
    struct Case {
        const char* name;
        vx::TransferSelection sel;
        QStringList expected;  // numbers in date order
    };
    // A selection gives dates, then numbers, then partners, each as from and to. Letter case does
    // not count: a10 lies within A10 to A30, and a20 to a20 finds A20.
    const Case cases[] = {
        {"whole", {20240101, 20241231, "", "ZZZ", "", "ZZZ"}, {"a10", "", "A20", "A30", "A40"}},
        {"both bounds inclusive", {20240110, 20240130, "A10", "A30", "T1", "T3"}, {"a10", "A20", "A30"}},
        {"bound differing in case", {20240101, 20241231, "a20", "a20", "", "ZZZ"}, {"A20"}},
        {"empty upper bounds", {20240101, 20241231, "", "", "", ""}, {""}},
        {"empty lower bound excludes nothing", {20240101, 20240131, "", "A20", "", "T9"}, {"a10", "", "A20"}},
        {"partner range", {20240101, 20241231, "", "ZZZ", "T2", "T3"}, {"A20", "A30"}},
        {"start after every date", {20240301, 20241231, "", "ZZZ", "", "ZZZ"}, {}},
        {"ends after the end date", {20240101, 20240120, "", "ZZZ", "", "ZZZ"}, {"a10", "", "A20"}},
    };
    for (const Case& c : cases) {
        // The selection moves the header table itself, so after next() the chosen record is read
        // from that table's buffer. Records come by date: the blank number of 15 January stands
        // between a10 and A20.
        vx::TransferSelect select(set.file(vx::tpHeader), TransferKind::Purchase, c.sel);
        QStringList got;
        while (select.next())
            got << static_cast<const purchase_header_record_type*>(set.file(vx::tpHeader).Data())->PrchCode.text();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(TransferFiles, HostileRecordsRefuseTheSetNamingFileRecordAndFault)
{
    // The upper date is 99999999 because one faulty record carries that date; with a lower end it
    // would drop out of the selection and not be refused.
    const vx::TransferSelection all{19000101, 99999999, "", "ZZZZ", "", "ZZZZ"};
    struct Case {
        const char* name;
        std::function<void(DocumentTransferFiles&)> write;
        QString message;
    };
    const QString headerFile = QDir::toNativeSeparators(folder + QStringLiteral("mergeIHD.DB"));
    const QString lineFile = QDir::toNativeSeparators(folder + QStringLiteral("mergeILN.DB"));
    const Case cases[] = {
        {"counted text longer than its field",
         [](DocumentTransferFiles& s) {
             invoice_header_record_type h = invoice("X1", 20240101);
             // Length says how much of the field is text. 255 is more than the currency field
             // holds, so the set must be refused before the text is used.
             h.Currency.Length = 255;
             put(s.file(vx::tpHeader), h);
         },
         QStringLiteral("Perdavimo rinkinio failas %1 netinkamas: dokumentas „X1“: valiutos teksto ilgis viršija "
                        "lauką.")
             .arg(headerFile)},
        {"no calendar day",
         [](DocumentTransferFiles& s) { put(s.file(vx::tpHeader), invoice("X2", 99999999)); },
         QStringLiteral("Perdavimo rinkinio failas %1 netinkamas: dokumentas „X2“: data 99999999 nėra "
                        "kalendoriaus diena.")
             .arg(headerFile)},
        {"orphan line",
         [](DocumentTransferFiles& s) {
             put(s.file(vx::tpHeader), invoice("X3", 20240101));
             put(s.file(vx::tpLine), invoiceLine("X4", 2, "P1", "S1"));
         },
         QStringLiteral("Perdavimo rinkinio failas %1 netinkamas: dokumentas „X4“, eilutė 2: rinkinyje nėra šio "
                        "dokumento.")
             .arg(lineFile)},
    };
    for (const Case& c : cases) {
        {
            DocumentTransferFiles set(TransferKind::Sales);
            set.openForWrite(folder, QStringLiteral("merge"), true);
            // A sound document is written first, so the message has to find the faulty one and
            // cannot just name the first record.
            put(set.file(vx::tpHeader), invoice("OK", 20240101));
            c.write(set);
        }
        DocumentTransferFiles set(TransferKind::Sales);
        set.openForRead(folder + QStringLiteral("merge"));
        try {
            vx::checkTransferSet(set, all);
            ADD_FAILURE() << c.name << ": taken";
        } catch (const vx::ETransferSetRefused& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    writeSales(QStringLiteral("merge"), {invoice("A1", 20240101), invoice("A2", 20240202)});
    {
        DocumentTransferFiles sound(TransferKind::Sales);
        sound.openForRead(folder + QStringLiteral("merge"));
        EXPECT_NO_THROW(vx::checkTransferSet(sound, all));
    }

    // A faulty header is refused only when the run takes it, wherever it stands in the file.
    invoice_header_record_type faulty = invoice("B2", 20240315, "T2");
    faulty.Currency.Length = 255;
    // B2 is written between the other two and also lies between them by number, date and partner,
    // so a range in one field can shut it out while a neighbour is still taken.
    writeSales(QStringLiteral("merge"), {invoice("B3", 20240320, "T3"), faulty, invoice("B1", 20240310, "T1")});
    DocumentTransferFiles mixed(TransferKind::Sales);
    mixed.openForRead(folder + QStringLiteral("merge"));
    const struct {
        const char* name;
        vx::TransferSelection sel;
        bool refused;
    } takes[] = {
        {"whole", all, true},
        {"dates before it", {20240101, 20240314, "", "ZZZZ", "", "ZZZZ"}, false},
        {"dates after it", {20240316, 20241231, "", "ZZZZ", "", "ZZZZ"}, false},
        {"its date alone", {20240315, 20240315, "", "ZZZZ", "", "ZZZZ"}, true},
        {"numbers beside it", {19000101, 99999999, "B3", "ZZZZ", "", "ZZZZ"}, false},
        {"partners beside it", {19000101, 99999999, "", "ZZZZ", "", "T1"}, false},
        {"its partner", {19000101, 99999999, "", "ZZZZ", "T2", "T2"}, true},
    };
    // The same open set serves these cases in turn, so a refusal in one must not disturb the check
    // in the next.
    for (const auto& t : takes)
        EXPECT_EQ(throwsRefusal([&] { vx::checkTransferSet(mixed, t.sel); }), t.refused) << t.name;
}

// ---- a sales invoice as a purchase ----

TEST(InvoiceToPurchase, HeaderCarriesTheDocumentAndComesInPrepared)
{
    // SELLER is the invoice's Customer and PIRK its Payee; the purchase must come From the first
    // and be SoldTo the second.
    invoice_header_record_type h = invoice("SF-1", 20240405, "PIRK", 'A');
    // The number, type and credit links get values other than zero so that the checks can show
    // they are not carried over: TransNo, InvType and both link numbers are 0 in the purchase.
    h.TransNo = 17;
    h.Mode = 'I';
    h.InvType = 'V';
    h.LinkedCredit = {4, 5};
    h.Tax.Code.setText(QStringLiteral("PVM21"));
    h.Tax.Amnt = 2100000;
    h.Amount = 12100000;
    h.AmountPayed = 100000;
    h.DueDays = 30;
    h.Customer.BankCode.setText(QStringLiteral("BANKAS"));
    struct Disc {
        uint8_t type;
        int64_t amount;
        float value;
        int64_t expectedAmount;
        float expectedValue;
    };
    // The invoice's discount becomes the purchase's extra amount with its sign turned: 5 percent
    // gives -5, an amount of 100000 gives -100000. Type 7 is none of the known ones; the type is
    // carried over but its amount becomes 0.
    for (const Disc& d : {Disc{wpAMOUNT, 100000, 0, -100000, 0}, Disc{wpPERCENT, 0, 5, 0, -5},
                          Disc{wpTIMES, 0, 1.5f, 0, -1.5f}, Disc{7, 100000, 0, 0, 0}}) {
        // Emptied in each round, so nothing of the former case's amount or rate remains when the
        // type changes.
        h.DiscTaken = {};
        h.DiscTaken._Type = d.type;
        if (d.type == wpAMOUNT || d.type == 7)
            h.DiscTaken.Amount = d.amount;
        else
            h.DiscTaken.Percent = d.value;
        const purchase_header_record_type p = vx::purchaseFromInvoice(h);
        EXPECT_EQ(p.ExtraAmnt._Type, d.type);
        if (d.type == wpAMOUNT || d.type == 7)
            EXPECT_EQ(p.ExtraAmnt.Amount, d.expectedAmount) << int(d.type);
        else
            EXPECT_EQ(p.ExtraAmnt.Percent, d.expectedValue) << int(d.type);
    }
    // h still has the discount of the last round, type 7, which the checks from here on do not
    // look at.
    const purchase_header_record_type p = vx::purchaseFromInvoice(h);
    EXPECT_EQ(std::memcmp(&p.PrchCode, &h.InvCode, sizeof p.PrchCode), 0);
    EXPECT_EQ(p.Date, 20240405);
    // Status and mode are set anew to P; the invoice came with A and I.
    EXPECT_EQ(p.Status, 'P');
    EXPECT_EQ(p.Mode, 'P');
    EXPECT_EQ(p.InvType, 0);
    EXPECT_TRUE(p.Group.isEmpty());
    EXPECT_EQ(p.TransNo, 0);
    EXPECT_EQ(p.DebtLinkNo, 0);
    EXPECT_EQ(p.oaLinkNo, 0);
    EXPECT_EQ(p.RcptDate, 0);
    EXPECT_EQ(p.From.Code.text(), QStringLiteral("SELLER"));
    EXPECT_EQ(p.From.BankCode.text(), QStringLiteral("BANKAS"));
    EXPECT_EQ(p.SoldTo.Code.text(), QStringLiteral("PIRK"));
    EXPECT_EQ(std::memcmp(&p.Tax, &h.Tax, sizeof p.Tax), 0);
    EXPECT_EQ(p.Currency.text(), QStringLiteral("EUR"));
    EXPECT_EQ(p.Amount, 12100000);
    EXPECT_EQ(p.AmountPayed, 100000);
    EXPECT_EQ(p.DueDays, 30);
    // Compared as bytes with an empty record, because these fields get nothing from the invoice
    // and must not hold leftovers.
    const purchase_header_record_type zero{};
    EXPECT_EQ(std::memcmp(&p.DiscTakenIntoCost, &zero.DiscTakenIntoCost, sizeof zero.DiscTakenIntoCost), 0);
    EXPECT_EQ(std::memcmp(&p.ExtraTax, &zero.ExtraTax, sizeof zero.ExtraTax), 0);
    EXPECT_EQ(std::memcmp(p.Pad256, zero.Pad256, sizeof zero.Pad256), 0);
}

TEST(InvoiceToPurchase, LineTakesTheItemAndTheMovedInvoicesStore)
{
    invoice_detail_record_type l = invoiceLine("SF-1", 3, "P1", "S1");
    // No 55 and decFlag 1 must come out as 0, while Decimal 1 is kept. The cost of 1.25 differs
    // from the sale price of 2.5, which shows that the purchase takes the latter for both its
    // price and its unit cost.
    l.No = 55;
    l.Item.Decimal = 1;
    l.Ltr.Qty = 9;
    l.UnitSale.Revenue = 4;
    l.Prch.UnitCost = 1.25;
    l.decFlag = 1;
    const purchase_detail_record_type p = vx::purchaseLineFromInvoice(invoice("SF-1", 20240405, "S2"), l);
    EXPECT_EQ(p.No, 0);
    EXPECT_EQ(p.PrchCode.text(), QStringLiteral("SF-1"));
    EXPECT_EQ(p.LineNo, 3);
    EXPECT_EQ(p.ItemCtrlAcct.text(), QStringLiteral("2010"));
    EXPECT_EQ(p.ItemProdCode.text(), QStringLiteral("P1"));
    // S2 is the buyer's code on this invoice. Without the moved status it has no effect, and the
    // line's own store stays.
    EXPECT_EQ(p.ItemStore.text(), QStringLiteral("S1"));
    EXPECT_EQ(p.ItemName.text(), QStringLiteral("Prekė"));
    EXPECT_EQ(p.Decimal, 1);
    EXPECT_EQ(p.Quantity, 30);
    EXPECT_EQ(p.PrchPrice, 2.5);
    EXPECT_EQ(p.UnitCost, 2.5);
    EXPECT_EQ(p.decFlag, 0);
    // On a moved invoice the buyer's code is the receiving store, so the goods come in under S2
    // instead of S1, the store they left.
    const purchase_detail_record_type moved =
        vx::purchaseLineFromInvoice(invoice("SF-1", 20240405, "S2", invsMOVED), l);
    EXPECT_EQ(moved.ItemStore.text(), QStringLiteral("S2"));
}

// Adds the company's product file to the fixture, so a card can be followed from a set into the
// company.
class InvoiceCards : public TransferFiles {
protected:
    // The cards of the company's product file by key, with their price and stock.
    std::vector<product_header_record_type> companyCards()
    {
        // Each record is copied out before NextRecord replaces the buffer's contents. The cards
        // come in key order, which lets the test below address them by position.
        std::vector<product_header_record_type> out;
        TVexaBtrieve& f = company.file(dbPDHD);
        for (bool found = f.FirstRecord(); found; found = f.NextRecord()) {
            product_header_record_type c;
            std::memcpy(&c, f.Data(), sizeof c);
            out.push_back(c);
        }
        return out;
    }

    // The purchase line is made first because it holds the store under which the company needs the
    // card. True means that a card was added to the company's file.
    bool provide(DocumentTransferFiles& aSet, const invoice_header_record_type& aInvoice,
                 const invoice_detail_record_type& aLine)
    {
        const purchase_detail_record_type p = vx::purchaseLineFromInvoice(aInvoice, aLine);
        return vx::provideInvoiceCard(aInvoice, aLine, p, company.file(dbPDHD), aSet.file(vx::tpCard));
    }
};

TEST_F(InvoiceCards, CardsComeFromTheSetWithoutStockOrStayAsTheCompanyHasThem)
{
    // The set needs no invoices, as the test hands its own headers and lines to provide.
    writeSales(QStringLiteral("merge"), {},
               {card("P1", "S1", 3.0, 40), card("P2", "S1", 4.0, 50), card("P3", "S1", 5.0, 60)});
    // Has the key of a card in the set but another price and stock, so the values tell which of
    // the two is kept.
    const product_header_record_type own = card("P2", "S1", 9.0, 7);
    company.insertRecord(dbPDHD, &own);
    DocumentTransferFiles set(TransferKind::Sales);
    set.openForRead(folder + QStringLiteral("merge"));

    const invoice_header_record_type sold = invoice("SF-1", 20240405);
    EXPECT_TRUE(provide(set, sold, invoiceLine("SF-1", 1, "P1", "S1")));
    EXPECT_FALSE(provide(set, sold, invoiceLine("SF-1", 2, "P1", "S1"))) << "the second line finds the first's card";
    EXPECT_FALSE(provide(set, sold, invoiceLine("SF-1", 3, "P2", "S1"))) << "the company's own card";
    EXPECT_FALSE(provide(set, sold, invoiceLine("SF-1", 4, "P9", "S1"))) << "a card in neither";
    // The set has P3 under S1 while the purchase goes to S2: the card is found by the store the
    // goods left and written with the store they reach.
    const invoice_header_record_type movedOut = invoice("SF-2", 20240405, "S2", invsMOVED);
    EXPECT_TRUE(provide(set, movedOut, invoiceLine("SF-2", 1, "P3", "S1")));

    const std::vector<product_header_record_type> cards = companyCards();
    // P1 is there once despite its two lines, beside the company's P2 and the moved P3. P9, found
    // in neither place, added nothing.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].ProdCode.text(), QStringLiteral("P1"));
    EXPECT_EQ(cards[0].Store.text(), QStringLiteral("S1"));
    EXPECT_EQ(cards[0].UnitSalePrice, 3.0);
    // The set's 40 units, 3 on order and 99.5 in OnHand are not taken over and come in as 0, while
    // the price of 3.0 is.
    EXPECT_EQ(cards[0].OnHandUnits, 0);
    EXPECT_EQ(cards[0].OnOrderUnits, 0);
    EXPECT_EQ(cards[0].OnHand, 0.0);
    EXPECT_EQ(cards[1].ProdCode.text(), QStringLiteral("P2"));
    EXPECT_EQ(cards[1].UnitSalePrice, 9.0);
    EXPECT_EQ(cards[1].OnHandUnits, 7);
    // The company's card keeps its stock as well; neither the price of 4.0 nor the 50 units of the
    // set's P2 reached it.
    EXPECT_EQ(cards[1].OnHand, 99.5);
    EXPECT_EQ(cards[2].ProdCode.text(), QStringLiteral("P3"));
    EXPECT_EQ(cards[2].Store.text(), QStringLiteral("S2")) << "the receiving store of a move";
    EXPECT_EQ(cards[2].UnitSalePrice, 5.0);
    EXPECT_EQ(cards[2].OnHandUnits, 0);
}

}  // namespace transfer_files_test

// The audit file read from outside: a year of books (posted and unposted entries that cancel,
// negative lines, partners' cards with and without their second account, supplier payments by
// a payment order and a cash order, a cash receipt, an asset purchase, months with balances
// but no documents) written as the whole file, as each data type and as single months; every
// file schema-checked, then read by a model script beside this test against the books as
// this test made them.
#include "SaftFileFixture.h"

#include "data/FAss_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/Python.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef VX_SAFT_BOOKS_MODEL
#error "VX_SAFT_BOOKS_MODEL names the model script"
#endif

using namespace vx::saft;
using vxtest::units;

namespace {

// The tables built from these types are used twice: the constructor writes them into the company's
// files and books() hands them to the model. Code is the company's own account and Saft the one it
// maps to.
struct BookAccount {
    const char* Code;
    const char* Saft;
    char Group;
    double Opening = 0;  // debit positive
};

// Posted decides which of two passes enters the row. Mode P marks a cancelled entry, and an empty
// Partner leaves the entry without one.
struct BookEntry {
    const char* Journal;
    std::int32_t Date;
    std::vector<vxtest::Line> Lines;
    bool Posted = false;
    const char* Partner = "";
    char Mode = 'N';
};

// Ctrl is the account the partner's debt stands on. Account is the second one and may be empty, as
// it is for BETA.
struct BookCard {
    const char* Code;
    const char* Ctrl;
    const char* Account;
};

// The amounts repeat those of the ledger entries. Nothing links the two tables, so a change to an
// entry's partner line has to be made here as well.
struct BookDebtLine {
    const char* Code;
    const char* Ctrl;
    std::uint16_t LineNo;
    std::int32_t Date;
    double Db;
    double Cr;
};

// Date and ledger number are not stored here but taken from the entry at index Entry.
struct BookOrder {
    char Type;
    const char* Code;
    int Entry;  // index into the entries
    const char* Payer;
    const char* Payee;
};

// The openings cancel out, 1000 debit on 2710 against 1000 credit on 300. Both 5000 and 5002 map
// to 5000, so two company accounts meet in one SAF-T account.
const BookAccount kAccounts[] = {
    {"1210", "1210", 'T'},        {"2441", "2441", 'T'},        {"2710", "271", 'T', 1000},
    {"2720", "272", 'T'},         {"300", "3011", 'N', -1000},  {"4431", "4431", 'l'},
    {"4492", "4492", 'l'},        {"5000", "5000", 'P'},        {"5002", "5000", 'P'},
    {"6300", "6300", 'd'},
};

// Positions matter: kOrders and kAssetPurchaseEntry refer to rows by index, so a new row belongs
// at the end. Each row balances, the first as 1452 = 1200 + 252. Rows marked as posted must be
// dated no later than 31 March, the date up to which the constructor posts.
const BookEntry kEntries[] = {
    {"BENDR", 20240115, {{"2410", 1452, 0}, {"5000", 0, 1200}, {"4492", 0, 252}}, true, "ALFA"},
    {"BENDR", 20240210, {{"4492", 30, 0}, {"2710", 0, 30}}, true},
    {"BENDR", 20240305, {{"6300", 50, 0}, {"2710", 0, 50}}, true},
    {"BENDR", 20240320, {{"2410", 300, 0}, {"5002", 0, 300}}, false, "BETA"},
    // The storno of the posted 50,00: the books' 6300 is 0,00 from April.
    {"BENDR", 20240408, {{"6300", -50, 0}, {"2710", 0, -50}}},
    {"BENDR", 20240420, {{"2720", 200, 0}, {"2410", 0, 200}}, false, "ALFA"},
    {"BENDR", 20240510, {{"1210", 1000, 0}, {"2441", 210, 0}, {"4431", 0, 1210}}, false, "TIEK"},
    {"BENDR", 20240605, {{"4431", 500, 0}, {"2710", 0, 500}}, false, "TIEK"},
    {"BENDR", 20240612, {{"4431", 100, 0}, {"2720", 0, 100}}},
    {"SIST", 20240901, {{"2720", 5, 0}, {"5002", 0, 5}}},
    {"BENDR", 20241001, {{"6300", 99, 0}, {"2710", 0, 99}}, false, "", 'P'},
};

const BookCard kCards[] = {{"ALFA", "2410", "5000"}, {"BETA", "2410", ""}, {"TIEK", "4431", "2441"}};

// ALFA is left owing 1452 - 200 = 1252 and BETA 300, while TIEK is owed 1210 - 500 - 100 = 610.
// These balances stay open in months without any document.
const BookDebtLine kDebtLines[] = {
    {"ALFA", "2410", 1, 20240115, 1452, 0}, {"ALFA", "2410", 2, 20240420, 0, 200},
    {"BETA", "2410", 1, 20240320, 300, 0},  {"TIEK", "4431", 1, 20240510, 0, 1210},
    {"TIEK", "4431", 2, 20240605, 500, 0},  {"TIEK", "4431", 3, 20240612, 100, 0},
};

// Row 5 brings 200 from ALFA into 2720, row 7 pays TIEK 500 from 2710 and row 8 pays TIEK 100 from
// 2720. MES is the company itself, on one side of each order.
const BookOrder kOrders[] = {
    {'R', "KPO-1", 5, "ALFA", "MES"},
    {'B', "15", 7, "MES", "TIEK"},
    {'C', "KIO-7", 8, "MES", "TIEK"},
};

// The row of 10 May: 1000 on 1210 and 210 VAT, owed to TIEK.
constexpr int kAssetPurchaseEntry = 6;

// The constructor enters the books once. writeFile() then writes one file at a time and records it
// in files_, and model() passes the books and that list to the script, so it has to come after the
// last write.
class SaftBooksCheck : public vxtest::SaftFileCompany {
protected:
    SaftBooksCheck() : parties(*this)
    {
        for (const BookAccount& a : kAccounts) {
            addMapped(a.Code, a.Saft, a.Group);
            // Account 300 shows the sign change: its group is N, so an opening of -1000 is stored
            // as +1000.
            account_record_type r = account(a.Code);
            // The opening balance on the group's normal side.
            r.BegBal = money(a.Group == 'T' || a.Group == 'd' ? a.Opening : -a.Opening);
            putAccount(r);
        }
        addJournal({"BENDR"});
        // Entries of this journal are marked as system entries in books(), which recognises them
        // by the journal's code.
        addJournal({"SIST", 'S'});
        addVatCode("S21", "PVM1", "A0*21%");
        // The setting is a fixed field of ten bytes inside a larger record. The code is padded to
        // that length with zero bytes so that nothing behind it shifts.
        changeSettings("DEFAULT PURCHASE", [](QByteArray& r) {
            r.replace(vx::gnrl::PrchServiceExpenseAcctAt, 10, QByteArray("6300").leftJustified(10, '\0'));
        });
        for (const char* code : {"ALFA", "BETA", "TIEK"})
            parties.addCustomer({.Code = code});
        for (const BookCard& c : kCards)
            parties.addCard('C', c.Ctrl, c.Code, c.Account);
        for (const BookDebtLine& l : kDebtLines)
            parties.addLine('C', l.Ctrl, l.Code, l.LineNo, l.Date, money(l.Db), money(l.Cr));

        // Sized in advance because the two passes below fill it by index and not in order.
        numbers_.resize(std::size(kEntries));
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            if (kEntries[i].Posted)
                numbers_[i] = addEntry({kEntries[i].Journal, kEntries[i].Date, kEntries[i].Lines});
        // Posting comes between the passes. BETA's entry of 20 March falls within the posted dates
        // but is added afterwards, so it stays unposted.
        post(20240331);
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            if (!kEntries[i].Posted)
                numbers_[i] = addTransaction(kEntries[i].Journal, kEntries[i].Date, kEntries[i].Lines, kEntries[i].Mode);
        // Partners are set last, once both passes have supplied the numbers.
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            if (*kEntries[i].Partner)
                setPartner(numbers_[i], kEntries[i].Partner);

        for (const BookOrder& o : kOrders) {
            mp_trans_header_record_type mp{};
            mp.OrderType = o.Type;
            mp.Code.setRaw(o.Code);
            mp.Date = kEntries[o.Entry].Date;
            // The order is tied to its ledger entry by number, which exists only after the passes
            // above.
            mp.TransNo = numbers_[std::size_t(o.Entry)];
            mp.Payer.Code.setRaw(o.Payer);
            mp.Payee.Code.setRaw(o.Payee);
            insert(dbMPTH, mp);
        }

        // The asset bought from TIEK: its card, and the purchase of one line without a
        // product, 1 000,00 + VAT 21 %.
        fixed_assets_header_record_type asset =
            vxtest::assetCard({.Code = "IT1", .StartDate = 20240510, .EndDate = 20291231, .StartValue = 1000, .ControlAccount = "1210"});
        // The supplier, the start date and the value of 1000 repeat the purchase entry, so card,
        // purchase and ledger describe the same event.
        asset.FromCode.setRaw("TIEK");
        insert(dbFAHD, asset);
        parties.addPurchase({.Code = "P-AS",
                             .Supplier = "TIEK",
                             .Date = 20240510,
                             .Status = 'G',
                             .TransNo = numbers_[kAssetPurchaseEntry],
                             .Amount = units(1210),
                             .TaxCode = "S21",
                             .Tax = units(210),
                             .Buyer = "MES"});
        parties.addPurchaseLine({.PrchCode = "P-AS", .LineNo = 0, .Name = "Įranga", .Price = 100000, .Tax = units(210)});
        TVexaBtrieve& f = file(dbPCLN);
        // The taxable amount and tax mode are put into the stored line afterwards, by editing the
        // record buffer and writing it back. The loop visits every line of the file, which holds
        // just the one added above.
        for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord()) {
            auto& line = *static_cast<purchase_detail_record_type*>(f.Data());
            line.iSAF.TaxableAmnt = units(1000);
            line.iSAF.Tax.Mode = 'P';
            f.UpdateRecord();
        }
    }

    // The books as this test made them, for the model.
    QJsonObject books() const
    {
        QJsonObject accounts;
        const auto addAccount = [&](const char* aCode, char aGroup, double aOpening) {
            accounts[QLatin1String(aCode)] =
                QJsonObject{{"group", QString(QLatin1Char(aGroup))}, {"opening", aOpening}};
        };
        // These two accounts are not in kAccounts, so they are added by hand with a zero opening.
        // 2410 is used by the entries.
        addAccount("2410", 'T', 0);
        addAccount("4430", 'K', 0);
        for (const BookAccount& a : kAccounts)
            addAccount(a.Code, a.Group, a.Opening);
        QJsonArray entries;
        // Cancelled and system entries are passed on as well, with a flag, instead of being
        // dropped here. The numbers are those the program gave, which lets the script find an
        // entry in a file.
        for (std::size_t i = 0; i < std::size(kEntries); ++i) {
            const BookEntry& e = kEntries[i];
            QJsonArray lines;
            for (const vxtest::Line& l : e.Lines)
                lines.append(QJsonArray{QLatin1String(l.Account), l.Debit, l.Credit});
            entries.append(QJsonObject{{"no", numbers_[i]},
                                       {"date", e.Date},
                                       {"system", QLatin1String(e.Journal) == QLatin1String("SIST")},
                                       {"cancelled", e.Mode == 'P'},
                                       {"partner", QLatin1String(e.Partner)},
                                       {"lines", lines}});
        }
        QJsonArray cards, debtLines, orders;
        for (const BookCard& c : kCards)
            cards.append(QJsonObject{{"code", QLatin1String(c.Code)},
                                     {"ctrl", QLatin1String(c.Ctrl)},
                                     {"account", QLatin1String(c.Account)}});
        for (const BookDebtLine& l : kDebtLines)
            debtLines.append(QJsonObject{{"code", QLatin1String(l.Code)},
                                         {"ctrl", QLatin1String(l.Ctrl)},
                                         {"type", "C"},
                                         {"date", l.Date},
                                         {"db", l.Db},
                                         {"cr", l.Cr}});
        // Dates are looked up through the entry index just as in the constructor, so both sides
        // get the same ones.
        for (const BookOrder& o : kOrders)
            orders.append(QJsonObject{{"type", QString(QLatin1Char(o.Type))},
                                      {"code", QLatin1String(o.Code)},
                                      {"date", kEntries[o.Entry].Date},
                                      {"payer", QLatin1String(o.Payer)},
                                      {"payee", QLatin1String(o.Payee)}});
        return QJsonObject{
            {"own", "MES"},
            {"accounts", accounts},
            {"entries", entries},
            {"cards", cards},
            {"debt_lines", debtLines},
            {"orders", orders},
            {"vat_accounts", QJsonArray{"2441"}},
            // Named as customers by other documents: the purchase's buyer and the partners of
            // entries whose cards are on the customers' account.
            {"customers_by_documents", QJsonArray{"MES", "ALFA", "BETA"}},
            {"purchases", QJsonArray{QJsonObject{{"code", "P-AS"}, {"trans", numbers_[kAssetPurchaseEntry]}}}},
        };
    }

    // One file of the books into the work folder, schema-checked, described for the model.
    void writeFile(const QString& aName, SaftPeriod aPeriod, std::optional<SaftDataType> aType)
    {
        lastRun = run(SaftChart::Other, aPeriod, aPeriod);
        SaftHeaderChoice choice;
        QStringList types;
        // Without a type the run keeps the types it was created with and the header stays
        // undivided. With one, header and run must both be narrowed to it.
        if (aType) {
            choice = {.Divided = true, .Type = *aType};
            lastRun->Types.fill(false);
            lastRun->Types[*aType] = true;
        }
        // The names are indexed by the numeric value of SaftDataType, so their order has to follow
        // that type. The test below repeats the list in the same order.
        const char* const kTypeNames[] = {"GL", "SI", "PI", "PA", "MG", "AS"};
        for (int t = 0; t < SaftDataTypeCount; ++t)
            if (lastRun->Types[std::size_t(t)])
                types << QLatin1String(kTypeNames[t]);
        QFile::remove(path());
        try {
            WriteSaftFile(*lastRun, choice, StandardSaftSections(), path(), {}, vx::RunHooks{});
        } catch (const vx::Error& e) {
            // A refused file is reported and not added to files_, so the count of twelve in the
            // test fails too.
            ADD_FAILURE() << aName.toStdString() << ": " << e.message().toStdString();
            return;
        }
        EXPECT_EQ(vxtest::schemaErrors(path(), vx::SaftSchema), QString()) << aName.toStdString();
        const QString kept = work_.filePath(aName + QStringLiteral(".xml"));
        // All files are written to the same path, so each is copied away before the next.
        // QFile::copy() does not overwrite, which means aName must be unique within a test.
        ASSERT_TRUE(QFile::copy(path(), kept));
        files_.append(QJsonObject{{"name", aName},
                                  {"path", kept},
                                  {"from", aPeriod.From},
                                  {"to", aPeriod.To},
                                  {"types", QJsonArray::fromStringList(types)}});
    }

    QString model()
    {
        // The file object is local, so it is closed and its content on disk before the script
        // starts.
        const auto save = [&](const QString& aName, const QJsonDocument& aDoc) {
            QFile f(work_.filePath(aName));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(aDoc.toJson());
            return f.fileName();
        };
        // Dropping the first argument makes the script's own path argv[0], and the run name lets
        // its main block execute, as if it had been started directly. Its arguments are the books,
        // the account table and the list of files, in that order.
        return vxtest::runPython(
            QStringLiteral("import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')"),
            {QStringLiteral(VX_SAFT_BOOKS_MODEL), save(QStringLiteral("books.json"), QJsonDocument(books())),
             vxtest::sharedDataPath(QStringLiteral("saft_accounts.tsv")),
             save(QStringLiteral("files.json"), QJsonDocument(files_))});
    }

    vxtest::CustomerFiles parties;
    std::vector<std::int32_t> numbers_;  // the entries' numbers in kEntries' order
    // The folder is deleted with the fixture, so the copies last until the script has read them.
    QTemporaryDir work_;
    QJsonArray files_;
};

}  // namespace

TEST_F(SaftBooksCheck, EveryFileOfTheYearAgreesWithTheBooks)
{
    ASSERT_TRUE(work_.isValid());
    // The whole year with all data types comes first; the same period is then written once for
    // each type alone.
    writeFile(QStringLiteral("year"), {20240101, 20241231}, std::nullopt);
    const char* const kTypeNames[] = {"GL", "SI", "PI", "PA", "MG", "AS"};
    for (int t = 0; t < SaftDataTypeCount; ++t)
        writeFile(QLatin1String(kTypeNames[t]), {20240101, 20241231}, SaftDataType(t));
    // February: ALFA owes from January and has no document; April: the storno of the posted
    // 50,00; July: every party owes and no document is dated in it.
    const std::pair<const char*, SaftPeriod> months[] = {{"February", {20240201, 20240229}},
                                                         {"April", {20240401, 20240430}},
                                                         {"May", {20240501, 20240531}},
                                                         {"June", {20240601, 20240630}},
                                                         {"July", {20240701, 20240731}}};
    for (const auto& [name, period] : months)
        writeFile(QLatin1String(name), period, std::nullopt);
    // One file for the year, six for the data types and five for the months.
    ASSERT_EQ(files_.size(), 12);

    const QString verdict = model();
    const QStringList lines = verdict.split(u'\n');
    // The script's last line is its count of checks. Without it the script did not reach its end,
    // and the numbers below would mean nothing.
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("checks "))) << verdict.toStdString();
    // Seven characters are skipped, the length of the word and its space. Text that is no number
    // converts to 0 and fails, and the lower limit catches a script that compared hardly anything.
    EXPECT_GT(lines.last().mid(7).toInt(), 300) << verdict.toStdString();
    // Any further line is output besides the count, so the verdict must be that single line.
    EXPECT_EQ(lines.size(), 1) << verdict.toStdString();
}

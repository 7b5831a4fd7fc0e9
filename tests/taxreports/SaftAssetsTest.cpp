// The audit file's fixed assets and asset transactions on a small register: which cards go
// in and how each is valued, which entries become which transactions and of which cards,
// the refusals word for word with no file left, and a failed read anywhere leaving no file.
#include "SaftFileFixture.h"

#include "data/DocStatus.h"
#include "data/MyErrors.h"
#include "data/DUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "support/AssetFiles.h"
#include "support/CustomerFiles.h"
#include "support/FaultLoop.h"
#include "support/SchemaCheck.h"
#include "taxreports/TaxFileCheck.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <map>
#include <tuple>

using namespace vx::saft;
using vxtest::elementAt;

namespace {

// The constructor lays down accounts, a journal and one supplier; a test adds cards, depreciation
// lines and entries and then asks for the result. root(), writtenAssets(), writtenTransactions()
// and refusal() each run a fresh write through writeAssets(), so they show the books as they stand
// at the moment of the call.
class SaftAssetBooks : public vxtest::SaftFileCompany {
public:
    SaftAssetBooks()
    {
        // The clock stands after the end of 2024, the period writeAssets() takes by default.
        clock->set(QDateTime(QDate(2025, 1, 20), QTime(10, 0, 0)));
        // Every account carries an opening balance, so the list holds it whatever the cards.
        for (const auto& [code, saft, group] : std::initializer_list<std::tuple<const char*, const char*, char>>{
                 {"1210", "1210", 'T'}, {"1217", "1217", 'T'}, {"6306", "6306", 'd'}, {"IT", "1210", 'T'},
                 {"ITNUS", "1217", 'T'}, {"6000", "6000", 'd'}}) {
            // Each tuple is the company's code, the SAF-T account it maps to and its group. IT and
            // ITNUS are own codes mapped to 1210 and 1217, for the test in which codes and
            // classifier differ.
            addMapped(code, saft, group);
            // The account is read back after addMapped() so that storing the opening balance keeps
            // the mapping just written.
            account_record_type a = account(code);
            a.BegBal = money(1);
            putAccount(a);
        }
        addJournal({"BENDR"});
        // TIEK is the only party added here; cards and entries that name a supplier rely on it.
        parties.addCustomer({.Code = "TIEK"});
    }

    // A card on 1210 whose depreciation accumulates on 1217; an end value keeps the card
    // probe false unless a test wants it.
    fixed_assets_header_record_type addCard(vxtest::AssetSpec aSpec, const char* aFrom = "",
                                            const char* aCredit = "1217")
    {
        // A spec on 1200 is moved to 1210, an account the chart above holds. A card on 1200 itself
        // therefore cannot be made through this helper.
        if (std::string(aSpec.ControlAccount) == "1200")
            aSpec.ControlAccount = "1210";
        fixed_assets_header_record_type c = vxtest::assetCard(aSpec);
        c.CRAccount.setRaw(aCredit);
        c.FromCode.setRaw(aFrom);
        // A zero end value is raised to 1.00 even when the spec asks for zero. A test that needs a
        // real zero has to rewrite the stored record afterwards.
        if (aSpec.EndValue == 0)
            c.EndValue = money(1);
        insert(dbFAHD, c);
        // The returned copy lets a caller change a field and write the record back.
        return c;
    }
    void monthly(const char* aCode, uint16_t aYear, double aAmount, int aFrom = 1, int aTo = 12)
    {
        // Both ends are included: starting at month 3 gives ten lines, March to December.
        for (int m = aFrom; m <= aTo; ++m)
            assets.addMonthLine(aCode, aYear, uint16_t(m), aAmount);
    }

    // One run of the assets' data type over 2024.
    void writeAssets(SaftPeriod aPeriod = {20240101, 20241231})
    {
        lastRun = run(SaftChart::Other, aPeriod, aPeriod);
        // All data types are switched off before the one is set, so a refusal or a failed read
        // comes from writing the assets alone.
        lastRun->Types.fill(false);
        lastRun->Types[dtAS] = true;
        SaftHeaderChoice choice;
        // The header choice has to name the same single type that is switched on in the run.
        choice.Divided = true;
        choice.Type = dtAS;
        // The earlier file goes first. Otherwise a run that fails could leave the previous result
        // behind, and a check that no file exists would see the wrong one.
        QFile::remove(path());
        WriteSaftFile(*lastRun, choice, StandardSaftSections(), path(), {}, vx::RunHooks{});
    }
    QDomElement root()
    {
        writeAssets();
        // The document is kept in a member because callers walk on from the element returned here.
        // The next call replaces it.
        doc_ = written();
        return doc_.documentElement();
    }
    QString refusal()
    {
        // A successful write gives an empty string, a refusal its number, a space and the message.
        // Other exception types pass through and fail the test.
        try {
            writeAssets();
            return {};
        } catch (const EVexadorException& e) {
            return QString::number(e.ErrorCode()) + u' ' + e.message();
        }
    }
    std::map<QString, QDomElement> writtenAssets()
    {
        // The map is keyed by AssetID, so iteration goes by code and not by the order in the file.
        std::map<QString, QDomElement> out;
        const QDomElement list = elementAt(root(), QStringLiteral("MasterFiles/Assets"));
        for (QDomElement a = list.firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
            out[elementAt(a, QStringLiteral("AssetID")).text()] = a;
        return out;
    }
    // Each transaction as "entry type asset costs book amount side".
    QStringList writtenTransactions(QString* aCount = nullptr)
    {
        const QDomElement list = elementAt(root(), QStringLiteral("SourceDocuments/AssetTransactions"));
        // The count is taken as the text the file states, so a test can hold it against the
        // transactions found.
        if (aCount)
            *aCount = elementAt(list, QStringLiteral("NumberOfAssetTransactions")).text();
        QStringList out;
        for (QDomElement t = list.firstChildElement(QStringLiteral("AssetTransaction")); !t.isNull();
             t = t.nextSiblingElement(QStringLiteral("AssetTransaction"))) {
            const QDomElement v = elementAt(t, QStringLiteral("AssetTransactionValuations/AssetTransactionValuation"));
            QStringList parts;
            parts << elementAt(t, QStringLiteral("AssetTransactionID")).text()
                  << elementAt(t, QStringLiteral("AssetTransactionType")).text()
                  << elementAt(t, QStringLiteral("AssetID")).text();
            for (const char* e : {"AcquisitionAndProductionCostsOnTransaction", "BookValueOnTransaction",
                                  "AssetTransactionAmount", "DebitCreditIndicator"})
                parts << elementAt(v, QString::fromLatin1(e)).text();
            // The supplier is added only when the element exists: a line has seven words without
            // one and eight with one.
            if (const QDomElement s = elementAt(t, QStringLiteral("Supplier/SupplierID")); !s.isNull())
                parts << s.text();
            out << parts.join(u' ');
        }
        return out;
    }


    // The two helpers write into this company's files. As members they are ready before the
    // constructor body runs, which already adds a party.
    vxtest::AssetFiles assets{*this};
    vxtest::CustomerFiles parties{*this};
    QDomDocument doc_;
};

QString assetValueOf(const QDomElement& aAsset, const char* aPath)
{
    // Paths are relative to the asset's valuation, so nested ones such as the impairment amount
    // work too.
    return elementAt(aAsset, QStringLiteral("Valuations/Valuation/") + QString::fromLatin1(aPath)).text();
}

TEST_F(SaftAssetBooks, CardsOfThePeriodAndTheirValuation)
{
    // Use starts five days after the period ends, so the card is left out.
    addCard({.Code = "LATER", .StartDate = 20250105, .EndDate = 20291231, .StartValue = 100});
    // Not in use and without any depreciation line: left out as well.
    addCard({.Code = "NOUSE", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 100, .Mode = faUSE_NOT_IN_USE});
    // A finished card with a line in March 2024 is still expected in the file, with that 10.00 as
    // the period's depreciation.
    addCard({.Code = "DONE", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 100, .Mode = faUSE_FINISHED});
    assets.addMonthLine("DONE", 2024, 3, 10);
    addCard({.Code = "IDLE", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 100});
    // An accepted card may appear when its use starts inside the period. One that started earlier
    // is refused, as the OLDP case further down shows.
    addCard({.Code = "NEWP", .StartDate = 20240201, .EndDate = 20291231, .StartValue = 100, .Mode = faUSE_ACCEPTED});
    // Twelve lines of 10 in each year give 1000 - 120 = 880 at the start of 2024 and 880 - 120 =
    // 760 at its end, with 240 accumulated. The line of January 2025 must not count.
    addCard({.Code = "IS", .StartDate = 20230101, .EndDate = 20321231, .StartValue = 1000}, "TIEK");
    monthly("IS", 2023, 10);
    monthly("IS", 2024, 10);
    assets.addMonthLine("IS", 2025, 1, 10);
    // The two revaluations are shown differently. Upwards, the costs themselves become 1200;
    // downwards, the costs stay 1000, the book value drops to 800 and the difference goes out as
    // impairment.
    addCard({.Code = "PVUP", .StartDate = 20240101, .EndDate = 20281231, .StartValue = 1000, .Revaluation = 1200});
    addCard({.Code = "PVDOWN", .StartDate = 20240101, .EndDate = 20281231, .StartValue = 1000, .Revaluation = 800});
    addCard({.Code = "LIFE", .StartDate = 20200115, .EndDate = 20241231, .StartValue = 600});
    // Lines begin in February although use starts on 15 January, so the depreciation date expected
    // below is 2020-02-01.
    monthly("LIFE", 2020, 10, 2);

    const auto written = writtenAssets();
    QStringList codes;
    for (const auto& [code, e] : written)
        codes << code;
    // The map sorts the codes. LATER and NOUSE are the two of nine cards that must be missing.
    EXPECT_EQ(codes.join(u' '), QStringLiteral("DONE IDLE IS LIFE NEWP PVDOWN PVUP"));

    const QDomElement is = written.at(QStringLiteral("IS"));
    // Names are compared as one ordered list, so a changed sequence fails just as a missing
    // element does. Suppliers is present because this card names TIEK.
    EXPECT_EQ(vxtest::childNames(is).join(u' '),
              QStringLiteral("AssetID AccountID Description Suppliers DateOfAcquisition StartUpDate Valuations "
                             "DepreciationDate"));
    EXPECT_EQ(vxtest::childNames(elementAt(is, QStringLiteral("Valuations/Valuation"))).join(u' '),
              QStringLiteral("AssetValuationType AccountID AcquisitionAndProductionCostsBegin "
                             "AcquisitionAndProductionCostsEnd AssetLifeYear BookValueBegin DepreciationForPeriod "
                             "AccountID2 AccumulatedDepreciation BookValueEnd"));
    // Costs is checked against both the opening and the closing cost element, since no case here
    // changes its costs during the year.
    const struct {
        const char* Code;
        const char* Type;
        const char* Costs;
        const char* Begin;
        const char* Period;
        const char* Accumulated;
        const char* End;
    } values[] = {
        {"IS", "IS", "1000.00", "880.00", "120.00", "240.00", "760.00"},
        {"IDLE", "IS", "100.00", "100.00", "0.00", "0.00", "100.00"},
        {"DONE", "IS", "100.00", "100.00", "10.00", "10.00", "90.00"},
        {"PVUP", "PV", "1200.00", "1200.00", "0.00", "0.00", "1200.00"},
        {"PVDOWN", "PV", "1000.00", "800.00", "0.00", "0.00", "800.00"},
    };
    for (const auto& v : values) {
        const QDomElement a = written.at(QString::fromLatin1(v.Code));
        EXPECT_EQ(assetValueOf(a, "AssetValuationType"), QString::fromLatin1(v.Type)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "AcquisitionAndProductionCostsBegin"), QString::fromLatin1(v.Costs)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "AcquisitionAndProductionCostsEnd"), QString::fromLatin1(v.Costs)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "BookValueBegin"), QString::fromLatin1(v.Begin)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "DepreciationForPeriod"), QString::fromLatin1(v.Period)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "AccumulatedDepreciation"), QString::fromLatin1(v.Accumulated)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "BookValueEnd"), QString::fromLatin1(v.End)) << v.Code;
        EXPECT_EQ(assetValueOf(a, "AccountID"), QStringLiteral("1210")) << v.Code;
        EXPECT_EQ(assetValueOf(a, "AccountID2"), QStringLiteral("1217")) << v.Code;
    }
    // Use from the start of 2023 to the end of 2032 is ten full years.
    EXPECT_EQ(assetValueOf(is, "AssetLifeYear"), QStringLiteral("10"));
    EXPECT_EQ(elementAt(is, QStringLiteral("Suppliers/Supplier/SupplierID")).text(), QStringLiteral("TIEK"));
    EXPECT_EQ(elementAt(is, QStringLiteral("DepreciationDate")).text(), QStringLiteral("2023-01-01"));
    // 1000 - 800 = 200, the part of the cost lost in the downward revaluation.
    EXPECT_EQ(assetValueOf(written.at(QStringLiteral("PVDOWN")), "ImpairmentOfAssets/ImpairmentOfAsset/ImpairmentOfAssets"),
              QStringLiteral("200.00"));
    EXPECT_TRUE(elementAt(written.at(QStringLiteral("PVUP")), QStringLiteral("Valuations/Valuation/ImpairmentOfAssets"))
                    .isNull());
    // The life is whole years counted from February, not from the start of use.
    const QDomElement life = written.at(QStringLiteral("LIFE"));
    EXPECT_EQ(assetValueOf(life, "AssetLifeMonth"), QStringLiteral("60"));
    EXPECT_EQ(elementAt(life, QStringLiteral("DepreciationDate")).text(), QStringLiteral("2020-02-01"));
    EXPECT_TRUE(elementAt(written.at(QStringLiteral("IDLE")), QStringLiteral("Suppliers")).isNull());
}

TEST_F(SaftAssetBooks, QuarterlyLinesCountInTheQuartersLastMonth)
{
    // With flag 0 both kinds of line count: 1000 - 30 - 5 = 965 before the year and 965 - 30 - 7 =
    // 928 after it. With flag 1 only the quarters do: 970 and 940. The quarter of 2025 lies
    // outside in both rounds.
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        // The second round adds the same card again, so the first round's card and lines have to
        // go.
        clearFile(dbFAHD);
        clearFile(dbFALN);
        assets.setPeriodFlag(flag);
        addCard({.Code = "Q", .StartDate = 20230115, .EndDate = 20321231, .StartValue = 1000});
        assets.addQuarterLine("Q", 2023, 4, 30);
        assets.addQuarterLine("Q", 2024, 1, 30);
        assets.addQuarterLine("Q", 2025, 1, 30);
        assets.addMonthLine("Q", 2023, 3, 5);
        assets.addMonthLine("Q", 2024, 5, 7);
        const QDomElement q = writtenAssets().at(QStringLiteral("Q"));
        // Monthly lines count only while the company depreciates by months.
        EXPECT_EQ(assetValueOf(q, "BookValueBegin"), flag ? QStringLiteral("970.00") : QStringLiteral("965.00"));
        EXPECT_EQ(assetValueOf(q, "BookValueEnd"), flag ? QStringLiteral("940.00") : QStringLiteral("928.00"));
        // By months, the date is the month of the earliest line, March 2023. By quarters that line
        // is ignored and the start of use is expected.
        EXPECT_EQ(elementAt(q, QStringLiteral("DepreciationDate")).text(),
                  flag ? QStringLiteral("2023-01-15") : QStringLiteral("2023-03-01"));
    }
}

TEST_F(SaftAssetBooks, EntriesBecomeTheTransactionsOfTheirCards)
{
    // The amounts are chosen so that the expected card is the one that fits: 5000 for A1, 700 for
    // A3, and A2 through its book value. Changing a figure here can move an entry to another card.
    addCard({.Code = "A1", .StartDate = 20240301, .EndDate = 20281231, .StartValue = 5000});
    monthly("A1", 2024, 50, 3);
    addCard({.Code = "A2", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 3000});
    monthly("A2", 2024, 100);
    addCard({.Code = "A3", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 700});
    addCard({.Code = "A4", .StartDate = 20230101, .EndDate = 20240430, .StartValue = 900});
    monthly("A4", 2024, 9);  // ended before May: no depreciation then
    const std::int32_t bought = addTransaction("BENDR", 20240301, {{"1210", 5000, 0}, {"4430", 0, 5000}});
    // The partner set here is what appears as the supplier, the eighth word of the first expected
    // line. The later acquisitions have no partner and so end at the side letter.
    setPartner(bought, "TIEK");
    // The same amounts on the opposite sides turn the acquisition into a disposal. March
    // depreciation is not in its book value, which is still 5000.
    const std::int32_t returned = addTransaction("BENDR", 20240302, {{"4430", 5000, 0}, {"1210", 0, 5000}});
    // A2 through April: 3000 - 4 x 100.
    const std::int32_t sold = addTransaction("BENDR", 20240420, {{"6000", 2600, 0}, {"1210", 0, 2600}});
    // One entry covers two cards, A1 with 50 and A2 with 100, and gives two transactions under the
    // same number. Their book values stop before May: 5000 - 2 x 50 = 4900 and 3000 - 4 x 100 =
    // 2600.
    const std::int32_t depreciated = addTransaction("BENDR", 20240531, {{"6306", 150, 0}, {"1217", 0, 150}});
    // Accumulated depreciation beside the cost account: a cost entry, its 1217 line passed over.
    const std::int32_t written = addTransaction("BENDR", 20240615, {{"1217", 300, 0}, {"6000", 400, 0}, {"1210", 0, 700}});
    // The first matching line ends the entry.
    const std::int32_t two = addTransaction("BENDR", 20240701, {{"1210", 700, 0}, {"1210", 5000, 0}, {"4430", 0, 5700}});
    // This entry is posted, so posted and unposted entries are both read. Its book value leaves
    // out January to July: 3000 - 7 x 100 = 2300.
    addEntry({"BENDR", 20240801, {{"1210", 3000, 0}, {"4430", 0, 3000}}});
    post(20240831);
    // The number is derived as one past the entry before it, so no other entry may be added
    // between the two.
    const std::int32_t posted = header(two).HeaderNo + 1;
    addTransaction("BENDR", 20240901, {{"1210", 5000, 0}, {"4430", 0, 5000}}, 'P');  // cancelled
    addTransaction("BENDR", 20250110, {{"1210", 5000, 0}, {"4430", 0, 5000}});        // after the period

    QString count;
    const QStringList got = writtenTransactions(&count);
    const auto n = [](std::int32_t aNo) { return QString::number(aNo); };
    EXPECT_EQ(got, (QStringList{
                       n(bought) + QStringLiteral(" I A1 5000.00 5000.00 5000.00 D TIEK"),
                       n(returned) + QStringLiteral(" NUR A1 5000.00 5000.00 5000.00 K"),
                       n(sold) + QStringLiteral(" NUR A2 2600.00 2700.00 2600.00 K"),
                       n(depreciated) + QStringLiteral(" NUS A1 5000.00 4900.00 50.00 K"),
                       n(depreciated) + QStringLiteral(" NUS A2 3000.00 2600.00 100.00 K"),
                       n(written) + QStringLiteral(" NUR A3 700.00 700.00 700.00 K"),
                       n(two) + QStringLiteral(" I A3 700.00 700.00 700.00 D"),
                       n(posted) + QStringLiteral(" I A2 3000.00 2300.00 3000.00 D"),
                   }));
    // Transactions are counted, not entries: seven entries give eight because the depreciation
    // covers two cards.
    EXPECT_EQ(count, QString::number(got.size()));
}

TEST_F(SaftAssetBooks, DepreciationByQuartersAndOnOwnCodes)
{
    // The company's own codes: the cards are found by their accumulated-depreciation account.
    addCard({.Code = "OWN", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 1000, .ControlAccount = "IT"}, "",
            "ITNUS");
    // The entry of 29 February fits that month's 20. The book value has only January taken off,
    // 1000 - 20 = 980.
    monthly("OWN", 2024, 20);
    const std::int32_t own = addTransaction("BENDR", 20240229, {{"6306", 20, 0}, {"ITNUS", 0, 20}});
    EXPECT_EQ(writtenTransactions(), QStringList{QString::number(own) + QStringLiteral(" NUS OWN 1000.00 980.00 20.00 K")});

    // Card, lines and entry of the first half are removed, as the second half expects exactly one
    // transaction.
    clearFile(dbFAHD);
    clearFile(dbFALN);
    clearFile(dbGLTH);
    clearFile(dbGLTD);
    assets.setPeriodFlag(1);
    addCard({.Code = "Q", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 1000});
    // The second quarter counts in June, the month of the entry, and its 60 is the amount matched.
    // Of the earlier quarters only that of 2023 is taken off: 1000 - 60 = 940, not 880.
    assets.addQuarterLine("Q", 2023, 4, 60);
    assets.addQuarterLine("Q", 2024, 1, 60);
    assets.addQuarterLine("Q", 2024, 2, 60);
    const std::int32_t quarter = addTransaction("BENDR", 20240630, {{"6306", 60, 0}, {"1217", 0, 60}});
    // A quarterly line of the entry's year is not in the book value before its month.
    EXPECT_EQ(writtenTransactions(), QStringList{QString::number(quarter) + QStringLiteral(" NUS Q 1000.00 940.00 60.00 K")});
}

TEST_F(SaftAssetBooks, CardsLetUnmatchedEntriesPassOrNothingIsWritten)
{
    addCard({.Code = "A", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 100});
    // A card in use depreciated to nothing, on fixed-asset accounts both.
    fixed_assets_header_record_type probe = addCard({.Code = "ZERO", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 50});
    // addCard() stored 1.00 here, so the zero is put in afterwards by overwriting the whole
    // record.
    probe.EndValue = 0;
    TVexaBtrieve& cards = file(dbFAHD);
    // The search also makes this card the file's current record, which UpdateRecord() then
    // replaces. Without a hit the copy would go over another record, hence the assertion.
    ASSERT_TRUE(vx::findByCode(cards, keys::FAHD::Code, probe.Code.raw()));
    std::memcpy(cards.Data(), &probe, sizeof probe);
    cards.UpdateRecord();
    // 77 fits neither card. The same entry is refused in the next test, where no card like ZERO
    // exists; here the file is written, only without source documents.
    addTransaction("BENDR", 20240311, {{"1210", 77, 0}, {"4430", 0, 77}});
    const QDomElement r = root();
    EXPECT_TRUE(elementAt(r, QStringLiteral("SourceDocuments")).isNull());
    EXPECT_EQ(elementAt(r, QStringLiteral("MasterFiles/Assets")).childNodes().size(), 2);

    // Every card skipped: no Assets.
    clearFile(dbGLTH);
    clearFile(dbGLTD);
    clearFile(dbFAHD);
    addCard({.Code = "N", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 100, .Mode = faUSE_NOT_IN_USE});
    EXPECT_TRUE(elementAt(root(), QStringLiteral("MasterFiles/Assets")).isNull());
}

TEST_F(SaftAssetBooks, RefusalsWordForWordLeaveNoFile)
{
    // The 1017 message states the allowed range, so both of its ends are formatted by the same
    // function as the program's dates: 1900-01-01 and the last day of the period.
    const QString earliest = IntDate2Str4(19000101);
    const QString end = IntDate2Str4(20241231);
    // Spoil is a plain function pointer, so the lambdas capture nothing and get the books as a
    // parameter. They return the number of the entry for the message, or 0 when the text has no
    // place for one.
    const struct {
        const char* Why;
        std::int32_t (*Spoil)(SaftAssetBooks&);  // the entry named, if any
        int Code;
        QString Text;
        QString Second = {};
        QString Third = {};
    } cases[] = {
        {"accepted card before the period",
         [](SaftAssetBooks& t) {
             // Only the start date sets this apart from the accepted card NEWP, which goes
             // through: 2023 is before the period.
             t.addCard({.Code = "OLDP", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1,
                        .Mode = faUSE_ACCEPTED});
             return 0;
         },
         1122, QStringLiteral("Ilgalaikio turto \"OLDP\" Naudojimas"), QStringLiteral("[Taip, *Taip, Ne, Baigta]")},
        {"acquired before 1900",
         [](SaftAssetBooks& t) {
             // The last day before the lower bound, so the limit itself is tested and not just
             // some old date.
             t.addCard({.Code = "OLD", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1,
                        .PrchDate = 18991231});
             return 0;
         },
         1017, QStringLiteral("Ilgalaikio turto \"OLD\" įsigijimo data"), earliest, end},
        {"in use before 1900",
         [](SaftAssetBooks& t) {
             // The acquisition date is valid here; the message must therefore be about the start
             // of use.
             t.addCard({.Code = "OLD", .StartDate = 18990101, .EndDate = 20291231, .StartValue = 1,
                        .PrchDate = 20240105});
             return 0;
         },
         1017, QStringLiteral("Ilgalaikio turto \"OLD\" ekspl. pradžios data"), earliest, end},
        {"negative line",
         [](SaftAssetBooks& t) {
             t.addCard({.Code = "NEG", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1});
             // Money is held in ten-thousandths: -1.5 is -15000, the value formatted into the
             // expected text.
             t.assets.addMonthLine("NEG", 2024, 2, -1.5);
             return 0;
         },
         1051, QStringLiteral("Ilgalaikio turto \"NEG\" kortelėje 2024.2 nusidėvėjimas ") + Money2Text(-15000)},
        {"supplier without a card",
         [](SaftAssetBooks& t) {
             t.addCard({.Code = "SUP", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1}, "NIEKAS");
             return 0;
         },
         1052, QStringLiteral("Ilgalaikio turto \"SUP\" kortelėje nurodyto tiekėjo \"NIEKAS")},
        {"depreciation account not listed",
         [](SaftAssetBooks& t) {
             // The card is not in use, which would keep it out of the file, yet its accounts are
             // still checked and 9999 is not in the chart.
             t.addCard({.Code = "ACC", .StartDate = 20240105, .EndDate = 20291231, .StartValue = 1,
                        .Mode = faUSE_NOT_IN_USE},
                       "", "9999");
             return 0;
         },
         1052, QStringLiteral("Ilgalaikio turto \"ACC\" kortelėje nurodytos sąskaitos \"9999")},
        {"expense entry without a card",
         [](SaftAssetBooks& t) {
             t.addCard({.Code = "A", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1});
             // The other side is the expense account 6306, which leads to the message about a
             // missing card. Against 4430, in the next case, the same amount gives the message
             // about an unrecognised entry.
             return t.addTransaction("BENDR", 20240310, {{"1210", 77, 0}, {"6306", 0, 77}});
         },
         1051, QStringLiteral("įrašas - nerasta IT kortelė. Operacija #%1 -> Data ") + IntDate2Str4(20240310)},
        {"entry without a card",
         [](SaftAssetBooks& t) {
             t.addCard({.Code = "A", .StartDate = 20230101, .EndDate = 20291231, .StartValue = 1});
             return t.addTransaction("BENDR", 20240311, {{"1210", 77, 0}, {"4430", 0, 77}});
         },
         1051, QStringLiteral("įrašas - neatpažinta ORŽ IT operacija #%1 -> Data ") + IntDate2Str4(20240311)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // Cards and entries of the previous case are removed, since its refusal could otherwise
        // come up again before the one under test.
        for (db_type db : {dbFAHD, dbFALN, dbGLTH, dbGLTD})
            clearFile(db);
        const std::int32_t no = c.Spoil(*this);
        // Only a text with a placeholder takes the number; QString::arg() warns when there is
        // nothing to replace.
        const QString text = c.Text.contains(QLatin1String("%1")) ? c.Text.arg(no) : c.Text;
        // The full message is compared, built by the program's own formatter from the number and
        // its parts.
        EXPECT_EQ(refusal(), QString::number(c.Code) + u' ' +
                                 vx::numberedErrorMessage(c.Code, text, c.Second, c.Third, 0));
        // The whole folder is looked at, so a leftover under a different name would be noticed
        // too.
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(u' ').toStdString();
    }
}

TEST_F(SaftAssetBooks, AFailedReadAnywhereLeavesNoFile)
{
    // The books are small but take in a supplier, depreciation lines, an acquisition and a
    // depreciation entry, so reads for all of these are among those made to fail.
    addCard({.Code = "A1", .StartDate = 20240301, .EndDate = 20281231, .StartValue = 5000}, "TIEK");
    monthly("A1", 2024, 50, 3);
    addCard({.Code = "A2", .StartDate = 20230101, .EndDate = 20281231, .StartValue = 3000});
    monthly("A2", 2024, 100);
    setPartner(addTransaction("BENDR", 20240301, {{"1210", 5000, 0}, {"4430", 0, 5000}}), "TIEK");
    addTransaction("BENDR", 20240531, {{"6306", 150, 0}, {"1217", 0, 150}});
    // A clean run first: the fixture opens each file once and keeps it.
    EXPECT_EQ(refusal(), QString());
    const int failed = failedReadsLeaveNoFile([&] { writeAssets(); }, 3000);
    // More than ten failures must have happened; a loop that hardly reached a read would otherwise
    // pass without showing anything.
    EXPECT_GT(failed, 10);
}

}  // namespace

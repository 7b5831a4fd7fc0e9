// "Vykdyti" and Save of the company settings over a real settings file: what reaches the
// loaded records and the file, and what a refused value or a failed write leaves.
#include "ledger/CompanySettings.h"

#include "data/TxBtrieve.h"
#include "data/Dedu_Dat.h"
#include "data/DUtils.h"
#include "data/FixedPoint.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "support/BtrieveFault.h"
#include "support/FixedClock.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>
#include "support/LoadedCompany.h"

#include <cstring>

using namespace vx::company;

namespace {

// Each test gets its own loaded company and a settings object whose two effects only append to
// lists, so a test can check which captions and action switches a save or apply caused.
class CompanySettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.Lists.Currencies = fillCurrencyList();
        settings.Lists.Taxes = {QString()};
    }
    void TearDown() override
    {
        // These are globals that a save of the stock page changes, so they are put back here;
        // otherwise the next test in the same process would start with other price decimals.
        PurchasePriceDecimals = 4;
        SalePriceDecimals = 2;
    }

    // The stored record of a keyword as the file holds it (GetGnrl would settle its values).
    static QByteArray stored(Rec r)
    {
        // The key is cut to 16 bytes because the keyword takes bytes 0 to 15 of a record; the
        // two-byte VarLen follows it at 16.
        const std::optional<vx::StoredGnrl> s = vx::readStoredGnrl(QByteArray(keyWordOf(r)).left(16));
        if (!s)
            return {};
        // Padding with zeros or cutting to sizeOf(r) gives this the same length as the result of
        // loaded(), so the two can be compared byte for byte.
        QByteArray record = (s->FixedPart + s->Body).leftJustified(sizeOf(r), '\0', true);
        record.replace(16, 2, QByteArray(2, '\0'));  // VarLen differs between file and memory
        return record;
    }
    static QByteArray loaded(Rec r)
    {
        QByteArray record = loadedRecord(r).leftJustified(sizeOf(r), '\0', true);
        record.replace(16, 2, QByteArray(2, '\0'));
        return record;
    }
    // Gives a control's index in the page's fields, which is also its place in the value list of
    // show(). Without a row the first field of that name matches; a grid cell needs both row and
    // col. A miss records a failure and returns 0, so the test itself runs on.
    static int at(CompanyPage p, const char* control, int row = -1, int col = -1)
    {
        const std::span<const Field> fields = pageFields(p);
        for (size_t i = 0; i < fields.size(); ++i)
            if (std::strcmp(fields[i].Control, control) == 0 && (row < 0 || (fields[i].Row == row && fields[i].Col == col)))
                return int(i);
        ADD_FAILURE() << control;
        return 0;
    }

    // Members are built in this order: the date is fixed before the company is set up and stays so
    // until the company is gone.
    vxtest::FixedClock clock{QDate(2027, 3, 15)};
    vxtest::LoadedCompany company;
    QStringList captions;
    QList<std::pair<QString, bool>> actions;
    // The callbacks append to captions and actions through this, so both lists must be declared
    // above.
    TCompanySettings settings{Effects{[this](const QString& c) { captions << c; },
                                      [this](const QString& a, bool on) { actions.append({a, on}); }}};

private:
};

}  // namespace

TEST_F(CompanySettingsFile, ApplyChangesTheLoadedRecordsUntilTheCompanyIsOpenedAgain)
{
    QVariantList values = settings.show(cpName);
    values[at(cpName, "ts0_eName")] = QStringLiteral("UAB Žiedas");
    settings.apply(cpName, values);
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, 18, 40)), QStringLiteral("UAB Žiedas"));
    EXPECT_EQ(captions, QStringList{QStringLiteral("UAB Žiedas")});
    // Apply touches memory only: the file still holds the old name, which is why the reload below
    // brings it back. The text starts at 18, right after the 16-byte keyword and the two-byte
    // VarLen.
    EXPECT_EQ(Kbl2String(vx::countedTextAt(stored(Rec::Company), 18, 40)), QStringLiteral("Nauja įmonė"));

    LoadGnrlSettings();
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, 18, 40)), QStringLiteral("Nauja įmonė"));
}

TEST_F(CompanySettingsFile, SaveWritesThePageRecordsAndKeepsThemLoaded)
{
    QVariantList values = settings.show(cpMP);
    values[at(cpMP, "ts302_elJournal")] = QStringLiteral("MN");
    values[at(cpMP, "ts302_cbBank")] = QStringLiteral("SEPA");
    settings.save(cpMP, values);
    EXPECT_EQ(stored(Rec::MP), loaded(Rec::MP));
    EXPECT_EQ(stored(Rec::MP2), loaded(Rec::MP2));
    EXPECT_EQ(vx::countedTextAt(DefaultMP2, 98, 6), QByteArray("SEPA"));

    // Reloading replaces the records in memory, so the checks after it prove that the values came
    // from the file.
    LoadGnrlSettings();
    EXPECT_EQ(QByteArray(DefaultMP.constData() + 28, 2), QByteArray("MN"));
    EXPECT_EQ(vx::countedTextAt(DefaultMP2, 98, 6), QByteArray("SEPA"));
}

TEST_F(CompanySettingsFile, FailedSaveLeavesMemoryAndFileUnchanged)
{
    // The page's first record goes in, the second one or the commit fails: neither the
    // file nor the loaded records may keep anything of the save.
    int failures = 0;
    for (const char* fault : {"insert:1:ioerr", "insert:2:ioerr", "update:1:ioerr", "update:2:ioerr", "commit:1:full"}) {
        SCOPED_TRACE(fault);
        QVariantList values = settings.show(cpMP);
        values[at(cpMP, "ts302_elJournal")] = QStringLiteral("NAUJAS");
        values[at(cpMP, "ts302_elPath")] = QStringLiteral("/kitur/failas.txt");
        // Taken anew in each round, because a round that misses its fault saves successfully and
        // changes both the file and the loaded records.
        const QByteArray mp = loaded(Rec::MP), mp2 = loaded(Rec::MP2);
        const QByteArray storedMp = stored(Rec::MP), storedMp2 = stored(Rec::MP2);
        bool failed = false;
        {
            // The block ends the fault's life before stored() reads the file again.
            vxtest::BtrieveFault f(fault);
            try {
                settings.save(cpMP, values);
            } catch (const EBtrieveException&) {
                failed = true;
            }
        }
        if (!failed) {
            // This save did not reach the faulted call (an update where an insert was
            // armed): the next round meets the other kind.
            EXPECT_EQ(stored(Rec::MP), loaded(Rec::MP));
            continue;
        }
        ++failures;
        EXPECT_EQ(loaded(Rec::MP), mp);
        EXPECT_EQ(loaded(Rec::MP2), mp2);
        EXPECT_EQ(stored(Rec::MP), storedMp);
        EXPECT_EQ(stored(Rec::MP2), storedMp2);
    }
    // If both records are already in the file, the two insert rounds pass and the two update
    // rounds and the commit fail, which makes 3. If neither is, both inserts fail, update:1 is
    // missed and stores them, then update:2 and the commit fail, which makes 4.
    EXPECT_GE(failures, 3);
}

TEST_F(CompanySettingsFile, BadVariableValueGives1086AndWritesNothing)
{
    QVariantList values = settings.show(cpWages);
    // A valid name in row 0 comes with a bad amount in row 1, so a page taken over only in part
    // would show up in the record comparisons.
    values[at(cpWages, "ts312_sgVariables", 0, 0)] = QStringLiteral("minimumas");
    values[at(cpWages, "ts312_sgVariables", 1, 1)] = QStringLiteral("1,2,3");
    const QByteArray wages = loaded(Rec::Wages), storedWages = stored(Rec::Wages);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Vykdyti");
        try {
            save ? settings.save(cpWages, values) : settings.apply(cpWages, values);
            ADD_FAILURE() << "no error";
        } catch (const EVexadorException& e) {
            EXPECT_EQ(e.ErrorCode(), 1086);
            EXPECT_EQ(e.message(), QStringLiteral("Neteisingas pinigų formatas: 1,2,3."));
        }
        EXPECT_EQ(loaded(Rec::Wages), wages);
        EXPECT_EQ(stored(Rec::Wages), storedWages);
    }
    // Only the amount is corrected. Money has four implied decimals, so 12,5 becomes 125000; the
    // name typed in small letters is stored in capitals.
    values[at(cpWages, "ts312_sgVariables", 1, 1)] = QStringLiteral("12,5");
    settings.save(cpWages, values);
    EXPECT_EQ(vx::countedTextAt(stored(Rec::Wages), 121, 10), QByteArray("MINIMUMAS"));
    EXPECT_EQ(settings.show(cpWages)[at(cpWages, "ts312_sgVariables", 1, 1)], QVariant(Money2Text(125000)));
}

TEST_F(CompanySettingsFile, StockDecimalsChangePriceTextsUntilTheNextOpening)
{
    QVariantList values = settings.show(cpStock);
    values[at(cpStock, "ts308_eSalePrice")] = QStringLiteral("0");
    values[at(cpStock, "ts308_ePrchPrice")] = QStringLiteral("3");
    settings.apply(cpStock, values);
    EXPECT_EQ(SalePriceDecimals, 2) << "Vykdyti does not change the conversion";
    settings.save(cpStock, values);
    EXPECT_EQ(SalePriceDecimals, 0);
    EXPECT_EQ(PurchasePriceDecimals, 3);
    MoneyDisplayRate = 0;
    // The expected text fits 12345 taken as hundredths: 123.45 shown with 0 decimals is 123.
    EXPECT_EQ(Float2MoneyStr(SalePriceDecimals, 12345.0), QStringLiteral("123"));
    EXPECT_EQ(vx::byteAt(stored(Rec::Product), 26), 0);

    LoadGnrlSettings();  // a stored 0 reads as 2
    MoneyDisplayRate = 0;
    EXPECT_EQ(SalePriceDecimals, 2);
    EXPECT_EQ(Float2MoneyStr(SalePriceDecimals, 12345.0), Float2MoneyStr(2, 12345.0));
}

TEST_F(CompanySettingsFile, DebtCurrencyFlagSwitchesTheRecurringCurrencyAction)
{
    QVariantList values = settings.show(cpDebts);
    values[at(cpDebts, "ts310_rgCurrency")] = 1;
    settings.save(cpDebts, values);
    values[at(cpDebts, "ts310_rgCurrency")] = 0;
    settings.apply(cpDebts, values);
    const QList<std::pair<QString, bool>> expected = {{QStringLiteral("DrCrCurrencyRecurring"), true},
                                                      {QStringLiteral("DrCrCurrencyRecurring"), false}};
    EXPECT_EQ(actions, expected);
    // The save stored the flag as 'T'; the later apply with 0 switched the action off but left the
    // file alone.
    EXPECT_EQ(vx::byteAt(stored(Rec::Credit), 100), 'T');
}

TEST_F(CompanySettingsFile, RecordPageWritesNothing)
{
    EXPECT_TRUE(pageRecords(cpRecord).empty());
    // Any write would meet the armed fault.
    vxtest::BtrieveFault f("update:1:ioerr:always");
    // An empty value list will do, as the page has no records to fill. A write would throw out of
    // save and fail the test.
    settings.save(cpRecord, {});
}

TEST_F(CompanySettingsFile, TaxListHoldsTheAddedAndIncludedModesByCode)
{
    std::unique_ptr<TxBtrieve> file;
    OpenOrCreateDataFile(dbWDED, CompanyFolder + QStringLiteral("vexaWDED.DB"), file);
    // Inserted out of order and with mixed modes: only T and P may come back, after one empty
    // entry. Codes sort as text, so PVM21 precedes PVM9 because '2' is less than '9'.
    const std::pair<const char*, char> codes[] = {{"PVM9", 'T'}, {"GPM", 'A'}, {"PVM21", 'P'}, {"A5", 'T'}, {"SOD", 'S'}};
    for (const auto& [code, mode] : codes) {
        deduction_record_type d{};
        d.Code.setRaw(code);
        d.GroupCode.setRaw(code);
        d.Mode = mode;
        // InsertRecord takes the record from the file's own buffer, so it has to be copied there
        // first.
        std::memcpy(file->Data(), &d, sizeof d);
        file->InsertRecord();
    }
    EXPECT_EQ(fillTaxList(*file),
              (QStringList{QString(), QStringLiteral("A5"), QStringLiteral("PVM21"), QStringLiteral("PVM9")}));
    file->Close();
}

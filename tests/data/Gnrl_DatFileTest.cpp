// The settings store over the real record manager.
#include "data/Gnrl_Dat.h"

#include "data/TxBtrieve.h"
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/NewCompanyMark.h"
#include "support/ProgramStarted.h"
#include "support/ProgramFolders.h"
#include "support/FixedClock.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"
#include "support/PackedField.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Each test starts with a fresh temporary install and a company folder marked as new, so the first
// LoadGnrlSettings has to make the settings file from the template. The record manager and the
// globals are shared by the whole process, hence the clean-up in TearDown.
class GnrlFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the program start, which may set another currency for the clock's day.
        currency_ = DefaultCurrency;
        vxtest::startProgramOn(install.root());
        CompanyFolder = install.root() + QStringLiteral("/NAUJA/FIRMA/");
        QDir().mkpath(CompanyFolder);  // as the register makes a new company's folder
        vx::markNewCompany(CompanyFolder);
    }
    void TearDown() override
    {
        // The file is closed here, while the install's folder still exists; the members, and the
        // temporary folder with them, are destroyed after TearDown.
        vx::freeSettingsFile();
        DefaultCurrency = currency_;
        vx::setDateSettingsSource({});
        MoneyDisplayRate = 3.4528;
    }

    // 2027 is not a leap year, so a template period ending on 29 February has to move to the 28th.
    vxtest::FixedClock clock{QDate(2027, 3, 15)};
    vxtest::TempInstall install;

private:
    vxtest::ProgramFolders folders_;
    QString currency_;
};

}  // namespace

TEST_F(GnrlFile, MissingCompanyFolderIsNamedAndNeverMade)
{
    CompanyFolder = install.root() + QStringLiteral("/PERVADINTA/FIRMA/");
    try {
        LoadGnrlSettings();
        ADD_FAILURE() << "a missing folder was opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("Katalogas %1 nerastas.").arg(QDir::toNativeSeparators(CompanyFolder)));
    }
    // Looks at the parent folder, so a path made only halfway would be noticed too.
    EXPECT_FALSE(QDir(install.root() + QStringLiteral("/PERVADINTA")).exists());
}

TEST_F(GnrlFile, NewCompanyFolderGetsItsSettingsFromTheTemplate)
{
    LoadGnrlSettings();
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, 18, 40)), QStringLiteral("Nauja įmonė"));
    // EXPECT_EQ binds its arguments by reference, and a field of a packed record may lie
    // unaligned, so fieldCopy hands over a copy.
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.BegDate), 20270101);
    EXPECT_EQ(PeriodDates.YearNPeriods[0], 12);
    EXPECT_EQ(vxtest::fieldCopy(PeriodDates.YearPeriods[0][1].EndDate), 20270228);  // 29 February in the template
    EXPECT_EQ(PeriodDates.YearPeriods[0][11].EndDate, 20271231);
    EXPECT_EQ(Kbl2String(PeriodDates.YearPeriods[0][4].Name.raw()), QStringLiteral("Gegužė"));
    EXPECT_EQ(vx::countedTextAt(Currencies, 18, 3), QByteArray("EUR"));
    EXPECT_EQ(vx::countedTextAt(Currencies, 34, 11), QByteArray("centas"));
    // Records without a stored one come from the built-in defaults.
    EXPECT_EQ(vx::countedTextAt(DefaultManager, 18, 63), QByteArray("Direktorius"));
    EXPECT_FALSE(vx::newCompanyMarked(CompanyFolder)) << "books made: the folder is a new company's no more";

    // Opened again, the file is not created anew.
    QByteArray company = CompanyInfo;
    // The new name differs from the template's, so a second load that built the file again would
    // bring back the old name and fail below.
    vx::setCountedTextAt(company, 18, 40, "UAB Kitas");
    PutGnrl(company);
    LoadGnrlSettings();
    EXPECT_EQ(vx::countedTextAt(CompanyInfo, 18, 40), QByteArray("UAB Kitas"));
}

TEST_F(GnrlFile, StoredRecordsKeepTheirOwnLength)
{
    LoadGnrlSettings();
    // Bytes 16 and 17, the length word, are left as filler: PutGnrl sets the length from the
    // record's size. The second put replaces the first under the same keyword, so 40 - 18 = 22
    // body bytes come back, followed by 260 zeros and no 'b' left over.
    QByteArray big(300, 'b');
    big.replace(0, 16, QByteArray("MY REPORT 1").leftJustified(16, '\0'));
    PutGnrl(big);
    QByteArray small(40, 's');
    small.replace(0, 16, QByteArray("MY REPORT 1").leftJustified(16, '\0'));
    PutGnrl(small);
    QByteArray back;
    ASSERT_TRUE(GetGnrl("MY REPORT 1", 300, back));
    EXPECT_EQ(vx::wordAt(back, 16), 22);
    EXPECT_EQ(back.mid(18), QByteArray(22, 's') + QByteArray(260, '\0'));

    const QByteArray key = "wReport    7";
    // A "wReport" record counts only at the size asked for: 300 bytes stored are refused for 329,
    // while 329 stored give back 329 - 18 = 311 body bytes.
    QByteArray page(300, 'p');
    page.replace(0, 16, key.leftJustified(16, '\0'));
    PutGnrl(page);
    EXPECT_FALSE(GetGnrl(key, 329, back));
    page = QByteArray(329, 'q');
    page.replace(0, 16, key.leftJustified(16, '\0'));
    PutGnrl(page);
    EXPECT_TRUE(GetGnrl(key, 329, back));
    EXPECT_EQ(back.mid(18), QByteArray(311, 'q'));
}

TEST_F(GnrlFile, CompanyWithoutItsCompanyRecordIsRefused)
{
    LoadGnrlSettings();
    ASSERT_TRUE(vx::readStoredGnrl("COMPANY").has_value());  // positions the file on it
    // Deletes the record the file stands on, so the read just above must come first. The folder is
    // no longer a new company's by now, so the second load does not fetch COMPANY from the
    // template but fails.
    SettingsFile->DeleteRecord();
    try {
        LoadGnrlSettings();
        ADD_FAILURE() << "loaded";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1036);
        EXPECT_EQ(e.message(), QStringLiteral("Vidinė sistemos klaida #0, St1=\"COMPANY\"."));
    }
}

TEST_F(GnrlFile, TemplateDescriptionIsChecked)
{
    // "size" counts the whole record with its 18-byte header, and "at" is an offset from the
    // record's start. The text is turned into the stored code page, which Kbl2String reverses
    // below.
    const std::vector<QByteArray> records = vx::gnrlTemplateRecords(
        R"({"records": [{"keyword": "COMPANY", "size": 230, "fields": [{"at": 18, "text": "Ąžuolas", "max": 40}]}]})");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), 230);
    EXPECT_EQ(Kbl2String(vx::countedTextAt(records[0], 18, 40)), QStringLiteral("Ąžuolas"));
    // In turn: broken JSON, a size of 10 that cannot hold the 18-byte header, a number at 19
    // running past a 20-byte record, and three characters where two are allowed.
    for (const char* bad : {"{", R"({"records": [{"keyword": "X", "size": 10}]})",
                            R"({"records": [{"keyword": "X", "size": 20, "fields": [{"at": 19, "int": 5}]}]})",
                            R"({"records": [{"keyword": "X", "size": 30, "fields": [{"at": 18, "text": "abc", "max": 2}]}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(vx::gnrlTemplateRecords(bad), EVexadorException);
    }
}

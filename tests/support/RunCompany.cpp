/*
 * Sets up a temporary company and gives tests direct access to its stored records. The constructor
 * prepares folder, clock, program start, settings and periods in that order, each step resting on
 * those before. The helpers then go through file(), which keeps one open object per file, so they
 * share its record buffer, key buffer and position. Most lookups use findByFirstKey, and a record
 * is changed by finding it first and then overwriting the buffer.
 */
#include "support/RunCompany.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "support/PeriodFixture.h"
#include "support/PgServer.h"
#include "support/ProgramStarted.h"

#include <cstring>

namespace vxtest {

namespace {

// The whole key buffer is cleared first, so a short code such as "27" is followed by zeros and not
// by the rest of an earlier key. When nothing is found, aRecord stays untouched.
template <typename R>
bool findByFirstKey(TVexaBtrieve& f, const void* aKey, std::size_t aSize, R& aRecord)
{
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), aKey, aSize);
    f.SetKeyNumber(keys::First);
    if (!f.FindEqualRecord())
        return false;
    std::memcpy(&aRecord, f.Data(), sizeof aRecord);
    return true;
}

// The find makes the stored record current and fills the buffer, so the new content must be copied
// in after it. If the record is missing, the assertion fails the test and returns before anything
// is written.
template <typename R>
void updateByFirstKey(TVexaBtrieve& f, const void* aKey, std::size_t aSize, const R& aRecord)
{
    R stored{};
    ASSERT_TRUE(findByFirstKey(f, aKey, aSize, stored));
    std::memcpy(f.Data(), &aRecord, sizeof aRecord);
    f.UpdateRecord();
}

}  // namespace

RunCompany::RunCompany(const CompanySetup& aSetup) : install(QString::fromUtf8(aSetup.Folder))
{
    if (aSetup.OnServer) {
        const vxtest::PgServer& server = vxtest::PgServer::instance();
        server.makeServerFolder(install.company().toStdString(), server.freshSchema());
    }
    // Pinned before the program starts, so the start already sees the test's day.
    if (aSetup.Today)
        clock.emplace(*aSetup.Today);
    startProgramOn(install.root());
    CompanyFolder = install.company() + QLatin1Char('/');  // the company the register would open
    if (aSetup.LoadSettings) {
        LoadGnrlSettings();
        settingsLoaded_ = true;
    }
    if (aSetup.OpenYears > 0) {
        setPeriods(aSetup.OpenYears);
        // Without loaded settings the periods stay in the global only.
        if (settingsLoaded_)
            savePeriods();
    }
}

RunCompany::~RunCompany()
{
    // This body runs before any member is destroyed, so the files close before the settings file
    // is freed, and both happen while the installation folder still exists.
    files_.clear();
    vx::freeSettingsFile();
}

// Fills the PeriodDates global only; savePeriods() stores it. firstYearPeriods must be at least 1,
// because the last remaining month is stretched to the end of the year.
void RunCompany::setPeriods(int openYears, int closed, int firstYearPeriods)
{
    static const char* const names[12] = {"Sausis", "Vasaris", "Kovas", "Balandis", "Geguze", "Birzelis",
                                          "Liepa", "Rugpjutis", "Rugsejis", "Spalis", "Lapkritis", "Gruodis"};
    std::vector<std::vector<Period>> years;
    for (int y = 0; y < openYears; ++y) {
        std::vector<Period> months = monthsOf(2024 + y);
        if (y == 0 && firstYearPeriods < 12) {
            months.resize(std::size_t(firstYearPeriods));
            months.back().end = 20241231;
        }
        years.push_back(months);
    }
    period_dates_record_type p = periods(20240101, years);
    period_dates_record_type empty;
    EmptyGnrlRecord("PERIOD_DATES", sizeof empty, &empty);
    p.FixedPart = empty.FixedPart;
    // Counts on across the years: with closed = 3 the values 0, 1 and 2 get 'P', January to March
    // 2024, and 3 onwards get 'v'. After a first year of ten periods the second year starts at 10.
    int absolute = 0;
    for (int y = 0; y < openYears; ++y) {
        for (int m = 0; m < p.YearNPeriods[y]; ++m, ++absolute) {
            auto& e = p.YearPeriods[y][m];
            e.Name.setRaw(QByteArray(names[m]));
            e.Status = absolute < closed ? 'P' : 'v';
        }
    }
    PeriodDates = p;
}

// The clock is replaced first, as the working date is then taken from it.
void RunCompany::startOn(const QDate& aDay)
{
    clock.emplace(aDay);
    vx::initGnrlDat();
}

void RunCompany::savePeriods() { PutGnrl(sizeof PeriodDates, &PeriodDates); }

// Later calls return the same object, so a helper called during a walk over the same file moves
// that walk. References hold until closeFiles().
TVexaBtrieve& RunCompany::file(db_type db)
{
    auto& f = files_[db];
    if (!f) {
        f = std::make_unique<TVexaBtrieve>(db);
        f->Open();
    }
    return *f;
}

int32_t RunCompany::addAccount(const AccountSpec& s)
{
    account_record_type a{};
    a.Code.setRaw(QByteArray(s.Code));
    a.Name.setText(QString::fromUtf8(s.Name));
    a.Level = s.Level;
    a.Parent.setRaw(QByteArray(s.Parent));
    a.AccType = s.AccType;
    a.Group = s.Group;
    a.Reconcilable = 'N';
    // Balances are taken as stored, without the scaling that money() does for transaction lines.
    a.CurrentBal = s.CurrentBal;
    a.BegBal = s.BegBal;
    return insert(dbACCT, a);
}

account_record_type RunCompany::account(const char* code)
{
    account_record_type a{};
    // A missing code fails the test without stopping it, and the caller gets a zeroed record.
    EXPECT_TRUE(findByFirstKey(file(dbACCT), code, std::strlen(code), a)) << code;
    return a;
}

int32_t RunCompany::accountPosition(const char* code)
{
    // Called for its side effect: the lookup leaves the file on the account whose position is then
    // read.
    account(code);
    return file(dbACCT).Position();
}

void RunCompany::putAccount(const account_record_type& a)
{
    updateByFirstKey(file(dbACCT), a.Code.Chars, sizeof a.Code.Chars, a);
}

void RunCompany::addJournal(const JournalSpec& s)
{
    gl_journal_record_type j{};
    j.Code.setRaw(QByteArray(s.Code));
    j._type = s.Kind;
    for (std::size_t i = 0; i < s.LastTrans.size() && i < sizeof j.LastTrans / sizeof j.LastTrans[0]; ++i)
        j.LastTrans[i] = s.LastTrans[i];
    std::memset(j.Printed, s.Printed, sizeof j.Printed);
    insert(dbGLJL, j);
}

gl_journal_record_type RunCompany::journal(const char* code)
{
    gl_journal_record_type j{};
    EXPECT_TRUE(findByFirstKey(file(dbGLJL), code, std::strlen(code), j)) << code;
    return j;
}

void RunCompany::putJournal(const gl_journal_record_type& j)
{
    updateByFirstKey(file(dbGLJL), j.Code.Chars, sizeof j.Code.Chars, j);
}

// Writes the records directly: every header gets TransNo 1, and neither the journal's LastTrans
// nor any account balance is changed.
int32_t RunCompany::addTransaction(const char* journal, int32_t date, const std::vector<Line>& lines, char mode,
                                   char status)
{
    gl_trans_header_record_type h{};
    h.Journal.setRaw(QByteArray(journal));
    h.TransNo = 1;
    h.TransDate = date;
    h.Status = status;
    h.Mode = mode;
    TVexaBtrieve& th = file(dbGLTH);
    insert(th, h);
    // Read from the file's buffer after the insert, since h itself still holds 0; the lines need
    // this number, so the header goes in first.
    const int32_t headerNo = static_cast<gl_trans_header_record_type*>(th.Data())->HeaderNo;
    for (const Line& l : lines) {
        trans_detail_record_type d{};
        d.HeaderNo = headerNo;
        d.Account.setRaw(QByteArray(l.Account));
        d.Status = status;
        // Scaled by 10000 and rounded: 12.5 becomes 125000.
        d.Bal.Debit = money(l.Debit);
        d.Bal.Credit = money(l.Credit);
        insert(dbGLTD, d);
    }
    return headerNo;
}

gl_trans_header_record_type RunCompany::header(int32_t headerNo)
{
    gl_trans_header_record_type h{};
    EXPECT_TRUE(findByFirstKey(file(dbGLTH), &headerNo, sizeof headerNo, h)) << headerNo;
    return h;
}

// Unlike header(), a missing number is a plain false here and does not fail the test.
bool RunCompany::headerExists(int32_t headerNo)
{
    gl_trans_header_record_type h{};
    return findByFirstKey(file(dbGLTH), &headerNo, sizeof headerNo, h);
}

std::vector<trans_detail_record_type> RunCompany::lines(int32_t headerNo)
{
    std::vector<trans_detail_record_type> out;
    TVexaBtrieve& f = file(dbGLTD);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), &headerNo, sizeof headerNo);
    f.SetKeyNumber(keys::GLTD::HeaderNo);
    for (bool ok = f.FindEqualRecord(); ok; ok = f.NextRecord()) {
        trans_detail_record_type d{};
        std::memcpy(&d, f.Data(), sizeof d);
        // Lines of one header lie together under this key, so the first other number ends the
        // walk; without this it would run on into the next header's lines.
        if (d.HeaderNo != headerNo)
            break;
        out.push_back(d);
    }
    return out;
}

std::vector<QByteArray> RunCompany::records(db_type db)
{
    std::vector<QByteArray> out;
    TVexaBtrieve& f = file(db);
    for (bool ok = f.StepFirstRecord(); ok; ok = f.StepNextRecord())
        out.emplace_back(static_cast<const char*>(f.Data()), f.RecSize());
    return out;
}

// The size is not checked as insert() does it, so record must point to at least RecSize() bytes.
void RunCompany::insertRecord(db_type db, const void* record)
{
    TVexaBtrieve& f = file(db);
    std::memcpy(f.Data(), record, f.RecSize());
    f.InsertRecord();
}

void RunCompany::clearFile(db_type db)
{
    TVexaBtrieve& f = file(db);
    // Starts again from the first record after each delete, so it never has to step on from a
    // deleted one.
    while (f.StepFirstRecord())
        f.DeleteRecord();
}

}  // namespace vxtest

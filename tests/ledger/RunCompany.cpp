/*
 * Points the program's global folders at a temporary installation and gives tests direct reads and
 * writes of ledger records. SetUp swaps the globals, loads the settings and stores the periods;
 * TearDown drops the files first and then puts the globals back. The record helpers get their file
 * from file(), which keeps one open object for each db_type, so they share its key buffer, record
 * buffer and current position. A lookup therefore moves the position that a later update or step
 * works from.
 */
#include "RunCompany.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"

#include <cstring>

namespace vxtest {

void RunCompany::SetUp()
{
    root_ = ProgramRoot;
    company_ = CompanyFolder;
    general_ = GeneralFolder;
    vx::setProgramRoot(install.root());
    CompanyFolder = install.company() + QLatin1Char('/');
    GeneralFolder = install.general() + QLatin1Char('/');
    vx::initGnrlDat();
    LoadGnrlSettings();
    // setPeriods fills only the global PeriodDates; savePeriods is what writes it to the settings.
    setPeriods(2);
    savePeriods();
}

void RunCompany::TearDown()
{
    files_.clear();
    vx::freeSettingsFile();
    vx::setProgramRoot(root_);
    CompanyFolder = company_;
    GeneralFolder = general_;
}

void RunCompany::setPeriods(int openYears, int closed)
{
    period_dates_record_type p{};
    EmptyGnrlRecord("PERIOD_DATES", sizeof p, &p);
    p.BegDate = 20240101;
    // Counts the years after the first: two open years give NextYears 1 and NPeriods 24.
    p.NextYears = uint8_t(openYears - 1);
    p.NPeriods = uint8_t(12 * openYears);
    static const char* const names[12] = {"Sausis", "Vasaris", "Kovas", "Balandis", "Geguze", "Birzelis",
                                          "Liepa", "Rugpjutis", "Rugsejis", "Spalis", "Lapkritis", "Gruodis"};
    for (int y = 0; y < openYears; ++y) {
        p.YearNPeriods[y] = 12;
        for (int m = 0; m < 12; ++m) {
            auto& e = p.YearPeriods[y][m];
            e.Name.setRaw(QByteArray(names[m]));
            e.EndDate = DMY2IntDate(uint16_t(DaysInMonthOf(m + 1, 2024 + y)), uint16_t(m + 1), uint16_t(2024 + y));
            // Periods count on across years: with closed = 14, January and February 2025 (12 and
            // 13) get 'P' and March (14) gets 'v'.
            e.Status = (y * 12 + m) < closed ? 'P' : 'v';
        }
    }
    PeriodDates = p;
}

void RunCompany::savePeriods() { PutGnrl(sizeof PeriodDates, &PeriodDates); }

TVexaBtrieve& RunCompany::file(db_type db)
{
    auto& f = files_[db];
    // operator[] leaves a null pointer on the first use of a type; the file is then opened once
    // and reused by later calls.
    if (!f) {
        f = std::make_unique<TVexaBtrieve>(db);
        f->Open();
    }
    return *f;
}

void RunCompany::addAccount(const char* code, char level, const char* parent, char accType, char group,
                               int64_t currentBal, int64_t begBal)
{
    account_record_type a{};
    a.Code.setRaw(QByteArray(code));
    a.Name.setRaw(QByteArray("Saskaita ") + code);
    a.Level = level;
    a.Parent.setRaw(QByteArray(parent));
    a.AccType = accType;
    a.Group = group;
    a.Reconcilable = 'N';
    a.CurrentBal = currentBal;
    a.BegBal = begBal;
    insertRecord(dbACCT, &a);
}

account_record_type RunCompany::account(const char* code)
{
    TVexaBtrieve& f = file(dbACCT);
    // Cleared first, since a shorter code would keep the tail of the last key: "50" after "2710"
    // would search for "5010".
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), code, std::strlen(code));
    f.SetKeyNumber(0);
    account_record_type a{};
    // EXPECT rather than ASSERT, which cannot return from a function with a result; after a miss
    // the test goes on with whatever the record buffer holds.
    EXPECT_TRUE(f.FindEqualRecord()) << code;
    std::memcpy(&a, f.Data(), sizeof a);
    return a;
}

void RunCompany::putAccount(const account_record_type& a)
{
    TVexaBtrieve& f = file(dbACCT);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), a.Code.Chars, sizeof a.Code.Chars);
    f.SetKeyNumber(0);
    // Finding the record makes it the current one for UpdateRecord; a miss ends the method here,
    // before another record could be overwritten.
    ASSERT_TRUE(f.FindEqualRecord());
    std::memcpy(f.Data(), &a, sizeof a);
    f.UpdateRecord();
}

void RunCompany::addJournal(const char* code, char printed)
{
    gl_journal_record_type j{};
    j.Code.setRaw(QByteArray(code));
    j._type = 'B';
    std::memset(j.Printed, printed, sizeof j.Printed);
    insertRecord(dbGLJL, &j);
}

gl_journal_record_type RunCompany::journal(const char* code)
{
    TVexaBtrieve& f = file(dbGLJL);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), code, std::strlen(code));
    f.SetKeyNumber(0);
    gl_journal_record_type j{};
    EXPECT_TRUE(f.FindEqualRecord()) << code;
    std::memcpy(&j, f.Data(), sizeof j);
    return j;
}

void RunCompany::putJournal(const gl_journal_record_type& j)
{
    TVexaBtrieve& f = file(dbGLJL);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), j.Code.Chars, sizeof j.Code.Chars);
    f.SetKeyNumber(0);
    ASSERT_TRUE(f.FindEqualRecord());
    std::memcpy(f.Data(), &j, sizeof j);
    f.UpdateRecord();
}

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
    std::memcpy(th.Data(), &h, sizeof h);
    th.InsertRecord();
    // Read back from the record buffer after the insert, as h was given no HeaderNo; the lines
    // below are tied to the header by this number.
    const int32_t headerNo = static_cast<gl_trans_header_record_type*>(th.Data())->HeaderNo;
    for (const Line& l : lines) {
        trans_detail_record_type d{};
        d.HeaderNo = headerNo;
        d.Account.setRaw(QByteArray(l.Account));
        d.Status = status;
        d.Bal.Debit = money(l.Debit);
        d.Bal.Credit = money(l.Credit);
        insertRecord(dbGLTD, &d);
    }
    return headerNo;
}

gl_trans_header_record_type RunCompany::header(int32_t headerNo)
{
    TVexaBtrieve& f = file(dbGLTH);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), &headerNo, sizeof headerNo);
    f.SetKeyNumber(0);
    gl_trans_header_record_type h{};
    EXPECT_TRUE(f.FindEqualRecord()) << headerNo;
    std::memcpy(&h, f.Data(), sizeof h);
    return h;
}

bool RunCompany::headerExists(int32_t headerNo)
{
    TVexaBtrieve& f = file(dbGLTH);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), &headerNo, sizeof headerNo);
    f.SetKeyNumber(0);
    return f.FindEqualRecord();
}

std::vector<trans_detail_record_type> RunCompany::lines(int32_t headerNo)
{
    std::vector<trans_detail_record_type> out;
    TVexaBtrieve& f = file(dbGLTD);
    std::memset(f.Key(), 0, sizeof(TKeyBuff));
    std::memcpy(f.Key(), &headerNo, sizeof headerNo);
    f.SetKeyNumber(1);
    // Key 1 is searched by HeaderNo alone; NextRecord runs on into the next header's lines, so the
    // loop ends at the first foreign number.
    for (bool ok = f.FindEqualRecord(); ok; ok = f.NextRecord()) {
        trans_detail_record_type d{};
        std::memcpy(&d, f.Data(), sizeof d);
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

void RunCompany::insertRecord(db_type db, const void* record)
{
    TVexaBtrieve& f = file(db);
    // The length comes from the file, so the caller's record must be at least RecSize() bytes
    // long.
    std::memcpy(f.Data(), record, f.RecSize());
    f.InsertRecord();
}

void RunCompany::clearFile(db_type db)
{
    TVexaBtrieve& f = file(db);
    // Starts again from the first record after each delete, so no position on a deleted record is
    // used.
    while (f.StepFirstRecord())
        f.DeleteRecord();
}

}  // namespace vxtest

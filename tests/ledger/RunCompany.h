#pragma once
// A company with its settings file and ledger files in a temporary installation, for the
// posting, locking, period-close and year-end tests: two open years of twelve monthly
// periods from 1 January 2024, and helpers that write and read accounts, journals,
// transactions and documents through the record manager.
#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace vxtest {

struct Line {
    const char* Account;
    double Debit;   // currency units
    double Credit;
};

class RunCompany : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Period dates: years from 2024, each of 12 months; `closed` periods 1..closed get 'P'.
    void setPeriods(int openYears, int closed = 0);
    void savePeriods();

    TVexaBtrieve& file(db_type db);

    void addAccount(const char* code, char level, const char* parent, char accType, char group,
                    int64_t currentBal = 0, int64_t begBal = 0);
    account_record_type account(const char* code);
    void putAccount(const account_record_type& a);
    void addJournal(const char* code, char printed = 'T');
    gl_journal_record_type journal(const char* code);
    void putJournal(const gl_journal_record_type& j);
    // Returns the HeaderNo.
    int32_t addTransaction(const char* journal, int32_t date, const std::vector<Line>& lines,
                           char mode = 'N', char status = 'N');
    gl_trans_header_record_type header(int32_t headerNo);
    bool headerExists(int32_t headerNo);
    std::vector<trans_detail_record_type> lines(int32_t headerNo);

    // Every record of a file, in physical order (for "nothing changed" checks).
    std::vector<QByteArray> records(db_type db);
    // A record of any file inserted as given (the record's size is the file's).
    void insertRecord(db_type db, const void* record);
    void clearFile(db_type db);

    static int64_t money(double units) { return int64_t(units * 10000.0 + (units < 0 ? -0.5 : 0.5)); }

    FixedClock clock{QDate(2024, 6, 15)};
    TempInstall install;
    MessageBoxRecorder boxes;

private:
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
    QString root_, company_, general_;
};

}  // namespace vxtest

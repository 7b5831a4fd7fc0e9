#pragma once
// The one company of the tests: a temporary installation that the program root, the company
// folder and the shared folder point at, today pinned, the settings file made from the SYS
// template and loaded, two open years of twelve monthly periods from 1 January 2024, and
// helpers that write and read accounts, journals, transactions and any record through the
// record manager. A CompanySetup asks for less. Every global it changes comes back when it
// goes. Other fixtures build on it and keep only what is their own.
#include "data/Acct_Dat.h"
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"
#include "support/SettingsGuard.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vxtest {

struct CompanySetup {
    std::optional<QDate> Today = QDate(2024, 6, 15);  // nullopt: the test pins its own clock
    bool LoadSettings = true;  // the settings file made from the SYS template and loaded
    int OpenYears = 2;         // monthly years from 2024 in PeriodDates (saved when loaded); 0: untouched
    bool OnServer = false;     // the company folder a server folder: a fresh schema of the tests' server
    const char* Folder = "FIRMA";  // the company folder's path below the installation, UTF-8
};

// "DEFAULT CREDIT": how debt cards show their lines, which journal and standard
// transaction each kind of card entry takes, and the currency mode.
struct CreditSettings {
    struct Entry {
        const char* Journal = "";
        const char* Tran = "";
    };
    bool Netted = false;     // byte 18 'N': line amounts netted in one column
    bool Exchanged = false;  // byte 19 'T': debit and credit exchanged on cards of side 'l'
    // Suppliers' credit, suppliers' debit, customers' credit, customers' debit.
    std::array<Entry, 4> Entries{};
    bool CurrencyMode = false;  // byte 100 'T'
};

struct AccountSpec {
    const char* Code;
    char Level = '1';
    const char* Parent = "";
    char AccType = 'D';
    char Group = 'T';
    const char* Name = "";  // UTF-8
    int64_t CurrentBal = 0;
    int64_t BegBal = 0;
};

struct JournalSpec {
    const char* Code;
    char Kind = 'B';
    std::vector<int32_t> LastTrans = {};  // the first counters; the rest stay 0
    char Printed = 'T';                   // every period's mark
};

struct Line {
    const char* Account;
    double Debit;  // currency units
    double Credit;
};

// An entry made through the journal-entry rules; Mode 'v' marks it reversing after the save.
struct EntrySpec {
    const char* Journal;
    int32_t Date;
    std::vector<Line> Lines;
    char Mode = 'N';
    const char* Description = "";
};

// An entry as the fixture made it, kept for references outside the system. Date and
// Posted follow the store after post().
struct MadeEntry {
    int32_t HeaderNo;
    QByteArray Journal;
    int32_t TransNo;
    int32_t Date;
    char Mode;
    bool Posted;
    std::vector<Line> Lines;
};

class RunCompany {
public:
    explicit RunCompany(const CompanySetup& aSetup = {});
    virtual ~RunCompany();
    RunCompany(const RunCompany&) = delete;
    RunCompany& operator=(const RunCompany&) = delete;

    // Period dates: years from 2024, each of 12 months; `closed` periods 1..closed get 'P'.
    // With firstYearPeriods 10 the first year has ten periods, the last from October to
    // December.
    void setPeriods(int openYears, int closed = 0, int firstYearPeriods = 12);
    // A program started on another day: the clock pinned to it and the working date taken
    // from it as the start takes it.
    void startOn(const QDate& aDay);
    void savePeriods();

    // A settings record as stored (or its default), changed, written through PutGnrl and
    // loaded again into the settings globals with the rest.
    void changeSettings(const char* aKeyWord, const std::function<void(QByteArray&)>& aChange);
    void putCompanyName(const QString& aName);
    // "CURRENCIES": aHome first ("EUR", or "€" for books kept in litas shown in euros), then
    // the others.
    void putCurrencies(const QString& aHome, const QStringList& aOthers);
    void putCredit(const CreditSettings& aCredit);
    void putOwnCompany(const char* aCustomer);  // "DEFAULT INVOICE": the company's own customer code
    void putAnyDate(bool aAnyDate);             // "DEFAULT AUTHORIZE": entries on any date

    // The standard ledger: the settings above, a chart of all seven groups over four
    // levels with "D" and "3985", the general journals "BENDR" and "KASA", the special
    // codes and a system journal, entries of 2024 and 2025 normal, cancelled and
    // reversing, and posting up to 31 March 2024.
    void addStandardLedger();
    // Summary accounts "70" and "700" that are each other's parent, and "7000" below them.
    void addParentLoop();

    // The company's file, opened on first use and kept open.
    TVexaBtrieve& file(db_type db);
    // Closes the files the helpers opened (a tool that takes the whole store wants none open).
    void closeFiles() { files_.clear(); }

    // Returns the account's record position.
    int32_t addAccount(const AccountSpec& aSpec);
    account_record_type account(const char* code);
    // The record position of an account, as the chart's pick (WM_DBPICKED) names it.
    int32_t accountPosition(const char* code);
    void putAccount(const account_record_type& a);
    void addJournal(const JournalSpec& aSpec);
    gl_journal_record_type journal(const char* code);
    void putJournal(const gl_journal_record_type& j);
    // Returns the HeaderNo.
    int32_t addTransaction(const char* journal, int32_t date, const std::vector<Line>& lines,
                           char mode = 'N', char status = 'N');
    // Through vx::GlEntry::Save: numbers, LastTrans and Printed as the system sets them.
    // Returns the HeaderNo.
    int32_t addEntry(const EntrySpec& aSpec);
    // Cancels ('P') through vx::GlEntry::DeleteIt an entry that is not its journal's last
    // of the year (the last one would be deleted).
    void cancelEntry(int32_t aHeaderNo);
    // vx::PostTransactions up to aEndDate; the list of made entries takes the result.
    int32_t post(int32_t aEndDate);
    const std::vector<MadeEntry>& entries() const { return entries_; }

    gl_trans_header_record_type header(int32_t headerNo);
    bool headerExists(int32_t headerNo);
    std::vector<trans_detail_record_type> lines(int32_t headerNo);

    // Every record of a file, in physical order (for "nothing changed" checks).
    std::vector<QByteArray> records(db_type db);
    // A record of any file inserted as given (the record's size is the file's).
    void insertRecord(db_type db, const void* record);
    // A typed record into the company's file or any other; returns its position.
    template <typename R>
    int32_t insert(db_type db, const R& record)
    {
        return insert(file(db), record);
    }
    template <typename R>
    static int32_t insert(TBtrieve& aFile, const R& record)
    {
        if (sizeof record != aFile.RecSize())
            throw std::logic_error("a test record of another size than its file's");
        std::memcpy(aFile.Data(), &record, sizeof record);
        aFile.InsertRecord();
        return aFile.Position();
    }
    void clearFile(db_type db);

    static int64_t money(double units) { return int64_t(units * 10000.0 + (units < 0 ? -0.5 : 0.5)); }

private:
    SettingsGuard settings_;  // first in, last out: the globals come back after everything else

public:
    std::optional<FixedClock> clock;
    TempInstall install;
    MessageBoxRecorder boxes;

private:
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
    std::vector<MadeEntry> entries_;
    bool settingsLoaded_ = false;
    bool holdReload_ = false;  // settings written one after another, loaded once
};

// RunCompany as a test fixture of the default setup.
class RunCompanyTest : public ::testing::Test, public RunCompany {
public:
    explicit RunCompanyTest(const CompanySetup& aSetup = {}) : RunCompany(aSetup) {}
};

}  // namespace vxtest

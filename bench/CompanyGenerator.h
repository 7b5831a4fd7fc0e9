#pragma once
// The books every benchmark measures, made by one seeded generator so that each states its
// data the same way: an installation in a folder with one open year of twelve monthly
// periods, Accounts accounts (a summary account over every 24 detail accounts, the groups
// in turn), Journals printed journals, unposted transactions of 2 to 6 lines (MaxLines) dated at
// random over the year (so many transactions, or so many lines), and Customers customers
// with a debt card of DebtLines lines each (invoices and payments in turn). Everything goes
// in through the record manager in one transaction; one seed gives the same books. Header
// only: each benchmark is a program of its own. They are settled (SettledStores.h) when made.
#include "SettledStores.h"
#include "data/Acct_Dat.h"
#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/DrCr_Dat.h"
#include "data/GL_Dat.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/NewCompanyMark.h"
#include "data/Vexa_DB.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vxbench {

struct BooksSize {
    int Accounts = 500;
    int Journals = 1;      // "BZ"; more are "BZ1", "BZ2", ...
    int Transactions = 0;  // the books end after this many transactions when not 0,
    int Lines = 10000;     // else when this many lines are made
    int Customers = 0;
    int DebtLines = 8;
    uint32_t Seed = 20240101;
    int Years = 1;  // dated over this many years from 2024 (openYears gives their periods)
    int MaxLines = 6;  // a transaction's lines: 2 to this many
};

struct BooksMade {
    int Transactions = 0;
    int Lines = 0;
    int DebtLines = 0;
};

// "500 accounts, 1 journals, 10000 lines, 0 customers x 8 debt lines, seed 20240101"
inline std::string describe(const BooksSize& s)
{
    const std::string size = s.Transactions != 0 ? std::to_string(s.Transactions) + " transactions"
                                                  : std::to_string(s.Lines) + " lines";
    return std::to_string(s.Accounts) + " accounts, " + std::to_string(s.Journals) + " journals, " + size + ", "
           + std::to_string(s.Customers) + " customers x " + std::to_string(s.DebtLines) + " debt lines, seed "
           + std::to_string(s.Seed) + (s.Years > 1 ? ", " + std::to_string(s.Years) + " years" : std::string());
}

// The program's folders at aDir, the company's settings made from the template (or those
// it has), one open year of twelve months from 1 January 2024 loaded.
inline void openInstallation(const QString& aDir)
{
    for (const char* folder : {"SYS", "GENERAL", "FIRMA"})
        QDir(aDir).mkpath(QString::fromLatin1(folder));
    vx::setProgramRoot(aDir);
    CompanyFolder = aDir + QStringLiteral("/FIRMA/");
    GeneralFolder = aDir + QStringLiteral("/GENERAL/");
    // A company being made, as the register marks it: its first opening makes its books.
    if (!vx::markNewCompany(CompanyFolder))
        throw std::runtime_error("cannot mark the benchmark's company folder");
    vx::initGnrlDat();
    LoadGnrlSettings();
    vx::freeSettingsFile();
    period_dates_record_type& p = PeriodDates;
    p.BegDate = 20240101;
    p.NextYears = 0;
    p.NPeriods = 12;
    p.YearNPeriods[0] = 12;
    for (int m = 0; m < 12; ++m) {
        p.YearPeriods[0][m].EndDate = DMY2IntDate(uint16_t(DaysInMonthOf(m + 1, 2024)), uint16_t(m + 1), 2024);
        p.YearPeriods[0][m].Status = 'v';
    }
}

// Open years of twelve months each from 2024 (1 to 5), the periods of openInstallation's first.
inline void openYears(int aYears)
{
    period_dates_record_type& p = PeriodDates;
    const int years = std::clamp(aYears, 1, 5);
    p.NextYears = uint8_t(years - 1);
    p.NPeriods = uint8_t(12 * years);
    for (int y = 0; y < years; ++y) {
        p.YearNPeriods[y] = 12;
        for (int m = 0; m < 12; ++m) {
            p.YearPeriods[y][m].EndDate =
                DMY2IntDate(uint16_t(DaysInMonthOf(m + 1, 2024 + y)), uint16_t(m + 1), uint16_t(2024 + y));
            p.YearPeriods[y][m].Status = 'v';
        }
    }
}

// A settings record of the open company changed by aChange (at least aSize bytes long) and
// loaded again; the open year stays the one openInstallation set.
inline void changeSettings(const QByteArray& aKey, int aSize, const std::function<void(QByteArray&)>& aChange)
{
    QByteArray r;
    const period_dates_record_type year = PeriodDates;  // the load puts the stored year back
    LoadGnrlSettings();  // opens the settings file again
    GetGnrl(aKey, vx::gnrlRecordSize(aKey), r);
    if (r.size() < aSize)
        r.resize(aSize, '\0');
    aChange(r);
    PutGnrl(r);
    LoadGnrlSettings();
    vx::freeSettingsFile();
    PeriodDates = year;
}

// The company's files, each opened on first use, while its installation's folders are current.
class Files {
public:
    TVexaBtrieve& operator()(db_type aDb)
    {
        std::unique_ptr<TVexaBtrieve>& f = files_[aDb];
        if (!f) {
            f = std::make_unique<TVexaBtrieve>(aDb);
            f->Open();
        }
        return *f;
    }

private:
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

namespace detail {

inline void insert(TVexaBtrieve& f, const void* record)
{
    std::memcpy(f.Data(), record, f.RecSize());
    f.InsertRecord();
}

// A first-level account of the chart as most benchmark books start theirs: the caller sets
// whatever else its case needs before inserting it.
inline account_record_type detailAccount(QByteArrayView aCode, char aGroup)
{
    account_record_type a{};
    a.Code.setRaw(aCode);
    a.Level = '1';
    a.AccType = 'D';
    a.Group = aGroup;
    return a;
}

inline void insertAccount(TVexaBtrieve& f, QByteArrayView aCode, char aGroup)
{
    const account_record_type a = detailAccount(aCode, aGroup);
    insert(f, &a);
}

inline int summaries(const BooksSize& s) { return std::max(1, s.Accounts / 25); }

// Summary accounts "1".."n", detail accounts "<parent>-<i>" below them.
inline QByteArray accountCode(const BooksSize& s, int i)
{
    const int n = summaries(s);
    return i < n ? QByteArray::number(i + 1) : QByteArray::number(i % n + 1) + "-" + QByteArray::number(i);
}

inline QByteArray journalCode(const BooksSize& s, int j)
{
    return s.Journals <= 1 ? QByteArray("BZ") : "BZ" + QByteArray::number(j + 1);
}

}  // namespace detail

// The books of aSize in the installation openInstallation opened.
inline BooksMade generateBooks(const BooksSize& aSize)
{
    using namespace detail;
    TVexaBtrieve acct(dbACCT), gljl(dbGLJL), glth(dbGLTH), gltd(dbGLTD), cust(dbCUST), dchd(dbDCHD), dcln(dbDCLN);
    for (TVexaBtrieve* f : {&acct, &gljl, &glth, &gltd})
        f->Open();
    if (aSize.Customers > 0)  // books without customers have no customer files
        for (TVexaBtrieve* f : {&cust, &dchd, &dcln})
            f->Open();
    std::mt19937 random(aSize.Seed);
    auto below = [&random](int n) { return int(random() % uint32_t(n)); };
    auto dayOfYear = [&below, &aSize] {
        const int year = 2024 + (aSize.Years > 1 ? below(aSize.Years) : 0);  // one year draws as it always did
        const int month = below(12) + 1;
        return DMY2IntDate(uint16_t(below(DaysInMonthOf(month, year)) + 1), uint16_t(month), uint16_t(year));
    };
    const int n = summaries(aSize);
    const char groups[] = {'T', 'N', 'P', 'd'};  // a detail account's is its summary account's
    BooksMade made;
    auto more = [&] {
        return aSize.Transactions != 0 ? made.Transactions < aSize.Transactions : made.Lines + 2 <= aSize.Lines;
    };

    acct.BeginTransaction();
    for (int i = 0; i < aSize.Accounts; ++i) {
        account_record_type a{};
        const bool summary = i < n;
        a.Code.setRaw(accountCode(aSize, i));
        a.Level = summary ? '1' : '2';
        if (!summary)
            a.Parent.setRaw(QByteArray::number(i % n + 1));
        a.AccType = summary ? 'm' : 'D';
        a.Group = groups[(i % n) % 4];
        insert(acct, &a);
    }
    for (int j = 0; j < std::max(1, aSize.Journals); ++j) {
        gl_journal_record_type r{};
        r.Code.setRaw(journalCode(aSize, j));
        std::memset(r.Printed, 'T', sizeof r.Printed);
        insert(gljl, &r);
    }
    std::vector<int32_t> numbers(std::size_t(std::max(1, aSize.Journals)), 0);
    while (more()) {
        gl_trans_header_record_type h{};
        const int j = aSize.Journals > 1 ? below(aSize.Journals) : 0;
        h.Journal.setRaw(journalCode(aSize, j));
        h.TransNo = ++numbers[std::size_t(j)];
        h.TransDate = dayOfYear();
        h.Status = 'N';
        h.Mode = 'N';
        insert(glth, &h);
        const int32_t headerNo = static_cast<gl_trans_header_record_type*>(glth.Data())->HeaderNo;
        int lines = 2 + below(std::max(1, aSize.MaxLines - 1));
        if (aSize.Transactions == 0 && aSize.Lines - made.Lines - lines < 2)
            lines = aSize.Lines - made.Lines;
        int64_t balance = 0;
        for (int l = 0; l < lines; ++l) {
            trans_detail_record_type d{};
            d.HeaderNo = headerNo;
            d.Account.setRaw(accountCode(aSize, n + below(aSize.Accounts - n)));
            d.Status = 'N';
            const int64_t amount = l + 1 < lines ? int64_t(below(1000000) + 1) * 100 : balance;
            (amount >= 0 ? d.Bal.Debit : d.Bal.Credit) = amount >= 0 ? amount : -amount;
            balance -= amount;
            insert(gltd, &d);
        }
        ++made.Transactions;
        made.Lines += lines;
    }
    const QByteArray control = accountCode(aSize, n);  // a detail account of group 'T'
    for (int c = 0; c < aSize.Customers; ++c) {
        const QByteArray code = "K" + QByteArray::number(c + 1);
        customer_record_type r{};
        r.Code.setRaw(code);
        r.Name.setRaw("Klientas " + code);
        insert(cust, &r);
        drcr_header_record_type h{};
        h._Type = 'C';
        h.CtrlAcct.setRaw(control);
        h.Code.setRaw(code);
        insert(dchd, &h);
        for (int l = 0; l < aSize.DebtLines; ++l) {
            drcr_line_record_type d{};
            d._Type = 'C';
            d.CtrlAcct.setRaw(control);
            d.Code.setRaw(code);
            d.LineNo = uint16_t(l + 1);
            d.Date = dayOfYear();
            (l % 2 == 0 ? d.DB : d.CR) = int64_t(below(100000) + 1) * 100;
            insert(dcln, &d);
            ++made.DebtLines;
        }
    }
    acct.EndTransaction();
    settleStores();
    return made;
}

}  // namespace vxbench

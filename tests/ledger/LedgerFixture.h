#pragma once
// A fixture company for the ledger tests: a temporary installation with the company's
// folder, two open years (2024 and 2025, twelve months each), a small chart of accounts,
// the ledger files opened on this thread, and today pinned to 15 March 2024. The settings
// globals it changes come back when it goes.
#include "data/Acct_Dat.h"
#include "data/DcmRound.h"
#include "data/GL_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/Period_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/GlEntry.h"
#include "support/CompanyFolders.h"
#include "support/FixedClock.h"
#include "support/PeriodFixture.h"
#include "support/TempInstall.h"

#include <QByteArray>
#include <cstring>
#include <vector>

namespace vxtest {

// Puts the settings records a test changes back as they were.
class SettingsGuard {
public:
    SettingsGuard()
        : periods_(PeriodDates), company_(CompanyInfo), currencies_(Currencies), authorize_(DefaultAuthorize)
    {
    }
    ~SettingsGuard()
    {
        PeriodDates = periods_;
        CompanyInfo = company_;
        Currencies = currencies_;
        DefaultAuthorize = authorize_;
    }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    period_dates_record_type periods_;
    QByteArray company_, currencies_, authorize_;
};

struct LedgerCompany {
    LedgerCompany() : folders(install), clock(QDate(2024, 3, 15))
    {
        PeriodDates = monthlyPeriods(2024, 2);
        DefaultAuthorize = QByteArray(53, '\0');
        files = std::make_unique<vx::GlFileSet>();
        for (const char* code : {"2710", "5000", "6000", "4430", "271A"})
            addAccount(code, 'D');
        addAccount("27", 'm');
    }

    TVexaBtrieve* file(db_type db) const { return (*files)(db); }

    void addAccount(const char* aCode, char aType) const
    {
        TVexaBtrieve* f = file(dbACCT);
        auto& a = *static_cast<account_record_type*>(f->Data());
        std::memset(&a, 0, sizeof a);
        a.Code.setRaw(aCode);
        a.Name.setText(QStringLiteral("Sąskaita ") + QString::fromLatin1(aCode));
        a.AccType = aType;
        a.Group = 'T';
        f->InsertRecord();
    }

    void addJournal(const char* aCode, char aKind, std::vector<int32_t> aCounters = {}) const
    {
        TVexaBtrieve* f = file(dbGLJL);
        auto& j = *static_cast<gl_journal_record_type*>(f->Data());
        std::memset(&j, 0, sizeof j);
        j.Code.setRaw(aCode);
        j._type = aKind;
        for (std::size_t i = 0; i < aCounters.size() && i < 5; ++i)
            j.LastTrans[i] = aCounters[i];
        std::memset(j.Printed, 'T', sizeof j.Printed);
        f->InsertRecord();
    }

    // The journal as stored, or a record with an empty code when there is none.
    gl_journal_record_type journal(const char* aCode) const
    {
        vx::GlEntry probe(files->fileOf());
        return probe.FindJournal(aCode).value_or(gl_journal_record_type{});
    }

    // Every stored header in key order.
    std::vector<gl_trans_header_record_type> headers() const
    {
        std::vector<gl_trans_header_record_type> out;
        TVexaBtrieve* f = file(dbGLTH);
        for (bool ok = f->FirstRecord(); ok; ok = f->NextRecord())
            out.push_back(*static_cast<gl_trans_header_record_type*>(f->Data()));
        return out;
    }

    std::vector<trans_detail_record_type> lines() const
    {
        std::vector<trans_detail_record_type> out;
        TVexaBtrieve* f = file(dbGLTD);
        for (bool ok = f->FirstRecord(); ok; ok = f->NextRecord())
            out.push_back(*static_cast<trans_detail_record_type*>(f->Data()));
        return out;
    }

    SettingsGuard settings;
    vx::MoneyDisplayRateScope rate{0};  // books kept in euros
    TempInstall install;
    CompanyFolders folders;
    FixedClock clock;
    std::unique_ptr<vx::GlFileSet> files;
};

// A balanced entry of two lines.
inline vx::GlEntryInput twoLines(const char* aJournal, int32_t aDate, const QString& aAmount = QStringLiteral("100"))
{
    vx::GlEntryInput in;
    in.Journal = QString::fromLatin1(aJournal);
    in.TransDate = aDate;
    in.Description = QStringLiteral("Prekių pirkimas");
    in.Rows = {{QStringLiteral("2710"), aAmount, {}}, {QStringLiteral("5000"), {}, aAmount}};
    return in;
}

}  // namespace vxtest

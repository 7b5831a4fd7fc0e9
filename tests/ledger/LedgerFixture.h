#pragma once
// The company of the journal-entry tests: no settings file, two open years (2024 and 2025,
// twelve months each) in memory, a small chart of accounts, the ledger's file set opened
// on this thread as the forms open it, and today pinned to 15 March 2024.
#include "data/DcmRound.h"
#include "data/Gnrl_Dat.h"
#include "data/GL_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/GlEntry.h"
#include "support/PeriodFixture.h"
#include "support/RunCompany.h"

#include <QByteArray>
#include <cstring>
#include <vector>

namespace vxtest {

struct LedgerCompany : RunCompany {
    LedgerCompany() : RunCompany({.Today = QDate(2024, 3, 15), .LoadSettings = false, .OpenYears = 0})
    {
        PeriodDates = monthlyPeriods(2024, 2);
        DefaultAuthorize = QByteArray(53, '\0');
        files = std::make_unique<vx::GlFileSet>();
        for (const char* code : {"2710", "5000", "6000", "4430", "271A"})
            addAccount({code, '1', "", 'D', 'T', name(code).constData()});
        addAccount({"27", '1', "", 'm', 'T', name("27").constData()});
    }

    // The ledger's file as the forms and vx::GlEntry see it.
    TVexaBtrieve* file(db_type db) const { return (*files)(db); }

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

    static QByteArray name(const char* aCode) { return QByteArray("Sąskaita ") + aCode; }

    vx::MoneyDisplayRateScope rate{0};  // books kept in euros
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

// The salvage of the invoice pair killed outright in another program (the test program run
// again), once the copy is written and the swap is under way and at seeded moments of the whole
// run: once the next opening has finished what the kill left, the live tables are the former
// ones or the salvaged ones, both of the pair, never a salvaged header table beside the former
// lines, and no log with content stays beside the store.
#include "maintenance/SalvageHeaderLine.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/lBtrieve.h"
#include "maintenance/RestoreExchange.h"
#include "support/KillRun.h"
#include "support/RunCompany.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace salvage_kill_test {

constexpr int kInvoices = 300;

TEST(DISABLED_SalvageKill, Child)
{
    vxtest::KillChild child;
    vxtest::KillChild::say("begin");
    vx::SalvageHooks hooks;
    bool said = false;
    hooks.Status = [&](int aLine, const QString& aText) {
        // The last line written: only the swap is left.
        if (!said && aLine == 4 && aText.endsWith(QStringLiteral("užrašyta: ") + QString::number(kInvoices * 3))) {
            said = true;
            vxtest::KillChild::say("copied");
        }
    };
    vx::SalvageCounts counts;
    vx::SalvageHeaderLineFiles(CompanyFolder, vx::SalvagePairs().front(), hooks, counts);
    vxtest::KillChild::say("end");
}

std::string tablesDump()
{
    std::string out;
    for (const char* prefix : {"vexa", "old"})
        for (db_type db : {dbINVC, dbINLN}) {
            const QString path = vx::salvageTableName(CompanyFolder, prefix, db);
            out += path.mid(CompanyFolder.size()).toStdString() + ":";
            TBtrieve f;
            f.SetName(String2Kbl(path));
            try {
                f.Open();
            } catch (const std::exception&) {
                out += " none\n";
                continue;
            }
            for (bool more = f.StepFirstRecord(); more; more = f.StepNextRecord())
                out += " " + QByteArray(static_cast<const char*>(f.Data()), f.RecSize()).toHex().toStdString();
            out += "\n";
        }
    return out;
}

struct Books {
    Books()
    {
        for (int i = 0; i < kInvoices; ++i) {
            const QByteArray code = "S" + QByteArray::number(i);
            invoice_header_record_type h{};
            h.InvCode.setRaw(code);
            h.TransNo = i;
            company.insert(dbINVC, h);
            for (uint16_t n = 1; n <= 3; ++n) {
                invoice_detail_record_type l{};
                l.No = 1000 + i * 3 + n;
                l.InvCode.setRaw(code);
                l.LineNo = n;
                company.insert(dbINLN, l);
            }
        }
        company.closeFiles();
        before = tablesDump();
        vxtest::letGoOfCompany();
    }
    // The pair as it was or as the whole run leaves it; true for the latter.
    bool expectWhole(const std::string& aSalvaged)
    {
        // As the next opening of the company does: a decided exchange completed, any other dropped.
        vx::FinishInterruptedExchange(CompanyFolder, GeneralFolder);
        EXPECT_TRUE(QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
        const std::string now = tablesDump();
        EXPECT_TRUE(now == before || now == aSalvaged) << "the pair half swapped:\n" << now;
        const QFileInfo log(CompanyFolder + QStringLiteral("vexador.sqlite-wal"));
        EXPECT_TRUE(!log.exists() || log.size() == 0) << "a log with content beside the store";
        return now == aSalvaged;
    }

    vxtest::RunCompany company;
    std::string before;
};

TEST(SalvageKill, AKilledRunLeavesThePairFormerOrSalvagedWhole)
{
    std::string salvaged;
    std::chrono::microseconds runTime{0};
    {
        Books books;
        const vxtest::KillTrial whole = vxtest::runAndKill("SalvageKill.Child", books.company.install.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        salvaged = tablesDump();
        ASSERT_NE(salvaged, books.before);
        EXPECT_TRUE(books.expectWhole(salvaged));
    }
    std::mt19937 random(155);
    // At the swap: just after the last line was written, then a little later each time.
    for (int i = 0; i < 4; ++i) {
        const auto delay = std::chrono::microseconds(i * 400);
        SCOPED_TRACE("copied and " + std::to_string(delay.count()) + " us");
        Books books;
        vxtest::runAndKill("SalvageKill.Child", books.company.install.root(), {.After = "copied", .Delay = delay});
        books.expectWhole(salvaged);
    }
    for (int i = 0; i < 3; ++i) {
        const auto delay = std::chrono::microseconds(random() % uint64_t(runTime.count() + 1));
        SCOPED_TRACE(delay.count());
        Books books;
        vxtest::runAndKill("SalvageKill.Child", books.company.install.root(), {.After = "begin", .Delay = delay});
        books.expectWhole(salvaged);
    }
}

}  // namespace salvage_kill_test

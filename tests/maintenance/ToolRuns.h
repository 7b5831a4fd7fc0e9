#pragma once
// What the tests of the maintenance tools share: the texts a run showed beside the destructive
// gate's question, the company's store as text, the fault loop over a tool's run with the
// checks every failed run must pass, and another dialog's write tried while a run goes.
#include "data/DUtils.h"
#include "data/Globals.h"
#include "maintenance/MaintenanceTool.h"
#include "shell/DialogTransaction.h"
#include "support/FaultLoop.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QGroupBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vxtest {

inline QString destructiveGateQuestion()
{
    return QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?");
}

// The gate's whole text for a tool that counts what it removes; aCounts as " Bus ištrinta
// eilučių: 3.", one sentence for each kind removed.
inline QString countedGate(const QString& aCaption, std::int32_t aDate, const QString& aCounts)
{
    return QStringLiteral("Įmonė „%1“: %2 iki %3.%4\n\n")
               .arg(CurrentCompanyCode.text().trimmed(), aCaption, IntDate2Str4(aDate), aCounts) +
           destructiveGateQuestion();
}

inline QStringList shownBesideGate(const MessageBoxRecorder& aBoxes)
{
    QStringList t = aBoxes.texts();
    t.removeIf([](const QString& aText) { return aText.endsWith(destructiveGateQuestion()); });
    return t;
}

// Closes the fixture's files first, so that the dump reads what is committed.
inline std::string companyDump(RunCompany& aCompany)
{
    aCompany.closeFiles();
    return storeDump(CompanyFolder.toStdString(), {.Changed = false});
}

// Each insert, update, delete and commit failing in turn: after every failure the error alone
// was shown, no text stays on the status line, the store is as the books were made and the inputs
// are usable. aBooks makes the books, aTool the tool anew before each run; aRun runs it. The books
// are made again only after a run that changed the store (the one that completed, or a failed one
// the check caught): a failed run that left them as they were leaves the next run what it needs,
// and its check has just shown them equal to the dump taken when they were made. Answers the
// failures.
inline int toolFaultLoop(RunCompany& aCompany, const std::function<void()>& aBooks,
                         const std::function<vx::TMaintenanceToolForm*()>& aTool,
                         const std::function<void(vx::TMaintenanceToolForm&)>& aRun,
                         const std::function<void()>& aCompleted)
{
    std::string before;
    bool changed = true;
    vx::TMaintenanceToolForm* tool = nullptr;
    return faultLoop(
        {"insert", "update", "delete", "commit"},
        [&] {
            aRun(*tool);
            return shownBesideGate(aCompany.boxes).isEmpty();
        },
        [&] {
            EXPECT_EQ(shownBesideGate(aCompany.boxes).size(), 1) << "the error shown";
            EXPECT_TRUE(tool->StatusText().isEmpty()) << qPrintable(tool->StatusText());
            const std::string now = companyDump(aCompany);
            EXPECT_EQ(now, before);
            changed = changed || now != before;
            EXPECT_FALSE(tool->inProgress);
            EXPECT_TRUE(tool->GroupBox1->isEnabled());
        },
        {.Prepare =
             [&] {
                 if (changed && aBooks)
                     aBooks();
                 tool = aTool();
                 if (changed || !aBooks)
                     before = companyDump(aCompany);
                 changed = false;
                 aCompany.boxes.clear();
             },
         .Completed =
             [&] {
                 changed = true;
                 aCompleted();
             }});
}

// As above, aPrepare making the books and the tool anew before every run.
inline int toolFaultLoop(RunCompany& aCompany, const std::function<vx::TMaintenanceToolForm*()>& aPrepare,
                         const std::function<void(vx::TMaintenanceToolForm&)>& aRun,
                         const std::function<void()>& aCompleted)
{
    return toolFaultLoop(aCompany, {}, aPrepare, aRun, aCompleted);
}

// A write of another dialog of the owner over aDb, tried at the first pause of the run that
// starts next; Refusal holds what it was answered ("admitted" when it was let in).
class WriteDuringRun {
public:
    WriteDuringRun(QWidget* aOwner, db_type aDb) : other_(aOwner, QStringLiteral("TOtherForm"), {bbiSAVE})
    {
        other_.OpenBtrs({aDb});
        QTimer::singleShot(0, &other_, [this] {
            try {
                vx::DialogTransaction write(other_);
                Refusal = QStringLiteral("admitted");
            } catch (const vx::TransactionError& e) {
                Refusal = e.message();
            }
        });
    }
    bool Refused() const { return Refusal.startsWith(QStringLiteral("Kitame lange dabar vyksta duomenų pakeitimai.")); }

    QString Refusal;

private:
    TPookupForm other_;
};

}  // namespace vxtest

/*
 * Runs a child test once undisturbed to learn its run time, its commits and the store it leaves,
 * then repeats it on fresh books with a kill at each chosen point and compares the store, as text,
 * with the books as made and with the whole run's. The child's half says lines such as "begin",
 * "commit" and "committed"; the parent's half times its kills by them and judges from them which
 * state is due. The company is let go before a child starts, and its files closed before each
 * dump.
 */
#include "support/StoreRunKill.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

namespace vxtest {

SayingTransaction::SayingTransaction(TBtrieve& aFile) : scope_(aFile) {}

void SayingTransaction::Commit()
{
    // Static because each transaction is a new object and the step numbers must run on across
    // them. A Commit that throws leaves before "committed" is said and takes no number.
    static int committed = 0;
    KillChild::say("commit");
    scope_.Commit();
    KillChild::say("committed");
    KillChild::say("step " + std::to_string(committed++));
}

vx::RunHooks sayingHooks()
{
    vx::RunHooks hooks;
    hooks.beginTransaction = [](TBtrieve& aFile) { return std::make_unique<SayingTransaction>(aFile); };
    return hooks;
}

StoreRunChild::StoreRunChild(std::initializer_list<db_type> aFiles)
{
    for (const db_type db : aFiles) {
        files_[db] = std::make_unique<TVexaBtrieve>(db);
        files_[db]->Open();
    }
}

void StoreRunChild::run(const std::function<void()>& aRun)
{
    KillChild::say("begin");
    KillChild::holdWhenAsked();
    aRun();
    if (!::testing::Test::HasFailure())
        KillChild::say("end");
}

namespace {

// A trial's company: the books made, their store as text, and the program's hold on it let go
// for the child.
struct KilledBooks {
    KilledBooks(const std::function<void(RunCompany&)>& aBooks, const std::function<QString()>& aFolder)
        : folder(aFolder)
    {
        aBooks(company);
        before = now();
        letGoOfCompany();
    }
    std::string now()
    {
        company.closeFiles();
        // Each trial makes its files anew, so last-change times would differ between equal books;
        // they are left out.
        return storeDump(dumped().toStdString(), {.Changed = false});
    }
    QString dumped() const { return folder ? folder() : CompanyFolder; }
    bool onServer() const { return QFileInfo::exists(QDir(dumped()).filePath(QStringLiteral("vexador.server"))); }

    std::function<QString()> folder;
    RunCompany company;
    std::string before;
};

// The files of aNow that differ from aThen's, each with its first lines that aThen lacks.
std::string changedFiles(const std::string& aThen, const std::string& aNow)
{
    // Walks aNow's files, so one that only aThen holds goes unlisted. At most four lines a file,
    // each cut to 160 characters, keep the failure message short.
    const std::map<std::string, std::string> then = dumpFiles(aThen);
    std::string out;
    for (const auto& [name, lines] : dumpFiles(aNow)) {
        const auto it = then.find(name);
        if (it != then.end() && it->second == lines)
            continue;
        out += name + (it == then.end() ? " (new)\n" : "\n");
        int shown = 0;
        for (std::size_t at = 0; at < lines.size() && shown < 4;) {
            const std::size_t end = lines.find('\n', at);
            const std::string line = lines.substr(at, end - at);
            if (it == then.end() || it->second.find(line + "\n") == std::string::npos) {
                out += line.substr(0, 160) + "\n";
                ++shown;
            }
            at = end + 1;
        }
    }
    return out;
}

// Compares whole lines: "committed" does not count as "commit".
bool said(const KillTrial& aTrial, const char* aLine)
{
    return std::find(aTrial.Lines.begin(), aTrial.Lines.end(), aLine) != aTrial.Lines.end();
}

}  // namespace

void killStoreRun(const StoreRunKill& aPlan)
{
    const bool steps = aPlan.Partial || aPlan.FileByFile;
    std::string whole;
    std::chrono::microseconds runTime{0};
    int commits = 0;
    {
        KilledBooks books(aPlan.Books, aPlan.Folder);
        const KillTrial trial = runAndKill(aPlan.Child, books.company.install.root(), {.Never = true});
        ASSERT_TRUE(trial.Ended);
        ASSERT_TRUE(!aPlan.SaysCommit || said(trial, "committed")) << "the child's run does not say its commit";
        runTime = trial.RunTime;
        commits = int(std::count(trial.Lines.begin(), trial.Lines.end(), "committed"));
        whole = withoutMadeFiles(books.before, books.now());
        ASSERT_NE(whole, books.before) << "the run changed nothing";
    }
    // A seed repeats the draws, but the delays also depend on the run time just measured, so the
    // moments can shift from one run to the next.
    std::mt19937 random(aPlan.Seed);
    std::vector<KillPoint> points;
    // Any delay from 0 to the whole run time: 2000 us gives 0 to 2000. The + 1 keeps the divisor
    // above zero when the time measured is 0.
    for (int i = 0; i < aPlan.Kills; ++i)
        points.push_back({.After = "begin", .Delay = std::chrono::microseconds(random() % uint64_t(runTime.count() + 1))});
    if (aPlan.SaysCommit) {
        points.push_back({.After = "commit"});
        points.push_back({.After = "commit", .Delay = std::chrono::microseconds(random() % 500)});
        points.push_back({.After = "committed"});
    }
    points.push_back({.After = "held", .Held = true});  // before the first write: the books as they were
    // The last step is never drawn, so that work remains after the step waited for: 5 commits say
    // steps 0 to 4, and % 4 picks 0 to 3. A single commit would make the divisor 0, hence commits
    // > 1.
    for (int i = 0; steps && commits > 1 && i < 3; ++i)
        points.push_back({.After = "step " + std::to_string(random() % uint32_t(commits - 1)),
                          .Delay = std::chrono::microseconds(random() % 300)});
    bool restarted = false;
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.After + " and " + std::to_string(point.Delay.count()) + " us");
        KilledBooks books(aPlan.Books, aPlan.Folder);
        const KillTrial trial = runAndKill(aPlan.Child, books.company.install.root(), point);
        const std::string now = withoutMadeFiles(books.before, books.now());
        if (aPlan.FileByFile) {
            EXPECT_EQ(filesHalfDone(books.before, now, whole), "") << "files left half done";
        }
        if (aPlan.Partial) {
            aPlan.Partial(books.company);
        } else if (!steps) {
            EXPECT_TRUE(now == books.before || now == whole)
                << "the run left half done; beside the books as they were:\n"
                << changedFiles(books.before, now) << "beside the whole run:\n"
                << changedFiles(whole, now);
            // Between "commit" and "committed" either state may stand; once "committed" is said,
            // only the whole run's store will do.
            if (said(trial, "committed")) {
                EXPECT_EQ(now, whole) << "a committed run lost";
            }
        }
        // Holds for a run of steps too: until its first "commit" is said, nothing may have reached
        // the store.
        if (aPlan.SaysCommit && !said(trial, "commit")) {
            EXPECT_EQ(now, books.before) << "writes kept without the commit";
        }
        // A resumable run of steps is started again after every kill; any other only once, after
        // the first kill that left the books unchanged, since on books already changed it would
        // not start from the same state.
        if ((steps && aPlan.Resumable) || (now == books.before && !restarted)) {
            restarted = true;
            letGoOfCompany();
            const KillTrial again = runAndKill(aPlan.Child, books.company.install.root(), {.Never = true});
            EXPECT_TRUE(again.Ended) << "the run does not end when started again after a kill";
            const std::string resumed = withoutMadeFiles(books.before, books.now());
            if (books.onServer()) {
                EXPECT_EQ(withAddressesInOrder(resumed), withAddressesInOrder(whole))
                    << "the run started again after a kill:\n" << changedFiles(whole, resumed);
            } else {
                EXPECT_EQ(resumed, whole) << "the run started again after a kill:\n" << changedFiles(whole, resumed);
            }
        }
    }
}

}  // namespace vxtest

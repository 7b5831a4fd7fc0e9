#pragma once
// The kill test of a run a user starts over the company's store and waits on (a close, a
// purge, a revaluation): a child program runs it on books made anew for each trial, on a store
// file, and is killed at seeded moments of the run and as its commit begins and ends. Every
// kill must leave the store as the books were made or as the whole run leaves it, and a run
// killed before its commit must run to its end when started again; a run of steps committed
// one by one, each step whole, and the run taken up again to the whole.
#include "data/Vexa_DB.h"
#include "shell/Run.h"
#include "support/KillRun.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace vxtest {

class RunCompany;

// The transaction of a child's run that tells the parent when its commit begins ("commit")
// and when it is done ("committed", then "step N", N counting the child's commits from 0).
class SayingTransaction : public vx::RunTransaction {
public:
    explicit SayingTransaction(TBtrieve& aFile);
    void Commit() override;

private:
    vx::TransactionScope scope_;
};

// The hooks of a child's run: its transactions say their commit.
vx::RunHooks sayingHooks();

// A child's side of a store run: the company as KillChild opens it, with the files it names
// open; run says "begin", runs the run and, when it failed nothing, says "end".
class StoreRunChild {
public:
    explicit StoreRunChild(std::initializer_list<db_type> aFiles = {});
    TVexaBtrieve& operator[](db_type aDb) { return *files_.at(aDb); }
    void run(const std::function<void()>& aRun);

private:
    KillChild child_;
    std::map<db_type, std::unique_ptr<TVexaBtrieve>> files_;
};

struct StoreRunKill {
    std::string Child;                        // the child test, as runAndKill takes it
    std::function<void(RunCompany&)> Books;   // the books of every trial, on a fresh company
    uint32_t Seed = 0;
    int Kills = 4;                            // at any moment after "begin"
    // A run that commits step by step (an import, document by document) is checked instead by
    // Partial on the company a kill left, and its child, which passes over the steps done, is
    // started again after every kill and must leave the whole run's store.
    std::function<void(RunCompany&)> Partial{};
    // A run of one transaction per file (a step run too): every file as the books had it or as
    // the whole run leaves it.
    bool FileByFile = false;
    // The folder whose store the run writes, when it is not the company's (a transfer set's).
    std::function<QString()> Folder{};
    // False for a run in a transaction of its dialog's, which the child cannot have say its
    // commit: killed at seeded moments only.
    bool SaysCommit = true;
    // False for a run of steps that cannot pass over the steps done: started again only after
    // a kill that left the books as they were.
    bool Resumable = true;
};

// The whole run (which must change the store), then the kills: aPlan.Kills at seeded moments
// of the run, two once its commit began, one once it is committed, one before its first
// write, and for a run of steps three just after a step.
void killStoreRun(const StoreRunKill& aPlan);

}  // namespace vxtest

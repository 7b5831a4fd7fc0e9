#pragma once
// Period close: once the ledger entries and the primary documents of the periods up to a
// chosen one are final, those periods become closed ('P') in "PERIOD_DATES" and the next
// one active ('k'); on request the posted ledger transactions of the closed range are
// deleted and the documents' links to them cleared (DeleteGLTransactions, which the year
// end uses too). One record-manager transaction; on failure the file and the loaded
// PeriodDates are as before. ClosePeriods works without the dialog; TCloseForm is its view.
#include "ledger/LedgerRun.h"
#include "shell/Run.h"

#include <cstdint>
#include <functional>

class TVexaBtrieve;

// The range of a close: its first and last day.
struct from_to_date_type {
    int32_t FromDate;
    int32_t ToDate;
};

// The files DeleteGLTransactions reads and writes; every one must be open.
struct TGLLinkFiles {
    TVexaBtrieve* glth = nullptr;
    TVexaBtrieve* gltd = nullptr;
    TVexaBtrieve* mpth = nullptr;
    TVexaBtrieve* pchd = nullptr;
    TVexaBtrieve* wphd = nullptr;
    TVexaBtrieve* avhd = nullptr;
    TVexaBtrieve* invc = nullptr;
    TVexaBtrieve* oaln = nullptr;
    TVexaBtrieve* pdln = nullptr;
    TVexaBtrieve* dcln = nullptr;
    TVexaBtrieve* fahd = nullptr;
    TVexaBtrieve* faln = nullptr;
    TVexaBtrieve* wayb = nullptr;
};

// Deletes the posted transactions dated in the range with their lines and sets every
// document link to them to 0; one progress step per transaction. The caller holds the
// transaction. Returns the number of transactions deleted.
int32_t DeleteGLTransactions(const TGLLinkFiles& aFiles, const from_to_date_type& aRange,
                             const vx::RunHooks& aHooks = {});
// Sets to 0 the link field (the first segment of key aKey, 1-based) of the record of the
// file that links to HeaderNo, when there is one.
void DeleteTransactionLink(int32_t HeaderNo, TVexaBtrieve* aFile, TKeyNumber aKey);

namespace vx {

// The open files of a run over the ledger and every linked document file.
struct GLLinkFileSet {
    GLLinkFileSet();
    ~GLLinkFileSet();
    TGLLinkFiles Files;

private:
    std::unique_ptr<TVexaBtrieve> owned_[13];
};

struct CloseOptions {
    int ToPeriod = 0;           // "Iki laikotarpio"
    bool DeleteEntries = true;  // "Ištrinti įrašus"
};

struct CloseResult {
    RunOutcome Outcome = RunOutcome::Nothing;
    int FromPeriod = 0;
    int ToPeriod = 0;
    int32_t Deleted = 0;
};

// Asks "ORŽ įrašai bus ištrinti..." (when deleting) and the re-close question through
// ConfirmYesNo, and aEditRight (the edit password) before anything is read; a No or a
// refusal answers Stopped. Raises 1113, 1139 and record-manager failures after aborting.
CloseResult ClosePeriods(const CloseOptions& aOptions, const RunHooks& aHooks = {},
                         const std::function<bool()>& aEditRight = {});

// Restores the loaded PeriodDates when left without Keep: memory never differs from the
// settings file after an aborted run.
class PeriodDatesGuard {
public:
    PeriodDatesGuard();
    ~PeriodDatesGuard();
    PeriodDatesGuard(const PeriodDatesGuard&) = delete;
    PeriodDatesGuard& operator=(const PeriodDatesGuard&) = delete;
    void Keep() { keep_ = true; }

private:
    QByteArray saved_;
    bool keep_ = false;
};

}  // namespace vx

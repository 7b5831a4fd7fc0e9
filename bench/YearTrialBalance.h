#pragma once
// The trial balance of the whole year 2024 and the whole chart, with its summary rows, over the
// open company's books, built as its report run reads them: in one pass, from one snapshot of the
// store.
#include "data/Globals.h"
#include "data/ReadSnapshot.h"
#include "data/Vexa_DB.h"
#include "ledger/RepTrBal.h"

namespace vxbench {

class YearTrialBalance {
public:
    YearTrialBalance()
    {
        for (TVexaBtrieve* f : {&acct_, &gljl_, &glth_, &gltd_})
            f->Open();
        request_ = vx::trialBalanceDefaults(files_, PeriodDates, 20241231);
        request_.From = 20240101;
        request_.To = 20241231;
        request_.Include = vx::repbal::IncludeRows::All;
    }

    vx::TrialBalance build()
    {
        const vx::OnePass pass;
        vx::ReadSnapshot snapshot;
        return vx::buildTrialBalance(files_, PeriodDates, request_);
    }

    const vx::TrialBalanceRequest& request() const { return request_; }

private:
    TVexaBtrieve acct_{dbACCT}, gljl_{dbGLJL}, glth_{dbGLTH}, gltd_{dbGLTD};
    const vx::TrialBalanceFiles files_{&acct_, &gljl_, &glth_, &gltd_};
    vx::TrialBalanceRequest request_;
};

}  // namespace vxbench

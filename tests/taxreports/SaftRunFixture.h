#pragma once
// A company for the audit-file tests: the run's files are the company's own, and a run
// context is made over them for a chart choice and the two periods (both the first quarter
// of 2024 unless given).
#include "support/RunCompany.h"
#include "taxreports/SaftRun.h"

#include <memory>

namespace vxtest {

class SaftRunCompany : public RunCompanyTest {
protected:
    std::unique_ptr<vx::saft::SaftRun> run(vx::saft::SaftChart aChart = vx::saft::SaftChart::Other,
                                           vx::saft::SaftPeriod aSelection = {20240101, 20240331},
                                           vx::saft::SaftPeriod aReported = {20240101, 20240331})
    {
        return std::make_unique<vx::saft::SaftRun>([this](db_type aDb) -> TVexaBtrieve& { return file(aDb); },
                                                   aChart, aSelection, aReported);
    }
};

}  // namespace vxtest

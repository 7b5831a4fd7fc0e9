#pragma once
// Standard transactions (vexaTRAN) of a RunCompany: a template's lines of account, debit or
// credit letter and formula, as the template editor stores them.
#include <vector>

namespace vxtest {

class RunCompany;

struct StdTransLineSpec {
    const char* Account = "";  // empty: the document's own account
    char DrCr = 'D';           // 'D' debit, 'K' credit
    const char* Formula = "";
};

void addStdTrans(RunCompany& aCompany, const char* aCode, const std::vector<StdTransLineSpec>& aLines);

}  // namespace vxtest

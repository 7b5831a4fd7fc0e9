/*
 * Fills one transaction record from the given lines, with the code doubling as its name, and
 * inserts it into the company's dbTRAN file.
 */
#include "support/StdTransFiles.h"

#include "data/Tran_Dat.h"
#include "support/RunCompany.h"

#include <stdexcept>

namespace vxtest {

void addStdTrans(RunCompany& aCompany, const char* aCode, const std::vector<StdTransLineSpec>& aLines)
{
    trans_record_type t{};
    // The record's array of lines is fixed, so a longer list is refused before anything is
    // written.
    if (aLines.size() > std::size(t.Accounts))
        throw std::logic_error("a standard transaction has twelve lines");
    t.Code.setRaw(aCode);
    t.Name.setRaw(aCode);
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        t.Accounts[i].Account.setRaw(aLines[i].Account);
        t.Accounts[i].DrCr = aLines[i].DrCr;
        t.Accounts[i].Formula.setRaw(aLines[i].Formula);
    }
    aCompany.insert(dbTRAN, t);
}

}  // namespace vxtest

#pragma once
// A journal proposal's or a stored entry's lines as account and sides, for comparing with
// an expected list in the document-to-ledger tests.
#include "ledger/GlLink.h"

#include <QString>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vxtest {

struct Posting {
    QString Account;
    int64_t Debit = 0;
    int64_t Credit = 0;
    bool operator==(const Posting&) const = default;
};

inline void PrintTo(const Posting& p, std::ostream* os)
{
    *os << p.Account.toStdString() << " " << p.Debit << "/" << p.Credit;
}

inline std::vector<Posting> postings(const vx::GlProposal& p)
{
    std::vector<Posting> out;
    for (const vx::GlProposalLine& l : p.Lines)
        out.push_back({l.Account, l.Debit, l.Credit});
    return out;
}

}  // namespace vxtest

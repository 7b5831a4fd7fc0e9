#pragma once
// The ledger's second program (ledger_peer, beside the test program; see peer/LedgerPeer.cpp)
// on pipes, as vxtest::PeerProgram drives any such program.
#include "support/PeerProgram.h"

namespace vxtest {

class LedgerPeer : public PeerProgram {
public:
    LedgerPeer() : PeerProgram("ledger_peer") {}
};

}  // namespace vxtest

#include "data/ReadSnapshot.h"

#include "data/lBtrAPI.h"
#include "data/lBtrErr.h"
#include "data/lBtrieve.h"

namespace vx {
namespace {

int16_t snapshotCall(uint16_t aOp, TBtrClientID& aClient)
{
    TPosBlock block{};
    uint8_t scratch[4]{};
    uint32_t len = 0;
    TKeyBuff key{};
    return CallBtrieveID(aOp, block, scratch, &len, key, 0, 0, &aClient);
}

}  // namespace

ClientHold::ClientHold(uint16_t aBegin, uint16_t aEnd) : client_(TBtrieve().ClientID()), end_(aEnd)
{
    if (const int16_t st = snapshotCall(aBegin, client_))
        throw EBtrieveException(QByteArray(), st);
}

ClientHold::~ClientHold()
{
    // The end fails only when the engine is gone (then it holds nothing) or nothing was
    // begun; either way nothing is left to release, and a destructor reached while a failure
    // unwinds the run must not raise over it.
    snapshotCall(end_, client_);
}

ReadSnapshot::ReadSnapshot() : ClientHold(vxbtr::opBeginReadSnapshot, vxbtr::opEndReadSnapshot) {}

OnePass::OnePass() : ClientHold(vxbtr::opBeginOnePass, vxbtr::opEndOnePass) {}

}  // namespace vx

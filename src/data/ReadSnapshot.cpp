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

ReadSnapshot::ReadSnapshot() : client_(TBtrieve().ClientID())
{
    if (const int16_t st = snapshotCall(vxbtr::opBeginReadSnapshot, client_))
        throw EBtrieveException(QByteArray(), st);
}

ReadSnapshot::~ReadSnapshot()
{
    // The end fails only when the engine is gone (then it holds nothing) or no snapshot was
    // begun; either way nothing is left to release, and a destructor reached while a failure
    // unwinds the run must not raise over it.
    snapshotCall(vxbtr::opEndReadSnapshot, client_);
}

}  // namespace vx

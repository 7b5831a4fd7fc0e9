/*
 * Moves a cursor over an indexed file through engine calls that all end in BtrieveCallDirect,
 * which records in IsamOK whether the call landed on something. Record moves pass through
 * RecordCall or DirectCall, mostly followed by TakePosition for the address; key moves pass
 * through KeyCall. The steps inside a method depend on the IsamOK left by the step before, so
 * their order matters. ldPosition carries over between calls: while it is ldpNONE, a next or
 * previous step starts at the first or last entry.
 */
#include "data/TxBtrieve.h"

#include "data/VxError.h"
#include "platform/btrieve/btrieve.h"

#include <cstring>

namespace {

using namespace vxbtr;

// Key-only moves: along the index alone, the data buffer left as it is.
constexpr uint16_t opKeyGetEqual = opGetEqual + opKeyOnly;
constexpr uint16_t opKeyGetNext = opGetNext + opKeyOnly;
constexpr uint16_t opKeyGetPrevious = opGetPrevious + opKeyOnly;
constexpr uint16_t opKeyGetGreaterOrEqual = opGetGreaterOrEqual + opKeyOnly;
constexpr uint16_t opKeyGetFirst = opGetFirst + opKeyOnly;
constexpr uint16_t opKeyGetLast = opGetLast + opKeyOnly;

// These sets list the statuses a move takes as "nothing there"; a status outside the set passed
// goes to RaiseOnError.
const TBtrErrorSet kEnd{kEndOfFile};
const TBtrErrorSet kNotFoundOrEnd{kKeyNotFound, kEndOfFile};
const TBtrErrorSet kEndOrBadAddress{kEndOfFile, kInvalidAddress};
const TBtrErrorSet kEndOrLostKey{kEndOfFile, kNullKeyPath, kLostPosition};

}  // namespace

int32_t TxBtrieve::BtrieveCallDirect(uint16_t Operation, void* DataBuf, int32_t& DataLen, void* KeyBuf,
                                     TKeyNumber KeyNum, const TBtrErrorSet& aErrorIgnore)
{
    if (KeyNum.number() == 0 || KeyNum.number() > KeyCount())
        throw vx::AssertionFailure(QStringLiteral("BTRIEVE CALL DIRECT -> INVALID KEY#=") +
                                   QString::number(KeyNum.number()));
    auto len = static_cast<uint32_t>(DataLen);
    const int32_t status =
        EngineCall(Operation, fPosBlock, DataBuf, &len, KeyBuf, static_cast<uint8_t>(KeyLen()), KeyNum.engineIndex());
    DataLen = static_cast<int32_t>(len);
    // Both conditions are needed: without IgnoreException() even a listed end of file goes on to
    // RaiseOnError.
    if (IgnoreException() && aErrorIgnore.Tolerates(status)) {
        fStatus = 0;
        IsamOK = false;
        return status;
    }
    // If this throws, IsamOK keeps the value it had before the call, except in KeyCall, which
    // clears it first.
    RaiseOnError();
    IsamOK = true;
    return status;
}

int32_t TxBtrieve::RecordCall(uint16_t op, TKeyNumber KeyNum, void* KeyBuf, void* DataBuf,
                              const TBtrErrorSet& tolerated)
{
    int32_t len = RecSize();
    return BtrieveCallDirect(op, DataBuf, len, KeyBuf, KeyNum, tolerated);
}

// The engine takes the address to read from the first four bytes of the data buffer.
int32_t TxBtrieve::DirectCall(TKeyNumber KeyNum, void* KeyBuf, int32_t DataRef, void* DataBuf,
                              const TBtrErrorSet& tolerated)
{
    // The address overwrites the first four bytes of DataBuf before the call, so a tolerated
    // failure does not leave the caller's old record intact.
    if (RecSize() >= sizeof DataRef) {
        std::memcpy(DataBuf, &DataRef, sizeof DataRef);
        return RecordCall(opGetDirect, KeyNum, KeyBuf, DataBuf, tolerated);
    }
    // A record shorter than an address: read through a scratch buffer of address size.
    uint8_t scratch[sizeof DataRef];
    std::memcpy(scratch, &DataRef, sizeof DataRef);
    int32_t len = RecSize();
    const int32_t status = BtrieveCallDirect(opGetDirect, scratch, len, KeyBuf, KeyNum, tolerated);
    // Only RecSize bytes are copied, so a 2-byte record does not overrun DataBuf; after a
    // tolerated failure DataBuf is untouched.
    if (IsamOK)
        std::memcpy(DataBuf, scratch, RecSize());
    return status;
}

// Asks for the address of the record the preceding call landed on, so it has to follow that call
// directly. DataRef changes only on success.
void TxBtrieve::TakePosition(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef)
{
    int32_t pos = 0;
    int32_t len = sizeof pos;
    BtrieveCallDirect(opGetPosition, &pos, len, KeyBuf, KeyNum, kEnd);
    if (IsamOK)
        DataRef = pos;
}

void TxBtrieve::FindRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf)
{
    RecordCall(opGetEqual, KeyNum, KeyBuf, DataBuf, kNotFoundOrEnd);
    if (IsamOK)
        TakePosition(KeyNum, KeyBuf, DataRef);
    // Tested again because TakePosition sets IsamOK too; when nothing is found, ldPosition keeps
    // its earlier value.
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

void TxBtrieve::SearchRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf)
{
    if (DataRef != 0) {
        DirectCall(KeyNum, KeyBuf, DataRef, DataBuf, kEndOrBadAddress);
        if (IsamOK)
            return;  // back on the remembered record: cursor and DataRef stay as they were
    }
    // Takes the nearest record at or above the key value, then the nearest at or below. With keys
    // 10, 20 and 30, a search for 25 lands on 30, and one for 35 falls back to 30. If both fail,
    // DataRef keeps its value.
    RecordCall(opGetGreaterOrEqual, KeyNum, KeyBuf, DataBuf, kEnd);
    if (!IsamOK)
        RecordCall(opGetLessOrEqual, KeyNum, KeyBuf, DataBuf, kEnd);
    if (IsamOK)
        TakePosition(KeyNum, KeyBuf, DataRef);
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

void TxBtrieve::xNextRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf)
{
    RecordCall(ldPosition == ldpNONE ? opGetFirst : opGetNext, KeyNum, KeyBuf, DataBuf, kEnd);
    if (IsamOK)
        TakePosition(KeyNum, KeyBuf, DataRef);
    // After the end the next call asks for get-next again, not get-first; the walk starts over
    // only once ldPosition is back at ldpNONE.
    ldPosition = IsamOK ? ldpMIDDLE : ldpLAST;
}

void TxBtrieve::xNextRecord(TKeyNumber KeyNum, void* KeyBuf, void* DataBuf)
{
    RecordCall(ldPosition == ldpNONE ? opGetFirst : opGetNext, KeyNum, KeyBuf, DataBuf, kEnd);
    ldPosition = IsamOK ? ldpMIDDLE : ldpLAST;
}

void TxBtrieve::xPrevRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf)
{
    RecordCall(ldPosition == ldpNONE ? opGetLast : opGetPrevious, KeyNum, KeyBuf, DataBuf, kEnd);
    if (IsamOK)
        TakePosition(KeyNum, KeyBuf, DataRef);
    // Running off the front gives ldpLAST as well, so here the value means that the walk has
    // ended, not at which end.
    ldPosition = IsamOK ? ldpMIDDLE : ldpLAST;
}

void TxBtrieve::xGetRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf)
{
    // Unlike in SearchRecord, an invalid address is not tolerated here. DataRef goes in by value
    // and stays as it was.
    DirectCall(KeyNum, KeyBuf, DataRef, DataBuf, kEnd);
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

int32_t TxBtrieve::KeyCall(uint16_t op, TKeyNumber KeyNum, TKeyBuff& KeyBuf, const TBtrErrorSet& tolerated)
{
    IsamOK = false;
    uint8_t scratch[4]{};
    // Length 0 tells the engine that no record data is wanted; scratch only supplies a valid
    // pointer.
    int32_t len = 0;
    return BtrieveCallDirect(op, scratch, len, KeyBuf, KeyNum, tolerated);
}

void TxBtrieve::FirstKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    KeyCall(opKeyGetFirst, KeyNum, KeyBuf, kEnd);
    if (IsamOK)
        ldPosition = ldpFIRST;
}

void TxBtrieve::LastKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    KeyCall(opKeyGetLast, KeyNum, KeyBuf, kEnd);
    if (IsamOK)
        ldPosition = ldpLAST;
}

// A get-next that lost its place (the key value under the cursor went away or the key
// path was dropped) re-finds the value still in KeyBuf and tries once more.
void TxBtrieve::NextKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    const uint16_t op = ldPosition == ldpNONE ? opKeyGetFirst : opKeyGetNext;
    for (int attempt = 1;; ++attempt) {
        const int32_t status = KeyCall(op, KeyNum, KeyBuf, kEndOrLostKey);
        if (status != kNullKeyPath && status != kLostPosition)
            break;
        if (attempt == 2)
            break;
        // The re-find puts the cursor back on the value, so that the repeated move goes one past
        // it. A tolerated failure here, or a second loss above, ends the loop with IsamOK false.
        if (KeyCall(opKeyGetEqual, KeyNum, KeyBuf, kEndOrLostKey) != 0)
            break;
    }
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

void TxBtrieve::PrevKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    // At the end of the index ldPosition stays as it was, where the record moves set ldpLAST.
    KeyCall(ldPosition == ldpNONE ? opKeyGetLast : opKeyGetPrevious, KeyNum, KeyBuf, kEnd);
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

void TxBtrieve::SearchKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    // There is no fallback to a smaller key as in SearchRecord: a value beyond the last key leaves
    // IsamOK false.
    KeyCall(opKeyGetGreaterOrEqual, KeyNum, KeyBuf, kEnd);
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

void TxBtrieve::FindKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf)
{
    KeyCall(opKeyGetEqual, KeyNum, KeyBuf, kNotFoundOrEnd);
    if (IsamOK)
        ldPosition = ldpMIDDLE;
}

#pragma once
// TxBtrieve: TBtrieve with a small cursor for lookups, lists and reports. It reads into the
// caller's buffers, hands back the physical position (DataRef, 0 = none) of every record
// it lands on, and reports "not found" through IsamOK. Keys are TKeyNumber (the catalogue's named
// keys); a key outside 1..KeyCount is refused before the engine is called.
#include "data/Vexa_Dat.h"
#include "data/lBtrieve.h"

enum ld_position_type { ldpNONE, ldpEMPTY, ldpFIRST, ldpMIDDLE, ldpLAST };

class TxBtrieve : public TBtrieve {
public:
    using TBtrieve::TBtrieve;

    bool IsamOK = false;                // the last cursor call found a record or key
    ld_position_type ldPosition = ldpNONE;
    db_type ldDb = dbNONE;              // set when bound to the catalogue

    // The primitive of every operation below: returns the engine's status as it came,
    // also when it was tolerated (then Status is 0 and IsamOK false).
    int32_t BtrieveCallDirect(uint16_t Operation, void* DataBuf, int32_t& DataLen, void* KeyBuf, TKeyNumber KeyNum,
                              const TBtrErrorSet& aErrorIgnore);
    using TBtrieve::BtrieveCallDirect;

    // Record operations: DataBuf holds RecSize bytes; KeyBuf receives the found key value.
    void FindRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void SearchRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void xNextRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    // xNextRecord for a walk that never comes back to a record by its address: no second
    // call for the position.
    void xNextRecord(TKeyNumber KeyNum, void* KeyBuf, void* DataBuf);
    void xPrevRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void xGetRecord(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);

    // Key-only operations: move along the index and return the key value alone.
    void FirstKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);
    void LastKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);
    void NextKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);
    void PrevKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);
    void SearchKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);
    void FindKey(TKeyNumber KeyNum, TKeyBuff& KeyBuf);

private:
    int32_t RecordCall(uint16_t op, TKeyNumber KeyNum, void* KeyBuf, void* DataBuf, const TBtrErrorSet& tolerated);
    int32_t DirectCall(TKeyNumber KeyNum, void* KeyBuf, int32_t DataRef, void* DataBuf,
                       const TBtrErrorSet& tolerated);
    void TakePosition(TKeyNumber KeyNum, void* KeyBuf, int32_t& DataRef);
    int32_t KeyCall(uint16_t op, TKeyNumber KeyNum, TKeyBuff& KeyBuf, const TBtrErrorSet& tolerated);
};

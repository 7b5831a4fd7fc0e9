#pragma once
// TxBtrieve: TBtrieve with a small cursor for lookups, lists and reports. It reads into the
// caller's buffers, hands back the physical position (DataRef, 0 = none) of every record
// it lands on, and reports "not found" through IsamOK. Key numbers here are 1-based (key 1
// is the engine's key 0); a key outside 1..KeyCount is refused before the engine is called.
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
    int32_t BtrieveCallDirect(uint16_t Operation, void* DataBuf, int32_t& DataLen, void* KeyBuf, uint8_t KeyNum,
                              const TBtrErrorSet& aErrorIgnore);
    using TBtrieve::BtrieveCallDirect;

    // Record operations: DataBuf holds RecSize bytes; KeyBuf receives the found key value.
    void FindRecord(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void SearchRecord(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void xNextRecord(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void xPrevRecord(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);
    void xGetRecord(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef, void* DataBuf);

    // Key-only operations: move along the index and return the key value alone.
    void FirstKey(uint8_t KeyNum, TKeyBuff& KeyBuf);
    void LastKey(uint8_t KeyNum, TKeyBuff& KeyBuf);
    void NextKey(uint8_t KeyNum, TKeyBuff& KeyBuf);
    void PrevKey(uint8_t KeyNum, TKeyBuff& KeyBuf);
    void SearchKey(uint8_t KeyNum, TKeyBuff& KeyBuf);
    void FindKey(uint8_t KeyNum, TKeyBuff& KeyBuf);

private:
    int32_t RecordCall(uint16_t op, uint8_t KeyNum, void* KeyBuf, void* DataBuf, const TBtrErrorSet& tolerated);
    int32_t DirectCall(uint8_t KeyNum, void* KeyBuf, int32_t DataRef, void* DataBuf,
                       const TBtrErrorSet& tolerated);
    void TakePosition(uint8_t KeyNum, void* KeyBuf, int32_t& DataRef);
    int32_t KeyCall(uint16_t op, uint8_t KeyNum, TKeyBuff& KeyBuf, const TBtrErrorSet& tolerated);
};

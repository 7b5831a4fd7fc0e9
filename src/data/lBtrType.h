#pragma once
// The record manager's buffers and structures as the wrappers pass them: position block,
// key buffer, client identifier, statistics answer (its segments are the catalogue's
// TKeyDescription), version entries and the set of tolerated statuses. All layouts are
// byte-exact (packed) because the engine reads and writes them as raw memory.
#include "data/Vexa_Dat.h"  // TKeyDescription, the key-segment specification
#include "platform/btrieve/btrieve.h"  // vxbtr::Status, the members of a status set

#include <bitset>
#include <cstdint>
#include <initializer_list>

using TPosBlock = uint8_t[128];  // the engine's position block, opaque to us
using TKeyBuff = uint8_t[255];   // a key buffer of the largest key

#pragma pack(push, 1)

struct [[gnu::packed]] TBtrClientID {
    uint8_t networkAndNode[12];  // all zero: the client is this process
    char applicationID[2];       // two ASCII letters, "VX" for this system
    uint16_t threadID;           // low 16 bits of the creating thread's identifier
};

// The answer of the statistics operation.
struct [[gnu::packed]] TBtrieveAlternateFileStat {
    uint16_t RecordLen;
    uint16_t PageSize;
    uint8_t NumOfIdx;  // number of keys
    uint8_t FileVer;
    int32_t NumOfRec;
    uint16_t FileFlag;  // bit 0: variable-length records
    uint8_t UnusedDupPointer;
    uint8_t Reserved;
    uint16_t UnusedPages;
    TKeyDescription Keys[119];  // segment specifications up to the end of the buffer
};

struct [[gnu::packed]] TVersionDescriptor {
    uint16_t Version;
    uint16_t Revision;
    char PeerType;
};

using TFullVersion = TVersionDescriptor[3];

#pragma pack(pop)

static_assert(sizeof(TBtrClientID) == 16);
static_assert(sizeof(TBtrieveAlternateFileStat) == 1920);
static_assert(sizeof(TVersionDescriptor) == 5);
static_assert(sizeof(TFullVersion) == 15);

// The statuses one operation tolerates as "not found". Only statuses 0..255 can be
// members, so a caller tests a status taken as unsigned against 255 first (Tolerates).
class TBtrErrorSet {
public:
    TBtrErrorSet() = default;
    TBtrErrorSet(std::initializer_list<uint8_t> statuses)
    {
        for (uint8_t s : statuses)
            bits_.set(s);
    }
    void Include(uint8_t status) { bits_.set(status); }
    void Exclude(uint8_t status) { bits_.reset(status); }
    bool Contains(uint8_t status) const { return bits_.test(status); }
    bool Empty() const { return bits_.none(); }
    // The wrappers' one test: a negative or large status is never tolerated.
    bool Tolerates(int32_t status) const
    {
        const auto u = static_cast<uint32_t>(status);
        return u <= 255 && bits_.test(u);
    }

private:
    std::bitset<256> bits_;
};

#pragma once
// Where a record lies in the key order of a file, estimated from records read at random
// physical positions: the browser's scroll bar shows it and a drag of the thumb goes to it,
// without counting the records before (a count would read half the file on average).
#include "data/Vexa_Dat.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class TxBtrieve;

class TLookupScale {
public:
    // Draws the sample on key keyNo; it uses the file's data buffer and leaves the file
    // positioned anywhere.
    void build(TxBtrieve& file, TKeyNumber keyNo);
    void clear() { sample_.clear(); built_ = false; }
    bool built() const { return built_; }

    // Share (0..1) of the file's records that come before the record in the file's data
    // buffer, whose position is `position`, in the order of the key.
    double shareBefore(TxBtrieve& file, TKeyNumber keyNo, int32_t position) const;

    struct Entry {
        QByteArray sort;   // the key's sort string
        QByteArray key;    // the key's bytes, to search with when the record is gone
        int32_t position;  // physical position of the record
    };
    // The sampled record nearest to the share `share` of the key order; null when the
    // sample is empty.
    const Entry* at(double share) const;

private:
    std::vector<Entry> sample_;
    bool built_ = false;
};

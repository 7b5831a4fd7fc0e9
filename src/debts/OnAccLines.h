#pragma once
// The lines of one accountable-person card in the card's order (date, then LineNo, then No),
// the journal links an edit touched, and the card's load and its save by difference: an
// unchanged line writes nothing, a changed one is updated by its No, a vanished one is
// deleted and a new one inserted and read back for its No. A line amount above 0 is money
// paid out to the person; the card's balance is the sum of the amounts rounded to cents.
// No widgets: the card form, the documents and the batch callers share it. UI thread only.
#include "data/Collect.h"
#include "data/OnAcc_Dat.h"

#include <cstdint>
#include <vector>

class TxBtrieve;

class oa_line_class_type {
public:
    oa_line_class_type() = default;
    explicit oa_line_class_type(const on_account_line_record_type& aLine) : Line(aLine) {}
    on_account_line_record_type Line{};
};

class ToaLineCollection : public TSortedCollection<oa_line_class_type> {
public:
    ToaLineCollection() : TSortedCollection(10, 10, vx::CollectionCap::Uncapped) {}
    int32_t Compare(const oa_line_class_type* const& aKey1, const oa_line_class_type* const& aKey2) const override;
};

// A journal header number; an item already present is not added again.
class oa_trans_class_type {
public:
    explicit oa_trans_class_type(int32_t aTransNo) : TransNo(aTransNo) {}
    int32_t TransNo;
};

class ToaTransCollection : public TSortedCollection<oa_trans_class_type> {
public:
    ToaTransCollection() : TSortedCollection(4, 4) {}
    int32_t Compare(const oa_trans_class_type* const& aKey1, const oa_trans_class_type* const& aKey2) const override;
    void Add(int32_t aTransNo);
    // The non-zero numbers, last first.
    std::vector<int32_t> Entries() const;
};

namespace vx {

// A line's amount rounded to whole cents, as the card's balance counts it.
int64_t onAccRounded(int64_t aAmount);
int64_t onAccBalance(const ToaLineCollection& aLines);

// The card's lines (OALN key 2 from LineNo 0 while the person code matches) into aList.
void loadOnAccLines(TxBtrieve& aOaln, const person_code_type& aPerson, ToaLineCollection& aList);

// Writes aNew over aStored inside the caller's transaction. Every line of aNew gets
// aPerson and LineNo := its index; new lines get the No the file gave them. Returns the
// No of aNew's line at index aLink, 0 when aLink is -1. A stored line that another user
// deleted since the card was read while the edit still shows it refuses the save with
// status 80 (nothing is written again); any failure raises EBtrieveException and leaves
// the rest to the caller's abort.
int32_t saveOnAccLines(TxBtrieve& aOaln, const ToaLineCollection& aStored, ToaLineCollection& aNew,
                       const person_code_type& aPerson, int32_t aLink);

}  // namespace vx

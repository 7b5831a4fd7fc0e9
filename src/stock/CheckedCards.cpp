/*
 * Keeps loaded cards together with the file stamp taken before they were read, and gives them up
 * once the stamp differs.
 */
#include "stock/CheckedCards.h"

#include "stock/CardLines.h"

namespace vx {

CheckedCards::CheckedCards() = default;
CheckedCards::~CheckedCards() = default;

CardLineCache& CheckedCards::begin(TBtrieve& aLineFile)
{
    stamp_ = storedStamp(aLineFile);
    cards_ = std::make_unique<CardLineCache>();
    return *cards_;
}

void CheckedCards::end(TBtrieve& aLineFile)
{
    if (!stamp_ || storedStamp(aLineFile) != stamp_)
        drop();
}

std::unique_ptr<CardLineCache> CheckedCards::take(TBtrieve& aLineFile)
{
    std::unique_ptr<CardLineCache> cards = std::move(cards_);
    // stamp_ must hold a value before it counts, as two empty optionals would compare equal. This
    // is settled before drop clears it.
    const bool held = cards && stamp_ && storedStamp(aLineFile) == stamp_;
    drop();
    return held ? std::move(cards) : std::make_unique<CardLineCache>();
}

void CheckedCards::drop()
{
    cards_.reset();
    stamp_.reset();
}

}  // namespace vx

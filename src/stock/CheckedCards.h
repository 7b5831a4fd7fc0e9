#pragma once
// The cards a document's line checks loaded, outside the save's transaction and before its
// questions, handed to the save only while the stock lines file shows that nothing wrote it
// since the checks began (no commit of any station, no write of this client): the save then
// issues from them instead of reading and rebuilding every card again. UI thread.
#include "data/ChangeStamp.h"

#include <memory>
#include <optional>

class TBtrieve;

namespace vx {

class CardLineCache;

class CheckedCards {
public:
    CheckedCards();
    ~CheckedCards();
    CheckedCards(const CheckedCards&) = delete;
    CheckedCards& operator=(const CheckedCards&) = delete;

    // A fresh cache for the checks, the file's stamp taken before they read a line.
    CardLineCache& begin(TBtrieve& aLineFile);
    // After the checks: what they loaded stays only when the stamp held over them, so that
    // every line they read is of the state the stamp names.
    void end(TBtrieve& aLineFile);
    // The cache for the save: the checks' while the file's stamp is still theirs, else a fresh
    // one. Nothing stays kept here.
    std::unique_ptr<CardLineCache> take(TBtrieve& aLineFile);
    void drop();

private:
    std::unique_ptr<CardLineCache> cards_;
    std::optional<StoredStamp> stamp_;
};

}  // namespace vx

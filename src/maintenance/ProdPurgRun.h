#pragma once
// The stock balance clean-up without a window: on every card in the three ranges the lines
// dated up to a date are replaced by one receipt per cost layer still on hand then, so that
// the card's stock by layer on that date stays while the single movements go; a line that
// already equals a layer stays. The card's on-hand figures and dates are then settled from
// all its lines and, when asked, a card left without lines is deleted. A card whose
// remainder is not all receipt layers (issues no receipt covers, kit lines) is left as it is
// and named. One transaction for the whole run; a stop is looked at before each card.
// UI thread only.
#include "data/Prod_Dat.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TxBtrieve;

namespace vx {

struct RunHooks;

struct ProdPurgeRequest {
    QString FromCtrlAcct, ToCtrlAcct;
    QString FromStore, ToStore;
    QString FromCode, ToCode;
    int32_t ToDate = 0;
    bool DeleteEmpty = false;
    // Walks and counts as the run would, writing nothing: the count before the question.
    bool CountOnly = false;
};

struct ProdPurgeCount {
    int Deleted = 0;   // lines
    int Updated = 0;   // cards rewritten
    int Inserted = 0;  // balance lines
    int CardsDeleted = 0;
    bool Stopped = false;
    QStringList Skipped;  // the keys of the cards left unchanged
};

// The tolerance of a card's value: 10^-6, a tenth less for each decimal of the purchase prices.
double prodPurgeTolerance();

ProdPurgeCount purgeProductCards(TxBtrieve& aCards, TxBtrieve& aLines, const ProdPurgeRequest& aRequest,
                                 const RunHooks& aHooks);

// "ATSARGŲ IŠVALYMAS SĖKMINGAI ATLIKTAS:" with the counts above zero.
QString prodPurgeResult(const ProdPurgeCount& aCount);

}  // namespace vx

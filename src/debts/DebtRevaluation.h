#pragma once
// The revaluation of foreign-currency debts at a date, without a window: every card whose
// home balance differs from its currency amounts at the rates of that date gets a
// revaluation line (its Discount[1] the difference, rounded to whole cents) and its header's
// Balance and LastDate follow in the same transaction; the differences are collected per
// control account for a journal proposal that balances against two collectors on "D". A
// currency without a rate dated on the day (1107), a failed write or a stop leaves nothing
// written. UI thread only (the loaded settings).
#include "data/DrCr_Dat.h"
#include "ledger/GlLink.h"
#include "shell/Run.h"

#include <cstdint>

class TxBtrieve;
class TDrCrLineCollection;

namespace vx {

class RateRecords;

inline const QString kRevaluationNotes = QStringLiteral("Valiutinių skolų perskaičiavimas");

// One card's difference at a date.
struct CardRevaluation {
    int64_t Difference = 0;        // home balance minus the currencies' home equivalent, whole cents
    currency_picture_string_type Currency{};  // the last currency summed, in code order
    float Factor = 0;              // the rate that currency's sum was multiplied by
};

// aLines: the card's lines, re-split on exact nets with the currency amounts filled.
// Raises 1107 for a currency without a rate dated on aDate (or none before it).
CardRevaluation revalueCard(TDrCrLineCollection& aLines, int32_t aDate, RateRecords& aRates);

struct RevaluationFiles {
    TxBtrieve& Dchd;
    TxBtrieve& Dcln;
    TxBtrieve& Acct;
    TxBtrieve& Rate;
};

struct RevaluationResult {
    int Revalued = 0;           // cards with a difference
    bool LinesWritten = false;
    GlProposal Proposal;        // no lines when nothing is to be booked
};

// aRecord: write the lines; aPropose: collect the proposal. The lines and the proposal are those
// of a walk in balance order (its numbers, its first missing rate). aHooks: a progress step per
// card in each of the run's two walks along the code key (the differences read, then the
// writes) and the stop request (RunStopped, nothing written).
RevaluationResult revalueDebts(int32_t aDate, bool aRecord, bool aPropose, RevaluationFiles aFiles,
                               const RunHooks& aHooks = {});

}  // namespace vx

#pragma once
// What the debt card and the accountable-person card share about the journal entries of
// their lines: whether an entry still exists, the question before an edit with touched
// links is cancelled, and the deletion of entries after the card's own transaction (a
// failure is named and the walk goes on). UI thread only.
#include <cstdint>
#include <vector>

class EVexadorException;
class QWidget;
class TxBtrieve;

namespace vx {

// Whether GLTH holds the entry aHeaderNo (0 never).
bool journalEntryExists(TxBtrieve* aGlth, int32_t aHeaderNo);

// "Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?": 1 "&Ne" (cancel),
// 2 "Grįžti" (go on editing), 3 "&Taip" (save).
int askKeepingJournalLinks(QWidget* aCard);

// A line's registration that failed before or in the journal-entry form: a standard
// transaction's account missing from the chart (1052) is told as information, any other
// failure as an error.
void showRegistrationFailure(const EVexadorException& aFailure);

// Through one journal-entry form of aMainWindow; each entry that cannot go is named.
void deleteJournalEntries(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos);

}  // namespace vx

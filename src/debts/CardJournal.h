#pragma once
// What the debt card, the accountable-person card and the product card share about the
// journal entries of their lines: whether an entry still exists, the cancel of an edit with
// touched links, and the deletion of entries after the card's own transaction (a failure is
// named and the walk goes on). UI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class EVexadorException;
class QWidget;
class TxBtrieve;

namespace vx {

// Whether GLTH holds the entry aHeaderNo (0 never).
bool journalEntryExists(TxBtrieve* aGlth, int32_t aHeaderNo);

// The answers to "Bus prarastas ryšys su operacijų registravimo žurnalu. Išsaugoti?", in the
// order of its buttons "&Ne", "Grįžti", "&Taip".
enum class LinkLossAnswer { Cancel = 1, KeepEditing = 2, Save = 3 };
LinkLossAnswer askKeepingJournalLinks(QWidget* aCard);

// The steps of a card's cancel while its lines may have made or dropped journal entries.
struct LinkedCardCancel {
    bool LinksTouched = false;                              // the edit made or dropped an entry
    std::function<void()> Save;                             // the card's save, for "&Taip"
    std::function<std::vector<int32_t>()> EntriesOfEdit;    // the entries the edit made
    std::function<bool()> CancelEdit;                       // the form's cancel: true once it stopped editing
};
// With touched links the question comes first: "&Taip" saves, "Grįžti" goes on editing. Then
// the edit's entries are taken and the edit is cancelled. The entries to delete once the card
// has tidied itself, nullopt while the card goes on editing or was saved.
std::optional<std::vector<int32_t>> cancelLinkedCardEdit(QWidget* aCard, const LinkedCardCancel& aSteps);

// A line's registration that failed before or in the journal-entry form: a standard
// transaction's account missing from the chart (1052) is told as information, any other
// failure as an error.
void showRegistrationFailure(const EVexadorException& aFailure);

// Through one journal-entry form of aMainWindow; each entry that cannot go is named.
void deleteJournalEntries(QWidget* aMainWindow, const std::vector<int32_t>& aHeaderNos);

}  // namespace vx

#pragma once
// What the pay sheet and the advance sheet dialogs show alike: the text of a sheet's link to
// its journal entry and the way there, the name of the accounting period of its month, the line commands on
// the Add, Edit and Delete buttons, and the columns of the person browser. UI thread only.
#include "ledger/GlLink.h"
#include "shell/RecordSearch.h"

#include <QString>
#include <cstdint>
#include <functional>

class TBtrieve;
class TLookupForm;

namespace vx {

// "UŽREGISTRUOTA " with the entry's journal, " #" and its number, and "/" with aTransNo when
// the two differ; empty when aTransNo names no entry of aHeaders (vexaGLTH).
QString sheetLinkText(TBtrieve& aHeaders, std::int32_t aTransNo);
// The name of the accounting period holding the date; empty outside the periods.
QString sheetPeriodName(std::int32_t aDate);
// Browsing: the base hints. Adding or editing: with a line selected the line commands, all
// on; without, the base hints and only Add, when the sheet has no lines.
void sheetLineButtons(TLookupForm& aForm, bool aSelected, bool aEmpty);
// A stored sheet's journal entry: the entry aLinked names opened for editing, else the
// proposal aPropose makes; the sheet waits. A link to an entry that is gone is cleared by
// aClearShown in the shown record only (the next save or read settles it); after a save the
// entry's number is stored as the sheet's TransNo (data item 2) when it differs.
void openSheetJournalEntry(TLookupForm& aSheet, std::int32_t aLinked, const std::function<GlProposal()>& aPropose,
                           const std::function<void()>& aClearShown);
// The person browser's columns: code, control account, department, name.
RecordSearchColumns sheetPersonColumns(int aWidth);

}  // namespace vx

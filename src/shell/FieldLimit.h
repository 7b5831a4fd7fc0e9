#pragma once
// What an edit of limited length tells the user when it turns characters away: a typed
// character past the limit is refused with a note naming the field, and a pasted text that
// would not fit is refused whole, with a message naming the field, instead of being cut.
// The field's name is the caption the user sees beside it. UI thread only.
#include <QClipboard>
#include <QString>

class QLineEdit;
class QWidget;

namespace vx {

// The caption a person reads as the edit's name: its label (a buddy, the label of its form
// row, the label left of it or just above it), else its hint; empty when it has none.
QString fieldCaption(const QWidget* aEdit);

// "„Pareigos“: laukas talpina iki 10 ženklų; kas netelpa, neįrašoma."
QString turnedAwayNote(const QLineEdit* aEdit);

// Whether the clipboard's text, pasted where the edit's cursor or selection is, leaves the
// edit within its limit; when not, says so naming the field and pastes nothing. True for
// an edit of any length.
bool pasteFits(QLineEdit* aEdit, QClipboard::Mode aMode);

}  // namespace vx

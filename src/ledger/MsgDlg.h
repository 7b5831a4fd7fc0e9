#pragma once
// Notes (vexaMSG): short standard texts under a code with a warning kind, kept by the
// notes window and picked by other dialogs, which put a note's text in front of their
// own. The warning kinds are the letters N, A, S, P, in that order of their names.
// UI thread only.
#include <QString>
#include <QStringList>

namespace vx {

// The built-in names of the warning kinds, in the order N, A, S, P.
const QStringList& warningNames();
// The name of a stored warning letter; empty for another letter.
QString warningName(char aLetter);
// The letter of a warning kind's index (0..3), and the index of a letter (-1 for another).
char warningLetter(int aIndex);
int warningIndex(char aLetter);

// A note put in front of a text, a line break between; the note alone when the text is
// empty.
QString noteBeforeText(const QString& aText, const QString& aNote);

}  // namespace vx

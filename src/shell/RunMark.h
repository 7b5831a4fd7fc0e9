#pragma once
// The pictures a tool dialog shows beside its run (the archive's drive, the mark of a run done
// or stopped): a label with a standard icon at the navigation buttons' size. UI thread only.
#include <QStyle>

class QLabel;
class QStatusBar;
class QString;
class QWidget;

namespace vx {

// The size of the marks that stand in a line of text (a list's or a choice's) rather than beside
// the buttons.
inline constexpr int kSmallRunMark = 16;

// A label named aName with aPixmap's picture of aSize pixels (the navigation buttons' size
// unless given), hidden until the run shows it unless aShown.
QLabel* runMark(QWidget* aParent, const char* aName, QStyle::StandardPixmap aPixmap, bool aShown = false,
                int aSize = -1);

// The line "lStatus" that says what a run did or why it was refused, word-wrapped, to stand
// under the dialog's inputs: a record dialog's own bar shows only a note or a progress bar.
QLabel* runLine(QWidget* aParent);
// aText on the line, and as the bar's message (empty: cleared), which keeps what the run last said.
void tellRunLine(QLabel& aLine, QStatusBar* aBar, const QString& aText);

}  // namespace vx

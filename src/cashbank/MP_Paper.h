#pragma once
// The printed cash order as a picture behind a money-document dialog's controls: a sheet
// with the ruled boxes of the paper form under the order's caption. Drawn by the program;
// no file is read. UI thread only.
#include <QPixmap>
#include <QString>

namespace vx {

// The sheet of aRows ruled rows (at least one) under aCaption.
QPixmap cashOrderPaper(const QString& aCaption, int aRows);

}  // namespace vx

#include "shell/Lookup.h"

#include "shell/LookupInternal.h"
#include "shell/MyDlgs.h"
#include "shell/PathText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

namespace {

constexpr int kStatusPanelWidth = 150;

// A note over a form's content takes at most this many lines; one above a laid-out form's
// fields, which end above it, at most kNoteLinesAboveFields.
constexpr int kNoteLinesOverContent = 4;
constexpr int kNoteLinesAboveFields = 6;

// aNote in lines of aRoom pixels (vx::wrapNote), at most aLines of them. A note that needs
// more lets the folder of its path give way in the middle (vx::fitPath), the file's name kept;
// what still does not fit is cut at the end of the last line.
QStringList noteLines(const QString& aNote, const QFontMetrics& aMetrics, int aRoom, int aLines)
{
    QStringList lines = vx::wrapNote(aNote, aMetrics, aRoom, aLines);
    if (lines.size() > aLines) {
        const QString rest = lines.mid(aLines - 1).join(u' ');
        lines = lines.mid(0, aLines - 1);
        lines << aMetrics.elidedText(rest, Qt::ElideRight, aRoom);
    }
    return lines;
}

}  // namespace

using vx::lookup::kStatusBarHeight;

void TLookupForm::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setEnabled(false);
    StatusBar1->hide();
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    statusTitle_ = new QLabel(StatusBar1);
    statusTitle_->setGeometry(0, 0, kStatusPanelWidth, kStatusBarHeight);
    fPB = new QProgressBar(StatusBar1);
    fPB->setTextVisible(false);
    fPB->setRange(0, 100);
    fPB->setGeometry(kStatusPanelWidth, 2, std::max(0, StatusBar1->width() - kStatusPanelWidth - 2), 17);
}

void TLookupForm::ProgressStart(const QString& aTitle, int aMax)
{
    // A run that starts the bar again for a later pass keeps the state from before its
    // first start: remembering the hidden panel would leave it hidden after the stop.
    if (!progressOn_) {
        oNavEnabled = NavPanel && NavPanel->isEnabled();
        oNavVisible = NavPanel && NavPanel->isVisibleTo(this);
        progressOn_ = true;
    }
    if (aMax <= 0)
        return;
    if (NavPanel) {
        NavPanel->setEnabled(false);
        NavPanel->hide();
    }
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    StatusBar1->setEnabled(true);
    StatusBar1->show();
    StatusBar1->raise();
    fPB->show();
    statusTitle_->setToolTip({});
    const int titleWidth = StatusBar1->fontMetrics().horizontalAdvance(aTitle + QLatin1Char(' '));
    statusTitle_->setGeometry(0, 0, titleWidth, kStatusBarHeight);
    statusTitle_->setText(aTitle);
    fPB->setGeometry(titleWidth, 2, std::max(0, StatusBar1->width() - titleWidth - 2), 17);
    fPB->setRange(0, aMax);
    fPB->setValue(0);
    if (!cursorSet_ && !testAttribute(Qt::WA_SetCursor)) {
        cursorSet_ = true;
        setCursor(Qt::BusyCursor);
    }
}

void TLookupForm::ShowNote(const QString& aText)
{
    note_ = aText;
    if (progressOn_)
        return;  // the run's stop brings it back
    if (aText.isEmpty()) {
        keepNoteRows(0);
        statusTitle_->clear();
        statusTitle_->setToolTip({});
        StatusBar1->setEnabled(false);
        StatusBar1->hide();
        return;
    }
    fPB->hide();
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    StatusBar1->setEnabled(true);
    StatusBar1->show();
    StatusBar1->raise();
    placeNote();
}

QString TLookupForm::Note() const { return note_; }

void TLookupForm::placeNote()
{
    // Left of the buttons when the panel lies on the bar (the bar then ends before the panel,
    // so the two never overlap); where the form placed its fields above the panel, the rows
    // beside it are free and a long note takes as many of them as it needs (a few more over a
    // content without fields, NoteOverContent). The whole text in the hint. A progress bar
    // takes the whole width again.
    int right = width();
    const bool besidePanel =
        NavPanel && NavPanel->isVisibleTo(this) && NavPanel->geometry().bottom() >= height() - kStatusBarHeight;
    int rows = kStatusBarHeight;
    if (besidePanel) {
        right = std::max(0, NavPanel->x() - 4);
        if (gb && !laidOut(NavPanel) && !laidOut(gb))
            rows = std::max(rows, height() - std::max(NavPanel->y(), gb->geometry().bottom() + 1));
    }
    const int room = std::max(0, right - 2);
    const QFontMetrics metrics = statusTitle_->fontMetrics();
    int freeLines = std::max(1, rows / metrics.lineSpacing());
    if (NoteOverContent)
        freeLines = std::max(freeLines, kNoteLinesOverContent);
    // A laid-out form gives a long note the rows it needs by ending its fields above it.
    if (besidePanel && layout() && !NoteOverContent && gb && laidOut(gb)) {
        const int needed = std::min(int(vx::wrapNote(note_, metrics, room).size()), kNoteLinesAboveFields);
        keepNoteRows(needed > 1 ? needed * metrics.lineSpacing() + 2 : 0);
        freeLines = std::max(1, (height() - gb->geometry().bottom() - 1) / metrics.lineSpacing());
    }
    const QStringList lines = noteLines(note_, metrics, room, freeLines);
    const int top = height() - std::max(kStatusBarHeight, int(lines.size()) * metrics.lineSpacing());
    StatusBar1->setGeometry(0, top, right, height() - top);
    statusTitle_->setGeometry(2, 0, room, height() - top);
    statusTitle_->setText(lines.join(u'\n'));
    statusTitle_->setToolTip(note_);
}

void TLookupForm::keepNoteRows(int aHeight)
{
    if (!layout())
        return;
    QMargins m = layout()->contentsMargins();
    if (noteBaseBottom_ < 0)
        noteBaseBottom_ = m.bottom();
    const int bottom = std::max(noteBaseBottom_, aHeight);
    if (bottom == m.bottom())
        return;
    m.setBottom(bottom);
    layout()->setContentsMargins(m);
    layout()->activate();
}

void TLookupForm::ProgressStartAnimated(const QString& aTitle)
{
    ProgressStart(aTitle, 999);
    ani = std::make_unique<TAnimationThread>(fPB, fPB->rect(), QApplication::palette().color(QPalette::Button),
                                             QColor(0xCF, 0xEF, 0xFF), 25);
    QCoreApplication::processEvents();
}

void TLookupForm::ProgressStep(int aStep)
{
    fPB->setValue(std::min(fPB->maximum(), fPB->value() + aStep));
    fPB->repaint();
    QCoreApplication::processEvents();
}

void TLookupForm::ProgressStop()
{
    if (ani) {
        ani->Terminate();
        ani.reset();
    }
    QCoreApplication::processEvents();
    if (cursorSet_) {
        unsetCursor();
        cursorSet_ = false;
    }
    fPB->setRange(0, 0);
    fPB->reset();
    statusTitle_->clear();
    StatusBar1->setEnabled(false);
    StatusBar1->hide();
    if (NavPanel && progressOn_) {
        NavPanel->setVisible(oNavVisible);
        NavPanel->setEnabled(oNavEnabled);
    }
    progressOn_ = false;
    if (!note_.isEmpty())
        ShowNote(note_);
    QCoreApplication::processEvents();
}

// The browser's window over the key: moving it along the key, filling it to the screen, the
// scroll bar's estimate and its drags, the edges and a seek by text.
#include "shell/LookupListView.h"

#include "data/Data_Utl.h"
#include "data/TxBtrieve.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

// Counts whole rows only: a 205-pixel viewport with 20-pixel rows gives 10. The inner max keeps
// the divisor above zero, and the outer one makes a page at least one row.
int TLookupListView::pageRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int TLookupListView::capacity() const
{
    // Before it is shown the list has no height of its own: it keeps what it collected.
    return isVisible() ? pageRows() : std::max(static_cast<int>(fNStartLines), static_cast<int>(fRecList.size()));
}

// Returns how far the rows already in the window shifted, with the sign of the move, so callers
// subtract it from the selected row. It changes fRecList and topOrdinal_ but repaints nothing:
// showWindow has to follow.
int TLookupListView::scrollRecords(int rows)
{
    if (!fBtr || fRecList.empty() || rows == 0)
        return 0;
    const bool forward = rows > 0;
    const int wanted = std::abs(rows);
    const size_t cap = static_cast<size_t>(capacity());
    int32_t ref = forward ? fRecList.back().RecPos : fRecList.front().RecPos;
    if (!standOn(ref))
        return 0;
    int read = 0;
    int moved = 0;
    while (read < wanted) {
        if (forward)
            fBtr->xNextRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        else
            fBtr->xPrevRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        if (!skipRefused(ref, forward))
            break;
        ++read;
        if (forward) {
            fRecList.push_back(entry(ref));
            // A window that is not yet full grows before it shifts. With room for 10 and 8 records
            // held, five reads forward fill two places and then drop three from the front, so
            // moved is 3.
            if (fRecList.size() > cap) {
                fRecList.erase(fRecList.begin());
                ++moved;
            }
        } else {
            fRecList.insert(fRecList.begin(), entry(ref));
            if (fRecList.size() > cap)
                fRecList.pop_back();
            // A record put in front pushes the others down whether or not one falls off the
            // bottom, so each one counts.
            ++moved;
        }
    }
    cachedRow_ = -1;
    // A walk cut short has met an end of the key, so the estimate is replaced by the end's own
    // ordinal: with 100 records and 10 in the window, 90 going forward, 0 going back.
    if (read < wanted)
        topOrdinal_ = forward ? std::max(0, recordCount_ - static_cast<int>(fRecList.size())) : 0;
    else
        topOrdinal_ += forward ? moved : -moved;
    return forward ? moved : -moved;
}

// Rebuilds the window around ref and returns the row where ref ended up. Records after it are read
// first; only if they run out are earlier ones put in front. With room for 10 and four records
// from ref on, six go in front and the result is 6, with atEnd true.
int TLookupListView::fillFrom(int32_t ref, bool& atEnd)
{
    fRecList.assign(1, entry(ref));
    const size_t cap = static_cast<size_t>(capacity());
    int32_t at = ref;
    atEnd = false;
    while (fRecList.size() < cap) {
        fBtr->xNextRecord(fKeyNo, tmpKey, at, fBtr->Data());
        if (!skipRefused(at, true)) {
            atEnd = true;
            break;
        }
        fRecList.push_back(entry(at));
    }
    const int row = fillBackward(cap);
    cachedRow_ = -1;
    return row;
}

// Prepends earlier records until the window holds upTo or the key begins. The count returned is
// also the new row of the record that was first.
int TLookupListView::fillBackward(size_t upTo)
{
    if (fRecList.empty() || fRecList.size() >= upTo)
        return 0;
    int32_t at = fRecList.front().RecPos;
    standOn(at);
    int added = 0;
    while (fBtr->IsamOK && fRecList.size() < upTo) {
        fBtr->xPrevRecord(fKeyNo, tmpKey, at, fBtr->Data());
        if (!skipRefused(at, false))
            break;
        fRecList.insert(fRecList.begin(), entry(at));
        ++added;
    }
    return added;
}

// Adapts the window to a changed page height. True means that the key ended before the page was
// filled by reading forward, not that anything was redrawn.
bool TLookupListView::fitWindow()
{
    if (!fBtr || fRecList.empty() || !isVisible() || starting_ || reading_ > 0)
        return false;
    const size_t cap = static_cast<size_t>(pageRows());
    int row = selectedRow();
    bool atEnd = false;
    // With 20 records, room for 10 and row 14 selected, five go from the front and the selection
    // lands on row 9, the last visible one. As row is below the old size, at least cap records
    // remain and resize only shrinks.
    if (fRecList.size() > cap) {
        // The selected record stays on screen.
        const int dropFront = std::max(0, row - static_cast<int>(cap) + 1);
        fRecList.erase(fRecList.begin(), fRecList.begin() + dropFront);
        fRecList.resize(cap);
        row -= dropFront;
        topOrdinal_ += dropFront;
    } else if (fRecList.size() < cap) {
        const int before = static_cast<int>(fRecList.size());
        scrollRecords(static_cast<int>(cap) - before);
        atEnd = fRecList.size() < cap;
        // The key ended below the window, so the gap is filled from above. If 7 of 10 places are
        // filled, three records are asked for in front; moved is then -3, and subtracting it takes
        // row 2 to row 5.
        if (atEnd) {
            const int moved = scrollRecords(static_cast<int>(fRecList.size()) - static_cast<int>(cap));
            if (row >= 0)
                row -= moved;
        }
        if (fRecList.size() == static_cast<size_t>(before))
            return atEnd;
    } else {
        return false;
    }
    showWindow(row);
    return atEnd;
}

// Last step of a window change: fRecList and topOrdinal_ must already be final, and row is an
// index into the new list. A row outside it, such as -1, selects nothing.
void TLookupListView::showWindow(int row)
{
    cachedRow_ = -1;
    model_->reset();
    if (row >= 0 && row < static_cast<int>(fRecList.size())) {
        selectRow(row);
        setCurrentIndex(model_->index(row, 0));
    }
    syncScrollBar();
    viewport()->update();
}

void TLookupListView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    // Without the blocker, setRange and setValue could signal a scroll that the user never made.
    const QSignalBlocker block(bar);
    const int rows = pageRows();
    const int last = fBtr ? std::max(0, recordCount_ - rows) : 0;
    topOrdinal_ = std::clamp(topOrdinal_, 0, last);
    bar->setRange(0, last);
    bar->setPageStep(rows);
    bar->setSingleStep(1);
    // A thumb held by the user is left where it is.
    if (!bar->isSliderDown())
        bar->setValue(topOrdinal_);
}

// Sets topOrdinal_ for a window that was filled by position and not by counting. Both ends get
// exact values; between them the sampled scale gives a share of the key.
void TLookupListView::placeByEstimate(bool atEnd)
{
    if (fRecList.empty())
        return;
    if (atEnd) {
        topOrdinal_ = std::max(0, recordCount_ - static_cast<int>(fRecList.size()));
        return;
    }
    int32_t ref = fRecList.front().RecPos;
    if (!standOn(ref))
        return;
    fBtr->xPrevRecord(fKeyNo, tmpKey, ref, fBtr->Data());
    if (!skipRefused(ref, false)) {
        topOrdinal_ = 0;
        return;
    }
    if (!scale_.built())
        scale_.build(*fBtr, fKeyNo);
    // The probe for an earlier record has moved the file, so the first record is stood on again
    // before its share is taken.
    ref = fRecList.front().RecPos;
    const double share = standOn(ref) ? scale_.shareBefore(*fBtr, fKeyNo, ref) : 0;
    // Neither end: the thumb stays off both.
    const int last = std::max(1, recordCount_ - static_cast<int>(fRecList.size()) - 1);
    // For 1000 records, 10 in the window and a share of 0.25 this gives 250, within 1 to 989.
    topOrdinal_ = std::clamp(static_cast<int>(std::lround(share * recordCount_)), 1, last);
}

void TLookupListView::toEdge(bool last)
{
    if (!fBtr)
        return;
    fBtr->ldPosition = ldpNONE;  // the next read is the first on the key, the previous the last
    int32_t ref = 0;
    if (last)
        fBtr->xPrevRecord(fKeyNo, tmpKey, ref, fBtr->Data());
    else
        fBtr->xNextRecord(fKeyNo, tmpKey, ref, fBtr->Data());
    // When no record is accepted from this edge, the old window stays as it was.
    if (!skipRefused(ref, !last))
        return;
    bool atEnd = false;
    // From the last record the forward read ends at once, so fillBackward supplies the rest of the
    // page and row is the bottom one.
    const int row = fillFrom(ref, atEnd);
    if (last)
        placeByEstimate(true);
    else
        topOrdinal_ = 0;
    showWindow(row);
}

// Takes a share of the key from 0 to 1; the ends go to toEdge, which needs no estimate.
void TLookupListView::jumpTo(double share)
{
    if (!fBtr)
        return;
    if (share <= 0) {
        toEdge(false);
        return;
    }
    if (share >= 1) {
        toEdge(true);
        return;
    }
    if (!scale_.built())
        scale_.build(*fBtr, fKeyNo);
    const TLookupScale::Entry* sampled = scale_.at(share);
    if (!sampled) {
        toEdge(false);
        return;
    }
    std::memset(tmpKey, 0, sizeof tmpKey);
    std::memcpy(tmpKey, sampled->key.constData(), std::min(sizeof tmpKey, static_cast<size_t>(sampled->key.size())));
    int32_t ref = sampled->position;
    standOn(ref);
    // Nothing acceptable from the sampled record onward means that the jump ends at the last page.
    if (!skipRefused(ref, true)) {
        toEdge(true);
        return;
    }
    bool atEnd = false;
    const int row = fillFrom(ref, atEnd);
    topOrdinal_ = static_cast<int>(std::lround(share * recordCount_)) - row;
    // A fill that reached the end of the key has an exact ordinal, which replaces the rounded
    // share.
    if (atEnd)
        placeByEstimate(true);
    showWindow(row);
}

bool TLookupListView::seekText(const QString& text)
{
    const auto seek = [this](const QString& wanted) {
        std::memset(tmpKey, 0, sizeof tmpKey);
        const QByteArray key = KeyBytesFromText(fBtr->ldDb, fKeyNo, wanted);
        std::memcpy(tmpKey, key.constData(), static_cast<size_t>(key.size()));
        int32_t ref = 0;
        fBtr->SearchRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        // A failed seek leaves here before fillFrom, so the window that was showing is kept.
        if (!skipRefused(ref, true))
            return false;
        bool atEnd = false;
        const int row = fillFrom(ref, atEnd);
        placeByEstimate(atEnd || row > 0);
        showWindow(row);
        return true;
    };
    if (!fBtr || text.isEmpty() || !seek(text))
        return false;
    // Codes are kept in capitals: a code typed in small letters is found as well.
    const QString upper = text.toUpper();
    if (upper != text) {
        TLookupItem item;
        // The second seek runs only if the selected caption does not begin with the typed text in
        // either case. Its result is ignored, since the first seek has already filled the window.
        if (rowItem(selectedRow(), item) && !item.Caption.startsWith(text, Qt::CaseInsensitive))
            seek(upper);
    }
    return true;
}

void TLookupListView::scrollBarAction(int action)
{
    if (!fBtr || fRecList.empty())
        return;
    QScrollBar* bar = verticalScrollBar();
    int moved = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: moved = scrollRecords(1); break;
    case QAbstractSlider::SliderSingleStepSub: moved = scrollRecords(-1); break;
    case QAbstractSlider::SliderPageStepAdd: moved = scrollRecords(pageRows()); break;
    case QAbstractSlider::SliderPageStepSub: moved = scrollRecords(-pageRows()); break;
    case QAbstractSlider::SliderToMinimum: toEdge(false); bar->setSliderPosition(topOrdinal_); return;
    case QAbstractSlider::SliderToMaximum: toEdge(true); bar->setSliderPosition(topOrdinal_); return;
    case QAbstractSlider::SliderMove:
        if (bar->isSliderDown()) {
            // The thumb goes where the user drags it; the window follows by the estimate.
            const int position = bar->sliderPosition();
            jumpTo(bar->maximum() > 0 ? static_cast<double>(position) / bar->maximum() : 0);
            // jumpTo has set its own estimate; the thumb's position overrides it, so that bar and
            // window agree while dragging.
            topOrdinal_ = position;
            return;
        }
        // With the thumb not held, the difference is scrolled record by record: slider at 53 and
        // top at 50 moves three.
        moved = scrollRecords(bar->sliderPosition() - topOrdinal_);
        break;
    default: return;
    }
    const int row = selectedRow();
    // The selection follows its record: row 4 after a move of 3 becomes row 1. A record that left
    // the window hands the selection to the nearest edge row.
    showWindow(row < 0 ? -1 : std::clamp(row - moved, 0, static_cast<int>(fRecList.size()) - 1));
    // Qt takes the bar's value from the slider position after this action, so the position must
    // match where the window really stopped.
    bar->setSliderPosition(topOrdinal_);
}

void TLookupListView::PgUpClick()
{
    const int row = selectedRow();
    const int moved = scrollRecords(-pageRows());
    // At the top of the key nothing moves, and neither window nor selection is touched.
    if (moved != 0)
        showWindow(row < 0 ? -1 : std::clamp(row - moved, 0, static_cast<int>(fRecList.size()) - 1));
}

// The browser's events: the engine's change message, the keys, the mouse and the wheel, and the
// user's marks.
#include "shell/LookupListView.h"

#include "data/TxBtrieve.h"
#include "shell/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

void TLookupListView::toggleMark(int row)
{
    if (row >= 0 && row < static_cast<int>(fRecList.size())) {
        lookup_record_type& e = fRecList[static_cast<size_t>(row)];
        e.Selected = !e.Selected;
        if (e.Selected)
            marks_.insert(e.RecPos);
        else
            marks_.erase(e.RecPos);
        viewport()->update();
    }
}

bool TLookupListView::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(WM_DBCHANGED)) {
        const auto* message = static_cast<TWindowMessage*>(e);
        if (fBtr && static_cast<uint8_t>(message->WParam & 0xFF) == fBtr->ldDb) {
            // Records may have come or gone: the count and the estimate are taken anew.
            recordCount_ = fBtr->RecordCount();
            scale_.clear();
            walked_.clear();
            cachedRow_ = -1;
            fitWindow();
            syncScrollBar();
            viewport()->update();
        }
        return true;
    }
    return QTableView::event(e);
}

void TLookupListView::updateGeometries()
{
    QTableView::updateGeometries();
    syncScrollBar();
}

void TLookupListView::scrollContentsBy(int dx, int dy)
{
    // The window is the screen: vertical moves read records instead (scrollRecords).
    Q_UNUSED(dy);
    QTableView::scrollContentsBy(dx, 0);
}

void TLookupListView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    fitWindow();
}

void TLookupListView::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    fitWindow();
}

void TLookupListView::keyboardSearch(const QString& search)
{
    // Letters typed in a row are a key to go to, as a start text is.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    if (!fBtr || search.isEmpty())
        return;
    const qint64 now = clock.elapsed();
    if (now - typedAt_ > QApplication::keyboardInputInterval())
        typed_.clear();
    typedAt_ = now;
    typed_ += search;
    seekText(typed_);
}

void TLookupListView::keyPressEvent(QKeyEvent* e)
{
    if (!fBtr || fRecList.empty()) {
        QTableView::keyPressEvent(e);
        return;
    }
    const int row = currentIndex().row();
    const int last = static_cast<int>(fRecList.size()) - 1;
    const int page = pageRows();
    const auto select = [this](int target) {
        showWindow(std::clamp(target, 0, static_cast<int>(fRecList.size()) - 1));
    };
    switch (e->key()) {
    case Qt::Key_Up:
        // Only above the first row is there nothing to move to: an earlier record is read in front.
        if (row != 0)
            break;
        if (const int moved = scrollRecords(-1))
            select(row - 1 - moved);
        e->accept();
        return;
    case Qt::Key_Down:
        if (row != last)
            break;
        if (const int moved = scrollRecords(1); moved != 0 || static_cast<int>(fRecList.size()) - 1 > last)
            select(row + 1 - moved);
        e->accept();
        return;
    case Qt::Key_PageDown: {
        // A page further on the same row of the screen; at the end, down to the last record.
        const int moved = scrollRecords(page);
        select(std::max(row, 0) + page - moved);
        e->accept();
        return;
    }
    case Qt::Key_PageUp: {
        const int moved = -scrollRecords(-page);
        select(std::max(row, 0) - (page - moved));
        e->accept();
        return;
    }
    case Qt::Key_Home:
        toEdge(false);
        e->accept();
        return;
    case Qt::Key_End:
        toEdge(true);
        e->accept();
        return;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

void TLookupListView::keyReleaseEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Insert: {
        const int row = selectedRow();
        toggleMark(row);
        if (row < 0)
            break;
        if (row + 1 < static_cast<int>(fRecList.size())) {
            selectRow(row + 1);
            setCurrentIndex(model_->index(row + 1, 0));
        } else if (const int moved = scrollRecords(1); moved != 0 || row + 1 < static_cast<int>(fRecList.size())) {
            showWindow(row + 1 - moved);
        }
        break;
    }
    case Qt::Key_Down:
    case Qt::Key_Up:
        Sel();
        break;
    default:
        QTableView::keyReleaseEvent(e);
    }
}

void TLookupListView::mousePressEvent(QMouseEvent* e)
{
    ButtonedEdit1->hide();
    ButtonedEdit1->setEnabled(false);
    selFlag = e->modifiers() & Qt::ControlModifier;
    QTableView::mousePressEvent(e);
    if (e->button() == Qt::RightButton) {
        const int col = columnAt(e->position().toPoint().x());
        if (col >= 0 && col < keyCols)
            EditKeyColumn(col);
    }
}

void TLookupListView::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (selFlag) {
        // The row clicked stays the selected one, also when Ctrl would have unselected it.
        const int row = indexAt(e->position().toPoint()).row();
        if (row >= 0) {
            selectRow(row);
            toggleMark(row);
        }
    }
    selFlag = false;
    Sel();
}

void TLookupListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (OnDblClick && selectedRow() >= 0)
        OnDblClick(this);
}

void TLookupListView::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (!fBtr || fRecList.empty() || delta == 0) {
        QTableView::wheelEvent(e);
        return;
    }
    // Three records a notch, as the wheel scrolls lines elsewhere.
    const int rows = -delta * QApplication::wheelScrollLines() / 120;
    const int row = selectedRow();
    const int moved = scrollRecords(rows != 0 ? rows : (delta > 0 ? -1 : 1));
    if (moved != 0)
        showWindow(row < 0 ? -1 : std::clamp(row - moved, 0, static_cast<int>(fRecList.size()) - 1));
    e->accept();
}

void TLookupListView::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (reading_ == 0)
        walked_.clear();
}

void TLookupListView::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    // A click into another field of the dialog leaves the list, as "Grįžti" does, and what was
    // clicked keeps the keyboard: typing there must not wait for an Esc.
    QWidget* clicked = QApplication::focusWidget();
    if (fBtr && isVisible() && OnCancel && e->reason() == Qt::MouseFocusReason && clicked && clicked != this &&
        !isAncestorOf(clicked) && clicked->window() == window()) {
        QTimer::singleShot(0, this, [this, clicked = QPointer<QWidget>(clicked)] {
            if (!fBtr || !isVisible() || !OnCancel)
                return;
            OnCancel(this);
            if (clicked && clicked->isVisible() && clicked->isEnabled())
                clicked->setFocus(Qt::MouseFocusReason);
        });
        return;
    }
    // While browsing the list keeps the focus, except for its own in-place edit.
    if (fBtr && isVisible() && e->reason() != Qt::PopupFocusReason && !ButtonedEdit1->isVisible())
        QTimer::singleShot(0, this, [this] {
            if (fBtr && isVisible() && !ButtonedEdit1->isVisible() && window()->isActiveWindow())
                setFocus();
        });
}

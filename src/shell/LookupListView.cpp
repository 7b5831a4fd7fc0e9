/*
 * Starts and ends a browse over a file the caller keeps open, and hands its rows to the table. A
 * start turns the text into key bytes, stands the file on them, then reads on along the key,
 * keeping the records the filter accepts. The model asks for cells; the view reads the row's
 * record into the file's single data buffer and lets the owner's handler turn it into texts. Since
 * walks and paints share that buffer, painting is held off while a walk lets messages through. A
 * non-null fBtr is what marks a browse as running, so ending one clears it before the focus moves.
 */
#include "shell/LookupListView.h"

#include "data/Data_Utl.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/MP_Dat.h"
#include "data/Prch_Dat.h"
#include "data/TxBtrieve.h"
#include "shell/ButtonImages.h"
#include "shell/Messages.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <cstddef>
#include <cstring>

namespace {

// One source shared by all views. It is empty until setLatestDocumentSetting installs it, so a
// caller tests it before calling it.
std::function<bool()>& latestDocumentSetting()
{
    static std::function<bool()> source;
    return source;
}

// Index in DbIndDescr of the first segment of key keyNo, -1 when none.
int firstSegmentOfKey(db_type db, TKeyNumber keyNo) { return KeySegmentIndex(db, keyNo) - 1; }

// A segment with kfSEG is followed by another of the same key, so flags set, set, clear count as
// 3. A key that is not found has 0.
int segmentsOfKey(db_type db, TKeyNumber keyNo)
{
    const int first = firstSegmentOfKey(db, keyNo);
    if (first < 0)
        return 0;
    const IsamDatIndDescrAr segs = DbIndDescr(db);
    int count = 1;
    for (size_t i = static_cast<size_t>(first); i < segs.size() && (segs[i].Specs.KeyFlags & kfSEG); ++i)
        ++count;
    return count;
}

// Where the customer code and the date of a document lie, for the browses that can start
// at a customer's latest document.
struct CustomerDocumentKey {
    size_t customerOffset;
    size_t dateOffset;
};

// Answers false and leaves `where` untouched for any other file or key.
bool customerDocumentKey(db_type db, TKeyNumber keyNo, CustomerDocumentKey& where)
{
    if (db == dbMPTH && keyNo == keys::MPTH::PayeeCodeOrderType)
        where = {offsetof(mp_trans_header_record_type, Payee), offsetof(mp_trans_header_record_type, Date)};
    else if (db == dbINVC && keyNo == keys::INVC::PayeeCodeStatus)
        where = {offsetof(invoice_header_record_type, Payee), offsetof(invoice_header_record_type, Date)};
    else if (db == dbPCHD && keyNo == keys::PCHD::FromCodeStatus)
        where = {offsetof(purchase_header_record_type, From), offsetof(purchase_header_record_type, Date)};
    else
        return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Model

TLookupListModel::TLookupListModel(TLookupListView* view) : QAbstractTableModel(view), view_(view) {}

int TLookupListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has none. Without a file the list is empty
    // whatever fRecList holds.
    return parent.isValid() || !view_->fBtr ? 0 : static_cast<int>(view_->fRecList.size());
}

int TLookupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(view_->captions_.size());
}

QVariant TLookupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return view_->captions_.value(section);
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && !view_->hints_.value(section).isEmpty())
        return view_->hints_.value(section);
    return {};
}

QVariant TLookupListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= static_cast<int>(view_->fRecList.size()))
        return {};
    // The mark's colour needs no read of the file, so it is answered before the row cache.
    if (role == Qt::BackgroundRole) {
        if (view_->fRecList[static_cast<size_t>(row)].Selected)
            return QColor(0xFF, 0xFF, 0xD0);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The view asks cell by cell, so one read serves the whole row. cachedRow_ is set before
    // rowItem runs because rowItem puts it back to -1 when it drops the row; set afterwards, it
    // would hide the record that moves up into this place.
    if (view_->cachedRow_ != row) {
        view_->cachedRow_ = row;
        view_->cachedItem_ = {};
        view_->cachedOk_ = view_->rowItem(row, view_->cachedItem_);
    }
    // A failed read is cached too: the row stays blank until cachedRow_ is reset or another row is
    // asked for.
    if (!view_->cachedOk_)
        return {};
    // Column 0 is the caption, so column 3 shows SubItems[2]; a missing sub-item gives an empty
    // text.
    return index.column() == 0 ? view_->cachedItem_.Caption : view_->cachedItem_.SubItems.value(index.column() - 1);
}

// ---------------------------------------------------------------------------------
// View

TLookupListView::TLookupListView(QWidget* parent) : QTableView(parent)
{
    model_ = new TLookupListModel(this);
    setModel(model_);
    // The rows are the window itself, so the view never scrolls them; its vertical scroll
    // bar moves the window instead and shows where it lies in the file.
    setAutoScroll(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar's actions move the window of records, not the viewport; letting go of the thumb sets
    // the bar again to where the window lies.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) { scrollBarAction(action); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] { syncScrollBar(); });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    // Rows of one fixed height: a screenful is the viewport's height over it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setSectionsClickable(false);
    setWordWrap(false);
    hide();
    setEnabled(false);

    ButtonedEdit1 = new QLineEdit(viewport());
    ButtonedEdit1->hide();
    ButtonedEdit1->setEnabled(false);
    QAction* restart = ButtonedEdit1->addAction(vx::standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
    const auto restartFromEdit = [this] { RestartFromKeyColumn(Col, ButtonedEdit1->text()); };
    connect(restart, &QAction::triggered, this, restartFromEdit);
    connect(ButtonedEdit1, &QLineEdit::returnPressed, this, restartFromEdit);
    // setText puts the cursor at the end, so its place is kept and restored. It emits no
    // textEdited, so this handler does not call itself.
    connect(ButtonedEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = ButtonedEdit1->cursorPosition();
        ButtonedEdit1->setText(text.toUpper());
        ButtonedEdit1->setCursorPosition(cursor);
    });
    // This signal also comes with Return, while the edit still has the focus; only losing the
    // focus closes the edit here.
    connect(ButtonedEdit1, &QLineEdit::editingFinished, this, [this] {
        if (!ButtonedEdit1->hasFocus()) {
            ButtonedEdit1->hide();
            ButtonedEdit1->setEnabled(false);
        }
    });
}

TLookupListView::~TLookupListView()
{
    // Positions only; the file belongs to the dialog.
    fBtr = nullptr;
}

void TLookupListView::setColumns(const QStringList& captions, const QList<int>& widths)
{
    model_->reset();
    captions_ = captions;
    // The old hints belong to the old headings, so setColumnHints has to come after setColumns.
    hints_.clear();
    model_->reset();
    // Widths go in after the reset, when the header has the new sections. A list shorter than the
    // captions leaves the remaining columns as they are.
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void TLookupListView::setColumnHints(const QStringList& hints)
{
    hints_ = hints;
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max<int>(0, static_cast<int>(captions_.size()) - 1));
}

void TLookupListView::setLatestDocumentSetting(std::function<bool()> source)
{
    latestDocumentSetting() = std::move(source);
}

// Cuts the text by the segments' KeyLength, counted in characters. With segments of 10 and 4, a
// text of 12 characters gives parts of 10 and 2. It stops at the key's last segment or once the
// text is used up, so a short text gives a short key; an unknown key gives no bytes.
QByteArray TLookupListView::KeyBytesFromText(db_type db, TKeyNumber keyNo, const QString& text)
{
    QByteArray out;
    int i = firstSegmentOfKey(db, keyNo);
    if (i < 0)
        return out;
    const IsamDatIndDescrAr segs = DbIndDescr(db);
    qsizetype pos = 0;
    for (; i < static_cast<int>(segs.size()); ++i) {
        const TKeyDescription& spec = segs[static_cast<size_t>(i)].Specs;
        const QString part = text.mid(pos, spec.KeyLength);
        pos += spec.KeyLength;
        if (spec.KeyFlags & kfEXTTYPE) {
            switch (spec.ExtendedKey) {
            case ktSTRING: case ktLSTRING: case ktZSTRING:
                out += String2Kbl(part);
                break;
            case ktINTEGER: case ktDATE: case ktUNSIGNED: case ktAUTOINC:
                out += String2Ansi(part);
                break;
            // Other types add no bytes, though their share of the text is still passed over.
            default:
                break;
            }
        } else {
            out += (spec.KeyFlags & kfBIN) ? String2Ansi(part) : String2Kbl(part);
        }
        if (!(spec.KeyFlags & kfSEG) || pos >= text.size())
            break;
    }
    // Callers copy the result into tmpKey, which holds 255 bytes.
    return out.left(255);
}

bool TLookupListView::accepted()
{
    // Without a filter, or when the handler leaves the flag alone, the record is accepted. The
    // handler is given only the view, so the record to judge is the one in the file's data buffer.
    bool accept = true;
    if (OnCheckData)
        OnCheckData(this, accept);
    return accept;
}

bool TLookupListView::standOn(int32_t& ref)
{
    // By position when the record is still there, else at the key in tmpKey; either way
    // the next and previous reads go on from it.
    fBtr->SearchRecord(fKeyNo, tmpKey, ref, fBtr->Data());
    if (fBtr->IsamOK)
        fBtr->ldPosition = ldpMIDDLE;
    return fBtr->IsamOK;
}

// The data buffer must still hold the record at ref, so this comes before the next read. The mark
// is taken from marks_, so a record that left the window comes back marked.
lookup_record_type TLookupListView::entry(int32_t ref)
{
    walked_.insert_or_assign(ref, QByteArray(static_cast<const char*>(fBtr->Data()), fBtr->RecSize()));
    return {ref, marks_.count(ref) > 0};
}

void TLookupListView::letMessagesThrough()
{
    // A paint or a resize met here would move the file under the read in progress: they
    // wait until it is done.
    ++reading_;
    // With reading_ above 0, rowItem refuses to read and notes that a paint is owed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --reading_;
    // Only the outermost call repaints. The refusal was cached as a failed row, so the cache is
    // dropped first or that row would stay blank.
    if (reading_ == 0 && paintDeferred_) {
        paintDeferred_ = false;
        cachedRow_ = -1;
        viewport()->update();
    }
}

// Expects a read just done: a record already accepted stays as it is, and a failed read answers
// false at once. On success ref and the data buffer both belong to the accepted record.
bool TLookupListView::skipRefused(int32_t& ref, bool forward)
{
    while (fBtr->IsamOK && !accepted()) {
        letMessagesThrough();
        if (forward)
            fBtr->xNextRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        else
            fBtr->xPrevRecord(fKeyNo, tmpKey, ref, fBtr->Data());
    }
    return fBtr->IsamOK;
}

void TLookupListView::startAtLatestDocument(int32_t& ref)
{
    CustomerDocumentKey where{};
    if (!latestDocumentSetting() || !latestDocumentSetting()() || !customerDocumentKey(fBtr->ldDb, fKeyNo, where))
        return;
    // This points into the file's buffer, which every read refills, so the customer code is copied
    // out to compare later records with. The dates are copied with memcpy because their offset
    // need not be aligned.
    const auto* record = static_cast<const uint8_t*>(fBtr->Data());
    char customer[10];
    std::memcpy(customer, record + where.customerOffset, sizeof customer);
    int32_t latestDate = 0;
    std::memcpy(&latestDate, record + where.dateOffset, sizeof latestDate);
    int32_t latest = ref;
    int32_t at = ref;
    fBtr->xNextRecord(fKeyNo, tmpKey, at, fBtr->Data());
    // The walk ends at the first accepted record of another customer or at the end of the file.
    while (skipRefused(at, true) && std::memcmp(record + where.customerOffset, customer, sizeof customer) == 0) {
        int32_t date = 0;
        std::memcpy(&date, record + where.dateOffset, sizeof date);
        // Only a later date replaces the choice, so of equal dates the first in key order wins: 5,
        // 9, 9 picks the second record.
        if (date > latestDate) {
            latestDate = date;
            latest = at;
        }
        letMessagesThrough();
        fBtr->xNextRecord(fKeyNo, tmpKey, at, fBtr->Data());
    }
    ref = latest;
    // The walk has gone past the chosen record. Reading it again puts it back in the buffer for
    // entry() and lets the caller's next read go on from it.
    fBtr->xGetRecord(fKeyNo, tmpKey, ref, fBtr->Data());
}

void TLookupListView::LookupStart(TxBtrieve* aBtr, TKeyNumber aKeyNum, const QString& aKey, int32_t aDataRef)
{
    oldActive = window() ? window()->focusWidget() : nullptr;
    if (window())
        setFont(window()->font());
    fBtr = aBtr;
    fKeyNo = aKeyNum;
    // Bytes behind a short key must be zero, not left over from an earlier browse.
    std::memset(tmpKey, 0, sizeof tmpKey);
    const QByteArray key = KeyBytesFromText(fBtr->ldDb, fKeyNo, aKey);
    std::memcpy(tmpKey, key.constData(), static_cast<size_t>(key.size()));
    keyCols = segmentsOfKey(fBtr->ldDb, fKeyNo);

    int32_t ref = aDataRef;
    int startRow = 0;
    fRecList.clear();
    marks_.clear();
    scale_.clear();
    walked_.clear();
    standOn(ref);
    bool found = skipRefused(ref, true);
    if (found)
        startAtLatestDocument(ref);
    bool reachedEnd = !found;
    // A full first screen leaves the loop with reachedEnd false; it becomes true only when a read
    // finds no further accepted record.
    while (found) {
        fRecList.push_back(entry(ref));
        if (fRecList.size() >= fNStartLines)
            break;
        letMessagesThrough();
        fBtr->xNextRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        found = skipRefused(ref, true);
        reachedEnd = !found;
    }
    if (fRecList.empty()) {
        // Nothing on or after the start: the records before it, in key order.
        std::memset(tmpKey, 0, sizeof tmpKey);
        // Here the text is coded as one string, not segment by segment.
        const QByteArray whole = String2Kbl(aKey).left(255);
        std::memcpy(tmpKey, whole.constData(), static_cast<size_t>(whole.size()));
        fBtr->SearchRecord(fKeyNo, tmpKey, ref, fBtr->Data());
        found = skipRefused(ref, false);
        while (found && fRecList.size() < fNStartLines) {
            // Reading backward meets the records in reverse, so each goes in front to keep the
            // window in key order.
            fRecList.insert(fRecList.begin(), entry(ref));
            fBtr->xPrevRecord(fKeyNo, tmpKey, ref, fBtr->Data());
            found = skipRefused(ref, false);
        }
    } else if (reachedEnd && fRecList.size() < fNStartLines) {
        // The start lay near the end: earlier records fill the first screen, so that a
        // start after the last key shows the last records before it; the start record
        // stays the selected one.
        startRow = fillBackward(fNStartLines);
    }

    recordCount_ = fBtr->RecordCount();
    cachedRow_ = -1;
    model_->reset();
    starting_ = true;  // fitted below, once the start record is selected
    show();
    starting_ = false;
    setEnabled(true);
    clearSelection();
    raise();
    if (!fRecList.empty()) {
        // The start record is selected before fitting, and the row is asked for again afterwards,
        // since fitting can add rows in front of it.
        selectRow(startRow);
        setCurrentIndex(model_->index(startRow, 0));
        const bool filledToEnd = fitWindow();
        placeByEstimate(reachedEnd || filledToEnd);
        showWindow(selectedRow());
        setFocus();
        Sel();
    } else {
        syncScrollBar();
    }
}

void TLookupListView::LookupEnd()
{
    fRecList.clear();
    marks_.clear();
    scale_.clear();
    walked_.clear();
    topOrdinal_ = 0;
    // Cleared before hide() and the focus change below: focusOutEvent acts only while fBtr is set,
    // and would otherwise pull the focus back to the list.
    fBtr = nullptr;
    cachedRow_ = -1;
    model_->reset();
    syncScrollBar();
    hide();
    setEnabled(false);
    ButtonedEdit1->hide();
    ButtonedEdit1->setEnabled(false);
    // A guarded pointer: null when that widget has been destroyed during the browse.
    if (oldActive)
        oldActive->setFocus();
}

void TLookupListView::Sel()
{
    if (OnClick && selectedRow() >= 0)
        OnClick(this);
}

int TLookupListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int32_t TLookupListView::selectedPosition() const
{
    const int row = selectedRow();
    return row >= 0 && row < static_cast<int>(fRecList.size()) ? fRecList[static_cast<size_t>(row)].RecPos : 0;
}

int32_t TLookupListView::chosenPosition() const
{
    // Position 0 stands for no record, so it falls through to the top row.
    if (const int32_t selected = selectedPosition())
        return selected;
    const int top = rowAt(0);
    return top >= 0 && top < static_cast<int>(fRecList.size()) ? fRecList[static_cast<size_t>(top)].RecPos : 0;
}

bool TLookupListView::rowItem(int row, TLookupItem& item)
{
    try {
        if (!fBtr || row < 0 || row >= static_cast<int>(fRecList.size()))
            return false;
        // A read now would move the file under the walk in progress. The row stays blank and is
        // painted when the walk ends.
        if (reading_ > 0) {
            paintDeferred_ = true;
            return false;
        }
        int32_t ref = fRecList[static_cast<size_t>(row)].RecPos;
        // The kept bytes go into the file's buffer, so OnSetData finds the record just as after a
        // read, and the file is not moved.
        if (const auto walked = walked_.find(ref); walked != walked_.end()) {
            std::memcpy(fBtr->Data(), walked->second.constData(), static_cast<size_t>(walked->second.size()));
        } else {
            fBtr->xGetRecord(fKeyNo, tmpKey, ref, fBtr->Data());
            if (!fBtr->IsamOK)
                return false;
        }
        if (OnSetData)
            OnSetData(this, item);
        return true;
    } catch (const std::exception&) {
        // A record that cannot be read or shown drops out of the browse; the rest goes on.
        if (row < static_cast<int>(fRecList.size()))
            fRecList.erase(fRecList.begin() + row);
        // The rows behind the dropped one have moved up, so the cached row number no longer fits.
        // The repaint is queued, as this can run inside a paint.
        cachedRow_ = -1;
        QTimer::singleShot(0, viewport(), [this] { viewport()->update(); });
        return false;
    }
}

void TLookupListView::EditKeyColumn(int col)
{
    const int row = selectedRow();
    if (row < 0 || col < 0 || col >= keyCols)
        return;
    // Return and the reload button restart with this column.
    Col = col;
    const QModelIndex index = model_->index(row, col);
    const QRect cell = visualRect(index);
    const int width = columnWidth(col) + 8;
    // An edit that would pass the right edge is moved left: in a viewport 300 wide, a cell at 250
    // with an edit 88 wide opens at 212.
    int left = cell.left();
    if (left + width > viewport()->width())
        left = viewport()->width() - width;
    ButtonedEdit1->setGeometry(left, cell.top(), width, cell.height() + 4);
    ButtonedEdit1->setText(model_->data(index, Qt::DisplayRole).toString());
    ButtonedEdit1->setEnabled(true);
    ButtonedEdit1->show();
    ButtonedEdit1->setFocus();
}

void TLookupListView::RestartFromKeyColumn(int col, const QString& text)
{
    const int row = selectedRow();
    if (!fBtr || row < 0)
        return;
    // The other key parts come from the row's shown texts, so they are read before LookupEnd
    // empties the list.
    TLookupItem item;
    if (!rowItem(row, item))
        return;
    const IsamDatIndDescrAr segs = DbIndDescr(fBtr->ldDb);
    const int first = firstSegmentOfKey(fBtr->ldDb, fKeyNo);
    QString start;
    for (int i = 0; i < keyCols; ++i) {
        QString part = i == col ? text : (i == 0 ? item.Caption : item.SubItems.value(i - 1));
        const int length = segs[static_cast<size_t>(first + i)].Specs.KeyLength;
        // KeyBytesFromText cuts by segment length, so a short part is filled up with zero
        // characters or the next would slide into it. With lengths 6 and 4, "K1" and "AB" become
        // K1, four zeros, AB, two zeros.
        if (part.size() < length)
            part += QString(length - part.size(), QChar(0));
        start += part;
        // Stops at the key's last segment, or when the row has no sub-item for the next one.
        if (!(segs[static_cast<size_t>(first + i)].Specs.KeyFlags & kfSEG) || i >= item.SubItems.size())
            break;
    }
    // LookupEnd clears fBtr, so the file is kept here for the new start. The user's marks do not
    // outlive the restart.
    TxBtrieve* file = fBtr;
    const TKeyNumber key = fKeyNo;
    QPointer<QWidget> active = oldActive;
    LookupEnd();
    oldActive = active;
    LookupStart(file, key, start, 0);
}

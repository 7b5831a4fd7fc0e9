#pragma once
// The record browser of the dialogs: a list over an open cursor file in key order, from a
// start text or a record. It holds a window of the records on screen only (their physical
// positions, in key order) and re-reads a record by position whenever a row is painted;
// moving past either edge of the window reads on along the key, so a browse costs the same
// over a file of any size. The scroll bar is the browser's own: it shows where the window
// lies in the key order, by an estimate, and a drag of its thumb goes there. A filter lets
// the owner skip records, marks let the user select several rows, and a key column can be
// edited in place to restart the browse from another key value. The window's moves are in
// LookupListWindow.cpp, the events and marks in LookupListInput.cpp.
#include "data/Vexa_Dat.h"
#include "shell/LookupScale.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

class TxBtrieve;
class QLineEdit;

struct lookup_record_type {
    int32_t RecPos = 0;     // physical position of the record
    bool Selected = false;  // the user's mark
};

// What OnSetData fills for one row: the caption (column 0) and the sub-items.
struct TLookupItem {
    QString Caption;
    QStringList SubItems;
};

class TLookupListView;

class TLookupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TLookupListModel(TLookupListView* view);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset() { beginResetModel(); endResetModel(); }

private:
    TLookupListView* view_;
};

class TLookupListView : public QTableView {
    Q_OBJECT
public:
    explicit TLookupListView(QWidget* parent = nullptr);
    ~TLookupListView() override;

    // Columns as the dialog declares them: the key's columns first.
    void setColumns(const QStringList& captions, const QList<int>& widths = {});
    // Hints of the column headings, in the order of the captions; a heading without one has none.
    void setColumnHints(const QStringList& hints);

    void LookupStart(TxBtrieve* aBtr, TKeyNumber aKeyNum, const QString& aKey, int32_t aDataRef);
    void LookupEnd();
    void PgUpClick();
    // Clicks the selected row, so the owner's click handling runs as for a real click.
    void Sel();

    // Events. OnSetData runs with the row's record current in the file's data buffer.
    std::function<void(TLookupListView*, TLookupItem&)> OnSetData;
    std::function<void(TLookupListView*, bool& Accept)> OnCheckData;
    std::function<void(TLookupListView*)> OnCancel;
    std::function<void(TLookupListView*)> OnDblClick;
    std::function<void(TLookupListView*)> OnClick;

    // How many records a browse collects before it shows; then the window is fitted to the
    // rows on screen.
    uint8_t fNStartLines = 10;
    TKeyNumber KeyNo() const { return fKeyNo; }
    TxBtrieve* File() const { return fBtr; }
    int keyColumnCount() const { return keyCols; }
    bool browsing() const { return fBtr != nullptr; }

    // The window: the records on screen, in key order.
    const std::vector<lookup_record_type>& RecList() const { return fRecList; }
    int selectedRow() const;
    // Position of the selected row's record, 0 when none.
    int32_t selectedPosition() const;
    // What a pick takes: the selected row's record, else the top row shown; 0 when none.
    int32_t chosenPosition() const;

    // Restarts the browse from the selected row's key columns with column `col` replaced
    // by `text` (what the in-place edit's button does).
    void RestartFromKeyColumn(int col, const QString& text);
    // Opens the in-place edit over a key column of the selected row.
    void EditKeyColumn(int col);
    QLineEdit* inPlaceEdit() const { return ButtonedEdit1; }

    // The "+Data" company setting: browses of documents by customer start at the
    // customer's latest document. The settings loader installs the source.
    static void setLatestDocumentSetting(std::function<bool()> source);

    // Key bytes of a start text for a key of a catalogue file, segment by segment.
    static QByteArray KeyBytesFromText(db_type db, TKeyNumber keyNo, const QString& text);

protected:
    bool event(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TLookupListModel;

    bool accepted();
    // Makes the record at ref the file's current one on the browse key.
    bool standOn(int32_t& ref);
    // Lets messages through between records of a long read.
    void letMessagesThrough();
    // Reads on (next or previous on the key) until the filter accepts a record.
    bool skipRefused(int32_t& ref, bool forward);
    void startAtLatestDocument(int32_t& ref);
    bool rowItem(int row, TLookupItem& item);
    void toggleMark(int row);

    // Rows that fit on screen, at least one.
    int pageRows() const;
    // How many entries the window holds: a screenful while shown.
    int capacity() const;
    // The window's entry of the record at ref, which the file's data buffer holds: its bytes
    // are kept for the paint that follows the move.
    lookup_record_type entry(int32_t ref);
    // Moves the window by `rows` records along the key (forward when positive); answers the
    // rows it moved, fewer at either end of the file.
    int scrollRecords(int rows);
    // Fills the window forward from the record current in the file, then backward when the
    // file ends first; answers the row of the record it started from.
    int fillFrom(int32_t ref, bool& atEnd);
    // Adds earlier records in front until the window holds upTo; answers how many.
    int fillBackward(size_t upTo);
    // Fits the window to the rows on screen; answers whether filling it met the file's end.
    bool fitWindow();
    // The first screenful (Home) or the last (End).
    void toEdge(bool last);
    // Goes to the share `share` of the key order, by the estimate.
    void jumpTo(double share);
    // Goes to the first record whose key is not below the text.
    bool seekText(const QString& text);
    // Where the window's first record lies: exact at either end, else by the estimate.
    void placeByEstimate(bool atEnd);
    void scrollBarAction(int action);
    void syncScrollBar();
    // The model shows the window again, with `row` selected (none when -1).
    void showWindow(int row);

    std::vector<lookup_record_type> fRecList;
    TxBtrieve* fBtr = nullptr;
    TKeyNumber fKeyNo{0};  // none until a browse starts
    int keyCols = 0;
    int Col = -1;
    bool selFlag = false;
    uint8_t tmpKey[255] = {};
    QPointer<QWidget> oldActive;
    QLineEdit* ButtonedEdit1 = nullptr;
    TLookupListModel* model_ = nullptr;
    QStringList captions_;
    QStringList hints_;
    int recordCount_ = 0;
    // Estimated rank of the window's first record in the key order; exact at either end.
    int topOrdinal_ = 0;
    bool starting_ = false;
    int reading_ = 0;             // messages let through in the middle of a read
    bool paintDeferred_ = false;  // a row asked meanwhile, to paint once the read is done
    std::set<int32_t> marks_;  // marked records, by position, for the whole browse
    // Records read by the moves since the last paint, by position: that paint shows them as
    // read; every later one reads its rows again.
    std::unordered_map<int32_t, QByteArray> walked_;
    TLookupScale scale_;
    QString typed_;            // what the user typed in a row, for the key search
    qint64 typedAt_ = 0;
    // One row is read per paint; its cells come from this until another row is asked.
    mutable int cachedRow_ = -1;
    mutable TLookupItem cachedItem_;
    mutable bool cachedOk_ = false;
};

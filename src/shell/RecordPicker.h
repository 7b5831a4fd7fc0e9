#pragma once
// The one way a dialog picks a record from inside itself: a list over one of its files on one
// key from a typed start, only the records the caller accepts, laid over a box of the dialog
// or into the box in place of what it shows. The navigation panel serves the list meanwhile
// (Save "Pasirinkti" or a double click picks, Cancel "Grįžti" leaves, Prev pages up). Either
// way the list goes, the panel, the size and what the list covered come back, and only then is
// the caller told: the chosen record, or its position, or the cancel. UI thread only.
#include "data/Vexa_DB.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class TLookupForm;
class TLookupListView;
class TxBtrieve;
struct TLookupItem;

namespace vx {

struct RecordSearchColumns {
    QStringList Captions;
    QList<int> Widths;
    std::function<void(const void* aRecord, TLookupItem& aItem)> Row;  // the record as ldBtr holds it
    QStringList Hints{};  // of the headings, in the order of Captions; none when empty
};

// Columns that follow a key: aOrder lists the columns (indexes into aCaptions and aParts) in
// the key's order, each width its part of aBase scaled to aWidth; aCells gives a record's
// cells in the order of aCaptions.
RecordSearchColumns keyOrderColumns(const QStringList& aCaptions, const QList<int>& aParts, const QList<int>& aOrder,
                                    int aWidth, int aBase, std::function<QStringList(const void* aRecord)> aCells);


struct PickRequest {
    TxBtrieve* File = nullptr;
    TKeyNumber Key{1};
    QString Start;
    int32_t StartAt = 0;  // a record position to start at instead of Start
    RecordSearchColumns Columns;
    std::function<bool(const void* aRecord)> Accept{};  // every record when not set
    // The chosen record, as the file holds it; a row gone meanwhile picks nothing.
    std::function<void(const void* aRecord)> Picked{};
    // Instead of Picked: the chosen row's position (0 when none) on the list's key, unread.
    std::function<void(int32_t aPosition, TKeyNumber aKey)> PickedAt{};
    // Instead of Picked: the marked rows on screen in list order, the chosen row counting as
    // marked (none when no row), on the list's key, unread. Taken before the marks go with
    // the list.
    std::function<void(const std::vector<int32_t>& aPositions, TKeyNumber aKey)> PickedMany{};
    std::function<void()> Cancelled{};  // Cancel, after the list went
    // A pick with no row chosen leaves the list open instead of picking nothing.
    bool NeedsChoice = false;
    std::function<void()> Closed{};     // after the list went, picked or not
};

// The record at a picked position into aFile's buffer, read on the list's key so that the
// file's reads go on from it; false for no row or a record gone meanwhile.
bool readPicked(TxBtrieve& aFile, int32_t aPosition, TKeyNumber aKey);

// Where the list stands while it is open: over the whole of Box (it follows Box's size), or,
// with InLayout, in Box's layout with Covered hidden meanwhile.
struct PickPlace {
    QWidget* Box = nullptr;
    bool InLayout = false;
    std::vector<QWidget*> Covered{};
    // Lays the list into Box's layout when the plain addWidget does not do (a grid cell).
    std::function<void(TLookupListView*)> Lay{};
};

// In the place of aWidget in its parent's box layout (with its stretch), aWidget hidden
// meanwhile.
PickPlace inPlaceOf(QWidget* aWidget);
// Above aWidget in its parent's box layout, sharing its stretch: aWidget stays in view.
PickPlace aboveOf(QWidget* aWidget);

// A list of aBox (its child, outside its layout) over the whole box but a narrow margin,
// raised over the fields, which stay beneath; it follows the box's size while it is shown.
PickPlace overBox(QWidget* aBox);

// A list the dialog keeps from one pick to the next (made with vx::makeRecordBrowser and
// already in its box's layout, so it always stands in place): shown and enabled only while it
// picks.
struct KeptList {};
inline constexpr KeptList keptList{};

class RecordPicker {
public:
    // aList: the dialog's member that points at the list while it is shown (null otherwise).
    RecordPicker(TLookupForm& aForm, TLookupListView*& aList);
    // aList: the dialog's kept list (never null).
    RecordPicker(TLookupForm& aForm, TLookupListView*& aList, KeptList);
    // A kept list of a dialog without the navigation panel: its own buttons serve the list.
    RecordPicker(TLookupListView*& aList, KeptList);
    RecordPicker(const RecordPicker&) = delete;
    RecordPicker& operator=(const RecordPicker&) = delete;

    // While the list is open, closes it as Cancel does; nothing without a file or a box.
    void Start(QWidget* aBox, const char* aName, const PickRequest& aRequest);
    void Start(const PickPlace& aPlace, const char* aName, const PickRequest& aRequest);
    void DblClick();
    void End();
    // Closes the list as End does but tells the caller only Closed (the dialog moves on).
    void Drop();
    bool Open() const;

private:
    enum class Close { Pick, Cancel, Drop };
    bool inPlace() const;
    void close(Close aHow);

    TLookupForm* form_ = nullptr;
    TLookupListView*& list_;
    bool kept_ = false;
    PickPlace place_;
    PickRequest request_;
};

}  // namespace vx

/*
 * Runs one pick at a time from a list inside a dialog. Start stores the place and the request,
 * prepares a new or kept list and opens the lookup; a double click, End or Drop all lead to close,
 * which takes the result from the list, puts the dialog back and only then calls the caller. The
 * place helpers supply the Lay step that Start runs to position the list. The caller's list
 * pointer is shared by reference, so for a list that is not kept it also tells whether a pick is
 * open.
 */
#include "shell/RecordPicker.h"

#include "data/TxBtrieve.h"
#include "data/VxError.h"
#include "data/lBtrErr.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordSearch.h"

#include <QBoxLayout>
#include <QEvent>

namespace vx {

namespace {

// Keeps a list over its box while the box changes its size; the list owns it, found again
// by its name (the class has no meta-object of its own to be found by).
class ListOverBox : public QObject {
public:
    // The list is the parent, so this filter goes when the list is deleted.
    ListOverBox(QWidget* aBox, TLookupListView* aList) : QObject(aList), box_(aBox), list_(aList)
    {
        setObjectName(name());
        aBox->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("vxListOverBox"); }
    static ListOverBox* of(TLookupListView* aList)
    {
        // The cast relies on the name alone: no other direct child of the list may carry it.
        return static_cast<ListOverBox*>(aList->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }
    QWidget* box() const { return box_; }
    // A box of 200 by 100 gives a list of 196 by 96 at (2, 2).
    void fit() { list_->setGeometry(box_->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin)); }

protected:
    bool eventFilter(QObject* aWatched, QEvent* e) override
    {
        // Resizes are ignored while the list is not browsing; the next Lay fits it again. The
        // event is never consumed, so the box still handles it.
        if (aWatched == box_ && e->type() == QEvent::Resize && list_->browsing())
            fit();
        return false;
    }

private:
    static constexpr int kMargin = 2;
    QWidget* box_;
    TLookupListView* list_;
};

}  // namespace

RecordPicker::RecordPicker(TLookupForm& aForm, TLookupListView*& aList) : form_(&aForm), list_(aList) {}

RecordPicker::RecordPicker(TLookupForm& aForm, TLookupListView*& aList, KeptList)
    : form_(&aForm), list_(aList), kept_(true)
{
}

RecordPicker::RecordPicker(TLookupListView*& aList, KeptList) : list_(aList), kept_(true) {}

PickPlace inPlaceOf(QWidget* aWidget)
{
    PickPlace place = aboveOf(aWidget);
    place.Covered = {aWidget};
    return place;
}

PickPlace aboveOf(QWidget* aWidget)
{
    PickPlace place{.Box = aWidget->parentWidget(), .InLayout = true};
    place.Lay = [aWidget](TLookupListView* aList) {
        auto* box = qobject_cast<QBoxLayout*>(aWidget->parentWidget()->layout());
        const int at = box ? box->indexOf(aWidget) : -1;
        if (at < 0)
            throw AssertionFailure(QStringLiteral("LOOKUP ERROR -> ") + aWidget->objectName() +
                                   QStringLiteral(" not in its box's layout"));
        // Inserting at the widget's own index pushes the widget one place on: at index 2 with
        // stretch 1, the list takes index 2 with stretch 1 and the widget moves to 3.
        box->insertWidget(at, aList, box->stretch(at));
    };
    return place;
}

PickPlace overBox(QWidget* aBox)
{
    PickPlace place{.Box = aBox, .InLayout = true};
    place.Lay = [aBox](TLookupListView* aList) {
        ListOverBox* over = ListOverBox::of(aList);
        // A list laid over another box before must lose that follower, or resizes of the old box
        // would still move it. The immediate delete also removes the event filter.
        if (over && over->box() != aBox) {
            delete over;
            over = nullptr;
        }
        if (!over)
            over = new ListOverBox(aBox, aList);
        over->fit();
    };
    return place;
}

bool readPicked(TxBtrieve& aFile, int32_t aPosition, TKeyNumber aKey)
{
    if (aPosition == 0)
        return false;
    TKeyBuff key{};
    try {
        aFile.xGetRecord(aKey, key, aPosition, aFile.Data());
    } catch (const EBtrieveException& e) {
        // Only an invalid address means that the record is gone; other file errors go on to the
        // caller.
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;
    }
    return aFile.IsamOK;
}

// A kept list exists between picks as well, so its browsing state decides; for other lists the
// pointer alone does.
bool RecordPicker::Open() const { return list_ && (!kept_ || list_->browsing()); }

void RecordPicker::Start(QWidget* aBox, const char* aName, const PickRequest& aRequest)
{
    Start(PickPlace{aBox}, aName, aRequest);
}

void RecordPicker::Start(const PickPlace& aPlace, const char* aName, const PickRequest& aRequest)
{
    // A second press of what opened the list closes it again.
    if (Open()) {
        End();
        return;
    }
    if (!aRequest.File || !aPlace.Box || (kept_ && !list_))
        return;
    // Copies are kept because close needs the covered widgets and the callbacks long after Start
    // has returned.
    place_ = aPlace;
    request_ = aRequest;
    TLookupListView* list = kept_ ? list_ : new TLookupListView(aPlace.Box);
    if (!kept_) {
        list->setObjectName(QLatin1String(aName));
        list_ = list;
    }
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setColumns(request_.Columns.Captions, request_.Columns.Widths);
    list->setColumnHints(request_.Columns.Hints);
    // Captures its own copy of the row function, so the list does not depend on request_, which
    // close empties.
    list->OnSetData = [row = request_.Columns.Row](TLookupListView* aView, TLookupItem& aItem) {
        row(aView->File()->Data(), aItem);
    };
    // A kept list may still carry the filter of its previous pick, which would hide records from
    // this one.
    list->OnCheckData = nullptr;
    if (request_.Accept)
        list->OnCheckData = [accept = request_.Accept](TLookupListView* aView, bool& aAccept) {
            aAccept = accept(aView->File()->Data());
        };
    list->OnDblClick = [this](TLookupListView*) { DblClick(); };
    list->OnCancel = [this](TLookupListView*) { End(); };
    if (inPlace()) {
        if (form_) {
            // The panel's state is saved before the lookup buttons replace it; close restores it
            // from there.
            form_->SaveButtonsAndSize();
            form_->SetLookupButtons(list);
        }
        for (QWidget* w : place_.Covered)
            w->hide();
        if (place_.Lay)
            place_.Lay(list);
        else if (!kept_ && place_.Box->layout())
            place_.Box->layout()->addWidget(list);
        list->setEnabled(true);
        list->show();
    } else {
        // form_ is set here: the constructor without a form makes a kept list, and a kept list
        // always takes the branch above.
        showSearchList(*form_, place_.Box, list);
    }
    // Starts last, when the columns and callbacks that the lookup works with are in place.
    list->LookupStart(request_.File, request_.Key, request_.Start, request_.StartAt);
    list->setFocus();
}

void RecordPicker::DblClick()
{
    if (Open() && request_.NeedsChoice && list_->chosenPosition() == 0)
        return;
    close(Close::Pick);
}

void RecordPicker::End() { close(Close::Cancel); }

void RecordPicker::Drop() { close(Close::Drop); }

bool RecordPicker::inPlace() const { return place_.InLayout || kept_; }

// Does nothing when no pick is open, so a repeated End or Drop calls nobody twice.
void RecordPicker::close(Close aHow)
{
    if (!Open())
        return;
    // Position, key and marks are read while the list is still browsing; 0 stands for no chosen
    // row.
    const int32_t position = aHow == Close::Pick ? list_->chosenPosition() : 0;
    const TKeyNumber key = list_->KeyNo();
    std::vector<int32_t> marked;
    if (aHow == Close::Pick && request_.PickedMany) {
        bool chosenMarked = false;
        // With rows 11, 12 and 13 on screen, 11 and 13 marked and 12 chosen, the result is 11, 12,
        // 13.
        for (const lookup_record_type& r : list_->RecList())
            if (r.Selected || r.RecPos == position) {
                marked.push_back(r.RecPos);
                chosenMarked = chosenMarked || r.RecPos == position;
            }
        // A chosen row that is not among the listed ones is added at the end.
        if (!chosenMarked && position != 0)
            marked.push_back(position);
    }
    if (!inPlace()) {
        closeSearchList(*form_, list_);
    } else {
        TLookupListView* list = list_;
        list->LookupEnd();
        list->hide();
        if (kept_) {
            list->setEnabled(false);
        } else {
            // The pointer is cleared at once so that Open() is false for the callbacks below.
            // Deletion waits for the event loop because this may be running inside the list's own
            // double-click or cancel callback.
            list_ = nullptr;
            list->deleteLater();
        }
        for (QWidget* w : place_.Covered)
            w->show();
        if (form_)
            form_->RestoreButtonsAndSize();
    }
    // The request moves to a local and the member is emptied before any callback runs, so a
    // callback may call Start again without its new request being wiped.
    const PickRequest request = std::move(request_);
    request_ = {};
    if (aHow == Close::Pick) {
        // The first handler set wins: PickedMany, then PickedAt, then Picked. The first two are
        // called even with no row chosen, with what was marked or with position 0; Picked runs
        // only if the record could be read.
        if (request.PickedMany)
            request.PickedMany(marked, key);
        else if (request.PickedAt)
            request.PickedAt(position, key);
        else if (request.Picked && request.File->GetShown(position))
            request.Picked(request.File->Data());
    } else if (aHow == Close::Cancel && request.Cancelled) {
        request.Cancelled();
    }
    // Runs after Pick, Cancel and Drop alike, and after the more specific callback.
    if (request.Closed)
        request.Closed();
}

}  // namespace vx

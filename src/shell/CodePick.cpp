/*
 * Shows one temporary lookup list over a box of a dialog and turns its end into the request's
 * callbacks. Start sets the dialog's list pointer, which also tells that a list is open; a double
 * click and a cancel both end in close, which takes the list down before a callback runs.
 */
#include "shell/CodePick.h"

#include "data/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"

namespace vx {

CodePick::CodePick(TLookupForm& aForm, TLookupListView*& aList) : form_(aForm), list_(aList) {}

void CodePick::Start(QWidget* aBox, const char* aName, const CodePickRequest& aRequest)
{
    if (list_ || !aRequest.File || !aBox)
        return;
    request_ = aRequest;
    auto* list = new TLookupListView(aBox);
    list->setObjectName(QLatin1String(aName));
    list_ = list;
    list->setColumns(request_.Columns.Captions, request_.Columns.Widths);
    // The handlers hold copies of the row and accept functions, so they do not depend on request_,
    // which close empties.
    list->OnSetData = [row = request_.Columns.Row](TLookupListView* aView, TLookupItem& aItem) {
        row(aView->File()->Data(), aItem);
    };
    if (request_.Accept)
        list->OnCheckData = [accept = request_.Accept](TLookupListView* aView, bool& aAccept) {
            aAccept = accept(aView->File()->Data());
        };
    list->OnDblClick = [this](TLookupListView*) { DblClick(); };
    list->OnCancel = [this](TLookupListView*) { End(); };
    showSearchList(form_, aBox, list);
    list->LookupStart(request_.File, request_.Key, request_.Start, 0);
    list->setFocus();
}

void CodePick::DblClick() { close(true); }

void CodePick::End() { close(false); }

void CodePick::close(bool aPick)
{
    if (!list_)
        return;
    // Read while the list still stands; 0 means no choice.
    const int32_t position = aPick ? list_->chosenPosition() : 0;
    closeSearchList(form_, list_);
    // Moved to a local, so a callback that calls Start again does not overwrite the request still
    // being finished.
    const CodePickRequest request = std::move(request_);
    request_ = {};
    // A row gone meanwhile picks nothing.
    if (position != 0 && request.File->GetDirect(position) && request.Picked)
        request.Picked(request.File->Data());
    if (request.Closed)
        request.Closed();
}

}  // namespace vx

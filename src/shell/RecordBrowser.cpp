/*
 * Creates a dialog's record list and switches between it and the page it covers, or shows the
 * record picked in it. A card passes the request built here to a picker, whose callbacks lead back
 * to the dialog.
 */
#include "shell/RecordBrowser.h"

#include "shell/Lookup.h"
#include "shell/LookupListView.h"

#include <QHeaderView>
#include <utility>

namespace vx {

TLookupListView* makeRecordBrowser(QWidget* aParent, const char* aName)
{
    auto* v = new TLookupListView(aParent);
    v->setObjectName(QLatin1String(aName));
    v->horizontalHeader()->setSectionsClickable(false);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setFocusPolicy(Qt::ClickFocus);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setEnabled(false);
    v->hide();
    return v;
}

void showBrowserOverPage(QWidget* aPage, TLookupListView* aList)
{
    aPage->hide();
    aList->setEnabled(true);
    aList->show();
}

bool hideBrowserOverPage(TLookupForm& aDialog, QWidget* aPage, TLookupListView* aList)
{
    if (!aList->browsing())
        return false;
    // The lookup ends before the list is hidden, and the dialog's buttons come back last, once the
    // page is in view.
    aList->LookupEnd();
    aList->setEnabled(false);
    aList->hide();
    aPage->show();
    aDialog.RestoreButtonsAndSize();
    return true;
}

void showBrowsedRecord(TLookupForm& aDialog, TKeyNumber aKey, int32_t aPosition)
{
    // The key is set before the record is read, so that browsing continues in the order the list
    // had.
    aDialog.ldBtr->SetKeyNumber(aKey);
    if (!aDialog.ShowRecordAt(aPosition)) {
        aDialog.RereadPosition();
        aDialog.SetData();
    }
    aDialog.SetNavButtons();
}

PickRequest cardBrowseRequest(TLookupForm& aDialog, TKeyNumber aKey, const QString& aStart,
                              RecordSearchColumns aColumns)
{
    PickRequest r;
    r.File = aDialog.ldBtr;
    r.Key = aKey;
    r.Start = aStart;
    r.Columns = std::move(aColumns);
    // The callbacks hold the dialog by reference, so it must outlive the request.
    r.PickedAt = [&aDialog](int32_t aPosition, TKeyNumber aPickedKey) {
        showBrowsedRecord(aDialog, aPickedKey, aPosition);
    };
    r.Cancelled = [&aDialog] {
        aDialog.RereadPosition();
        aDialog.SetData();
    };
    return r;
}

}  // namespace vx

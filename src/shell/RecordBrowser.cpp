#include "shell/RecordBrowser.h"

#include "shell/Lookup.h"
#include "shell/LookupListView.h"

#include <QHeaderView>
#include <QLayout>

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

void openBrowserInPlace(TLookupForm& aDialog, QWidget* aBox, std::initializer_list<QWidget*> aCovered,
                        TLookupListView* aList)
{
    aDialog.SaveButtonsAndSize();
    aDialog.SetLookupButtons(aList);
    for (QWidget* w : aCovered)
        w->hide();
    aBox->layout()->addWidget(aList);
    aList->show();
    aList->setFocus();
}

void closeBrowserInPlace(TLookupForm& aDialog, std::initializer_list<QWidget*> aCovered, TLookupListView* aList)
{
    aList->LookupEnd();
    aList->hide();
    aList->deleteLater();
    for (QWidget* w : aCovered)
        w->show();
    aDialog.RestoreButtonsAndSize();
}

void showBrowsedRecord(TLookupForm& aDialog, TKeyNumber aKey, int32_t aPosition)
{
    aDialog.ldBtr->SetKeyNumber(aKey);
    if (!aDialog.ShowRecordAt(aPosition)) {
        aDialog.RereadPosition();
        aDialog.SetData();
    }
    aDialog.SetNavButtons();
}

}  // namespace vx

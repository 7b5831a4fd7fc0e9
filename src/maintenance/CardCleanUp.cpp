/*
 * Lends a dialog one record browser that takes the place of its page. OpenBrowser keeps the
 * caller's Browse and the asking edit, the browser's callbacks work through them, and both a pick
 * and a cancel finish in browserEnd, which brings the page back and clears Active.
 */
#include "maintenance/CardCleanUp.h"


#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"

#include <QBoxLayout>
#include <QGroupBox>

namespace vx {

void TCardCleanUpForm::MakeBrowser(const char* aName, QWidget* aPage)
{
    page_ = aPage;
    Browser = makeRecordBrowser(this, aName);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(aPage) + 1, Browser, 1);
    Browser->OnSetData = [this](TLookupListView*, TLookupItem& aItem) {
        if (browse_.Row)
            browse_.Row(aItem);
    };
    Browser->OnDblClick = [this](TLookupListView*) { BrowserDblClick(); };
    Browser->OnCancel = [this](TLookupListView*) { BrowserCancelClick(); };
}

void TCardCleanUpForm::WireRangeButton(TLookupEdit* aEdit, const std::function<void(TLookupEdit*)>& aOpen)
{
    onSearch(aEdit, [aEdit, aOpen] { aOpen(aEdit); });
}

bool TCardCleanUpForm::Browsing() const { return Browser && Browser->browsing(); }

void TCardCleanUpForm::OpenBrowser(TLookupEdit* aEdit, const Browse& aBrowse)
{
    if (!Browser || Browsing() || inProgress)
        return;
    Active = aEdit;
    // Stored before LookupStart, because the row callback reads browse_ and not the argument.
    browse_ = aBrowse;
    showBrowserOverPage(page_, Browser);
    Browser->LookupStart(browse_.File, browse_.Key, aEdit->text(), 0);
    QList<int> widths;
    for (const int w : browse_.Widths)
        widths << w * contentsRect().width() / browse_.DesignWidth;
    // After the start, whose model reset gives the columns their default widths.
    Browser->setColumns(browse_.Captions, widths);
    SaveButtonsAndSize();
    SetLookupButtons(Browser);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TCardCleanUpForm::BrowserDblClick()
{
    if (!Browsing())
        return;
    const int32_t at = Browser->chosenPosition();
    // The order matters: GetShown brings the chosen card into the file's buffer, and Picked then
    // reads its field from there. Position 0 means no card is chosen.
    const QString picked = at != 0 && browse_.File->GetShown(at) && browse_.Picked ? browse_.Picked() : QString();
    // Copied first, since browserEnd clears Active.
    TLookupEdit* edit = Active;
    browserEnd();
    if (edit)
        edit->setText(picked);
}

void TCardCleanUpForm::BrowserCancelClick() { browserEnd(); }

void TCardCleanUpForm::browserEnd()
{
    hideBrowserOverPage(*this, page_, Browser);
    Active = nullptr;
}

}  // namespace vx

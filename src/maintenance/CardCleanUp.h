#pragma once
// The frame of the card clean-ups: a maintenance tool whose range edits open a card browser in
// place of the dialog's line list; a double click (or "Pasirinkti") writes the picked card's
// field into the edit that opened it, "Grįžti" leaves it as it was. UI thread only.
#include "maintenance/MaintenanceTool.h"

#include <QList>
#include <functional>

class TLookupEdit;
class TLookupListView;
struct TLookupItem;

namespace vx {

class TCardCleanUpForm : public TMaintenanceToolForm {
public:
    using TMaintenanceToolForm::TMaintenanceToolForm;

    struct Browse {
        TVexaBtrieve* File = nullptr;
        TKeyNumber Key{1};
        QStringList Captions;
        QList<int> Widths;   // at the design's client width
        int DesignWidth = 1;
        std::function<void(TLookupItem&)> Row;  // the row of the card in the file's buffer
        std::function<QString()> Picked;        // the field of the card in the file's buffer
    };

    void BrowserDblClick();
    void BrowserCancelClick();
    bool Browsing() const;

    TLookupListView* Browser = nullptr;
    TLookupEdit* Active = nullptr;

protected:
    // The browser shows in aPage's place while it browses.
    void MakeBrowser(const char* aName, QWidget* aPage);
    // The edit's right button calls aOpen with it.
    void WireRangeButton(TLookupEdit* aEdit, const std::function<void(TLookupEdit*)>& aOpen);
    void OpenBrowser(TLookupEdit* aEdit, const Browse& aBrowse);

private:
    void browserEnd();
    QWidget* page_ = nullptr;
    Browse browse_;
};

}  // namespace vx

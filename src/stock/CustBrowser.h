#pragma once
// The customer browser of the stock report dialogs' customer range edits: the edit's right
// button opens a browser over the customer file on its code key from the edit's text
// (columns code, property, name scaled to the dialog's width), placed in the dialog's
// options box over its page, with the navigation panel handed to it; a pick writes the
// customer's code into the edit. UI thread only.
#include <QPointer>

class QWidget;
class TLookupEdit;
class TLookupListView;
class TProdReportForm;
class TVexaBtrieve;

namespace vx {

class CustomerBrowser {
public:
    // aPage is hidden while the browser is open; aBase is the dialog width the column
    // widths are drawn for.
    CustomerBrowser(TProdReportForm& aForm, QWidget* aPage, TVexaBtrieve& aCustomers, int aBase);

    // A customer code edit on aParent whose right button opens the browser.
    TLookupEdit* makeEdit(QWidget* aParent, const char* aName);
    // Opens the browser for aEdit; nothing while a run or another browser is open.
    void open(TLookupEdit* aEdit);
    // The chosen customer's code into the edit (empty when it cannot be read); closes.
    void pick();
    void end();

    TLookupListView* List = nullptr;

private:
    TProdReportForm& form_;
    QWidget* page_;
    TVexaBtrieve& customers_;
    int base_;
    QPointer<TLookupEdit> edit_;
};

}  // namespace vx

#pragma once
// The customer list report: the default ranges from the customer file, the rows of the
// customers whose code, name, registration code and property lie within the ranges,
// scanned on the chosen key (bounds compare as the index orders the keys), and the dialog
// TCustomerPrintForm that asks for the ranges and shows the list in the report viewer.
// The customers form opens the dialog with RunCustomerPrint. UI thread only.
#include "ledger/CustForm.h"

#include <QString>
#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QWidget;
class TLookupEdit;
class TVexaBtrieve;
struct TReportGrids;

namespace vx {

struct CustomerListRange {
    QString From;
    QString To;  // empty: no upper limit
};

struct CustomerListRequest {
    CustomerListRange Code, Name, Register, Property;
    int Sort = 0;  // 0 code, 1 name, 2 registration code, 3 property; another value counts as code
};

// Code and name from the first to the last, registration code and property from empty to
// the last. Error 1020 ("Kliento") for an empty file.
CustomerListRequest customerListDefaults(TVexaBtrieve& aCust);

// Appends the title row after what the caller put in the title, fills the continuation
// header and the body (9 columns, the marker column first), and answers the rows listed.
// aCancelled is asked for each record after its progress step; a cancelled run answers
// -1 and leaves the grids to be thrown away.
int buildCustomerList(TVexaBtrieve& aCust, const CustomerListRequest& aRequest, TReportGrids& aGrids,
                      const std::function<bool()>& aCancelled = {},
                      const std::function<void(int aMax)>& aProgressStart = {},
                      const std::function<void()>& aProgressStep = {});

// Opens TCustomerPrintForm modally over aOwner and returns when it has closed. An empty
// customer file raises error 1020 and shows nothing.
void RunCustomerPrint(QWidget* aOwner);

}  // namespace vx

// TCustomerPrintForm ("Spausdinti"): the ranges "Nuo" and "Iki" of code, name,
// registration code and property (customer edits with the browser of TCustForm) and the
// sort. Execute lays the list into a new report viewer owned by the main form and closes
// the dialog; closing the dialog while the list is built drops the viewer too. With Ctrl
// held the viewer prints without a preview. Not created for an empty customer file (1020).
class TCustomerPrintForm : public TCustForm {
    Q_OBJECT
public:
    explicit TCustomerPrintForm(QWidget* aOwner);

    // Builds the list and shows it (or the 1097 text when nothing is listed), then closes.
    void F10Click();
    // The ranges and the sort as the controls hold them.
    vx::CustomerListRequest Request() const;

    TLookupEdit* elFrCode = nullptr;
    TLookupEdit* elFrName = nullptr;
    TLookupEdit* elFrRegister = nullptr;
    TLookupEdit* elFrProperty = nullptr;
    TLookupEdit* elToCode = nullptr;
    TLookupEdit* elToName = nullptr;
    TLookupEdit* elToRegister = nullptr;
    TLookupEdit* elToProperty = nullptr;
    QGroupBox* rgSort = nullptr;
    QButtonGroup* rgSortButtons = nullptr;  // ids 0..3 in the order of the sort keys

private:
    std::array<TLookupEdit*, 4> rangeBox(QGroupBox* aBox, const QString& aPrefix);
    void setDefaults(const vx::CustomerListRequest& aDefaults);

    vx::CustomerListRequest offered_;  // the ranges the dialog opened on
};

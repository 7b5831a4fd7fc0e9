#pragma once
// The customer-lookup dialog base: what a browser over the customer file shows of a
// customer (the columns in the order of the looked-up key, the edit's Tag 1 code, 2 name,
// 3 registration code, 4 property; their scaled widths; the one-line address) and
// TCustForm, the record-dialog base of every dialog that holds customer edits. The
// dialogs that hold customer edits and the customer list report read them. UI thread only.
#include "data/Cust_Dat.h"
#include "shell/Lookup.h"
#include "shell/RecordPicker.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLineEdit;
class TLookupEdit;
class TLookupListView;
struct TLookupItem;

namespace vx {

// The browser's seven columns.
enum class CustomerColumn { Code, Property, Name, Register, VatCode, Phone, Address };

struct CustomerColumnSpec {
    CustomerColumn Column;
    QString Caption;
    int BaseWidth;
};

// The columns for a lookup edit's Tag, the key's own column first; empty for another Tag.
std::vector<CustomerColumnSpec> customerLookupColumns(int aTag);
// A column's width for the form's client width.
int customerColumnWidth(int aBaseWidth, int aClientWidth, int aBase = 642);

// The five address lines joined: the first trimmed, each further non-empty one after ", ".
QString customerAddressText(const customer_record_type& aCustomer);
// The texts of the seven columns, in CustomerColumn order.
QStringList customerColumnTexts(const customer_record_type& aCustomer);

}  // namespace vx

// TCustForm: a record dialog whose customer edits (TLookupEdit, Tag = the customer field
// they hold, 1 to 4 as above) open a browser over CUST with their right button. The pick
// writes that field of the chosen customer into the edit; the form's record and mode stay
// as they were. While the browser is open it covers the group box and owns the navigation
// panel; another opening meanwhile is ignored. CUST is opened besides the
// descendant's files. Descendants bring their own controls.
class TCustForm : public TLookupForm {
    Q_OBJECT
public:
    TCustForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns);
    ~TCustForm() override;

    // A customer edit of the descendant: it searches CUST, and its right button (the
    // search image) opens the browser. Call before ControlsBuilt.
    void BindCustomerEdit(TLookupEdit* aEdit);
    // The right-button handler of the customer edits; a sender that is no TLookupEdit or
    // a Tag outside 1..4 does nothing.
    void sbCustomerClick(QObject* Sender);
    // Closes the browser (pick or cancel) and gives the panel and the size back.
    void LookupFromCustomerEnd();
    bool CustomerLookupOpen() const;

    // Runs with the form as sender after the browser has closed, when assigned: a
    // descendant shows details of the customer now in the edit.
    std::function<void(QObject* Sender)> OnPaint;

    // The property of a group box the descendant docks at the form's bottom ("alBottom");
    // it reads "alCustom" while the browser covers the form.
    static const char* const kAlignProperty;

    int jBottom = -1;  // index among the form's group boxes of the one switched; -1 none
    TLookupListView* LookupFromCustomer = nullptr;  // created with the form, shown only while open
    QPointer<QLineEdit> Active;                     // the edit that opened the browser
    QString tmpStr;                                 // the edit's text when it opened
    TKeyNumber cKey = keys::CUST::Code;             // CUST key of the browse, chosen by the edit's tag
    int cNo = 0;                                    // item written back: the edit's tag, 1..4

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void LookupFromCustomerSetData(const void* aRecord, TLookupItem& aItem) const;
    // After the browser went: a pick writes the chosen record's field into the edit (empty
    // when none was chosen or it went meanwhile); then the bottom box docks again, Save comes
    // back for an edited field and OnPaint runs.
    void customerPicked(int32_t aPosition);
    void customerListClosed();
    QString chosenText(int32_t position);
    void setBottomAlignment(bool aOpen);
    void fitBrowser();

    std::vector<vx::CustomerColumnSpec> columns_;
    vx::RecordPicker customerPicker_{*this, LookupFromCustomer, vx::keptList};
};

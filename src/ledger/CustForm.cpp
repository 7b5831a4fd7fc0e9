/*
 * Lets a customer edit be filled by browsing the customer file, and supplies the column layout and
 * texts that such a browser shows. A click on an edit's right button leads to sbCustomerClick,
 * which takes the key and columns from the edit's Tag and starts the picker; the picker calls back
 * for row texts, for the picked position and for the close. The edit, item number, key and columns
 * chosen at the start stay in members, because those callbacks read them later. The column and
 * text functions are also usable without the form.
 */
#include "ledger/CustForm.h"

#include "data/Data_Utl.h"
#include "data/Vexa_Dsc.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"

#include <QAction>
#include <QGroupBox>
#include <algorithm>
#include <array>
#include <memory>

namespace vx {

std::vector<CustomerColumnSpec> customerLookupColumns(int aTag)
{
    using C = CustomerColumn;
    const CustomerColumnSpec code{C::Code, QStringLiteral("Vardas"), 90};
    const CustomerColumnSpec property{C::Property, QStringLiteral("Požymis"), 70};
    const CustomerColumnSpec name{C::Name, QStringLiteral("Pavadinimas"), 120};
    const CustomerColumnSpec reg{C::Register, QStringLiteral("Įm.kodas"), 90};
    const CustomerColumnSpec vat{C::VatCode, QStringLiteral("PVM kodas"), 112};
    const CustomerColumnSpec phone{C::Phone, QStringLiteral("Tel."), 60};
    const CustomerColumnSpec address{C::Address, QStringLiteral("Adresas"), 200};
    switch (aTag) {
    case 1: return {code, property, name, reg, vat, phone, address};
    case 2: return {name, property, code, reg, vat, phone, address};
    case 3: return {reg, code, property, name, vat, phone, address};
    case 4: return {property, code, name, reg, vat, phone, address};
    default: return {};
    }
}

// Multiplies before dividing, since 90 / 642 alone would be 0 in integers. A base width of 90 in a
// 1284 wide form gives 180.
int customerColumnWidth(int aBaseWidth, int aClientWidth, int aBase) { return aClientWidth * aBaseWidth / aBase; }

QString customerAddressText(const customer_record_type& c)
{
    const QString lines[] = {c.Location.Address[0].text(), c.Location.Address[1].text(),
                             c.Location.Address[2].text(), c.Address22[0].text(), c.Address22[1].text()};
    QString text = lines[0].trimmed();
    for (int i = 1; i < 5; ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // Guards against a leading separator when the first line is empty: "", "A", "B" gives "A,
        // B".
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += line;
    }
    return text;
}

// The order has to follow the CustomerColumn enumerators, because callers use an enumerator's
// value as the index into this list. The descriptor is built at the first call and kept.
QStringList customerColumnTexts(const customer_record_type& c)
{
    static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
    constexpr int itemPhone = 9;
    return {c.Code.text(), c.Proprty.text(), c.Name.text(), c._Register.text(), c.newVATRegisterCode.text(),
            dataToString(*descr, &c, itemPhone), customerAddressText(c)};
}

}  // namespace vx

// ---- TCustForm ----------------------------------------------------------------------

namespace {

const QString kAlBottom = QStringLiteral("alBottom");
const QString kAlCustom = QStringLiteral("alCustom");

}  // namespace

const char* const TCustForm::kAlignProperty = "Align";

TCustForm::TCustForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns)
    : TLookupForm(aOwner, name, aUsedBtns)
{
    OpenBtrs(db_set_type{dbCUST});
    // The group box does not exist yet: the browser moves into it when it opens.
    LookupFromCustomer = vx::makeRecordBrowser(this, "LookupFromCustomer");
    jBottom = -1;
}

TCustForm::~TCustForm()
{
    // The browser may sit in the group box by now; deleting it here also takes it off that parent,
    // so it is not deleted twice. The pointer is cleared because the members, the picker among
    // them, go only after this body.
    delete LookupFromCustomer;
    LookupFromCustomer = nullptr;
}

void TCustForm::BindCustomerEdit(TLookupEdit* aEdit)
{
    aEdit->fBtr = Btr(dbCUST);
    aEdit->LeftButton()->setVisible(false);
    aEdit->RightButton()->setProperty("ImageIndex", 0);
    connect(aEdit->RightButton(), &QAction::triggered, this, [this, aEdit] { sbCustomerClick(aEdit); });
}

bool TCustForm::CustomerLookupOpen() const { return LookupFromCustomer && customerPicker_.Open(); }

// Does nothing while a browser is open, so Active, cNo and cKey cannot change under the running
// browse.
void TCustForm::sbCustomerClick(QObject* Sender)
{
    auto* edit = qobject_cast<TLookupEdit*>(Sender);
    TVexaBtrieve* cust = Btr(dbCUST);
    if (!edit || !cust || CustomerLookupOpen())
        return;
    Active = edit;
    tmpStr = edit->text();
    std::vector<vx::CustomerColumnSpec> columns = vx::customerLookupColumns(vx::controlTag(edit));
    // Leaves before cNo, cKey and columns_ are touched, so an unknown Tag does not disturb them.
    if (columns.empty())
        return;
    cNo = vx::controlTag(edit);
    // Only Tags 1 to 4 have columns, so the index stays within 0 to 3. Tag 3 picks the
    // registration code key.
    cKey = std::array{keys::CUST::Code, keys::CUST::Name, keys::CUST::Register, keys::CUST::Proprty}[cNo - 1];
    columns_ = std::move(columns);

    QStringList captions;
    QList<int> widths;
    for (const vx::CustomerColumnSpec& c : columns_) {
        captions << c.Caption;
        widths << vx::customerColumnWidth(c.BaseWidth, width());
    }
    // Done at each opening because the descendant creates the group box after this base's
    // constructor has run.
    if (gb && LookupFromCustomer->parentWidget() != gb)
        LookupFromCustomer->setParent(gb);
    vx::PickRequest r;
    r.File = cust;
    r.Key = cKey;
    r.Start = tmpStr;
    r.Columns = {captions, widths,
                 [this](const void* aRecord, TLookupItem& aItem) { LookupFromCustomerSetData(aRecord, aItem); }};
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { customerPicked(aPosition); };
    r.Closed = [this] { customerListClosed(); };
    // The browser covers the group box, or the form above the panel before the box exists.
    vx::PickPlace place{.Box = this, .InLayout = true};
    place.Lay = [this](TLookupListView*) { fitBrowser(); };
    customerPicker_.Start(place, "LookupFromCustomer", r);
    setBottomAlignment(true);
    // The form may not shrink below the navigation panel plus 16 pixels, and the upper limit is
    // lifted so that it can grow while browsing.
    setMinimumSize(NavPanel ? NavPanel->width() + 16 : 16, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TCustForm::LookupFromCustomerSetData(const void* aRecord, TLookupItem& aItem) const
{
    const auto& c = *static_cast<const customer_record_type*>(aRecord);
    const QStringList texts = vx::customerColumnTexts(c);
    // The texts come in enumerator order, the row wants browser order. For Tag 3 the caption is
    // texts[3], the registration code, and the first sub-item is texts[0], the code.
    aItem.Caption = texts[int(columns_.front().Column)];
    for (std::size_t i = 1; i < columns_.size(); ++i)
        aItem.SubItems << texts[int(columns_[i].Column)];
}

// Reads the record again by its position and takes item cNo from it. A record that can no longer
// be read gives an empty text, which customerPicked then writes into the edit.
QString TCustForm::chosenText(int32_t position)
{
    TVexaBtrieve* cust = Btr(dbCUST);
    if (!cust || !vx::readPicked(*cust, position, cKey))
        return {};
    QString text;
    Data2String(*cust, cust->Data(), uint8_t(cNo), text);
    return text;
}

void TCustForm::customerPicked(int32_t aPosition)
{
    const QString text = chosenText(aPosition);
    if (Active) {
        Active->setText(text);
        // In lookup mode the edits are only search values, so a pick marks nothing as changed.
        if (ldMode != ldLOOKUP) {
            Active->setModified(true);
            ChangesPending = true;
        }
    }
}

void TCustForm::LookupFromCustomerEnd() { customerPicker_.End(); }

void TCustForm::customerListClosed()
{
    setBottomAlignment(false);
    // A report dialog browses in lookup mode, where Save would do nothing.
    if (ldMode != ldLOOKUP && Active && Active->isModified() && sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
    // Comes last, so the handler finds the box docked again and Save already updated.
    if (OnPaint)
        OnPaint(this);
}

// Opening switches the first box marked "alBottom" and remembers its index; closing uses that
// index to switch it back. The form's group boxes must therefore keep their order while the
// browser is open.
void TCustForm::setBottomAlignment(bool aOpen)
{
    const QList<QGroupBox*> boxes = findChildren<QGroupBox*>();
    if (aOpen) {
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->property(kAlignProperty).toString() == kAlBottom) {
                boxes[i]->setProperty(kAlignProperty, kAlCustom);
                jBottom = i;
                return;
            }
        }
        return;
    }
    // The list is fetched anew at each call, so the remembered index is checked against its
    // present size.
    if (jBottom >= 0 && jBottom < boxes.size())
        boxes[jBottom]->setProperty(kAlignProperty, kAlBottom);
    jBottom = -1;
}

void TCustForm::fitBrowser()
{
    QWidget* area = LookupFromCustomer->parentWidget();
    if (area == gb && gb) {
        LookupFromCustomer->setGeometry(gb->rect().adjusted(2, 2, -2, -2));
        return;
    }
    // Leaves a 2 pixel margin: with the panel at y 200 the browser runs from 2 to 198. The clamp
    // to 0 covers a form smaller than the margins.
    const int bottom = NavPanel ? NavPanel->y() : height();
    LookupFromCustomer->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, bottom - 4));
}

void TCustForm::resizeEvent(QResizeEvent* e)
{
    TLookupForm::resizeEvent(e);
    if (CustomerLookupOpen())
        fitBrowser();
}

/*
 * Builds the dialog that collects the dates and ranges of the stock check, starts the check and
 * shows its report. The edits and check boxes are copied into one request by Request, and F10Click
 * hands that request with the open files to runProdCheck. The range edits can also be filled from
 * pickers laid over the page: a search click sets Active and the key and item numbers, openPicker
 * shows the list, and pickInto writes the chosen field into Active. Picking and running shut each
 * other out through browsing and inProgress.
 */
#include "maintenance/ProdChek.h"
#include "shell/RunMark.h"

#include "shell/Lookup.h"
#include "shell/RangeEdits.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prod_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/LedgerReportForm.h"
#include "purchases/DocBrowserRows.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace prodchek {
namespace {

constexpr uint16_t kReportNo = 1081;
const QString kCaption = QStringLiteral("Atsargų patikrinimas");
// The pickers' column widths are given for a dialog this wide.
constexpr int kDesignClientWidth = 458;

// Registers the form under its class name during static initialization; nothing in the code below
// reads the value.
const bool prodCheckFormRegistered = registerDialogClass<TProdCheckForm>(QStringLiteral("TProdCheckForm"));

struct PickerColumn {
    QString Caption;
    int Width;
};

// A picker's four columns: the number layout or the partner layout.
std::array<PickerColumn, 4> pickerColumns(bool aPurchases, bool aPartner)
{
    const PickerColumn date{QStringLiteral("Data"), aPurchases ? 70 : 65};
    const PickerColumn number{QStringLiteral("Nr."), 110};
    const PickerColumn partner{aPurchases ? QStringLiteral("Tiekėjas") : QStringLiteral("Pirkėjas"), 90};
    const PickerColumn content{QStringLiteral("Turinys"), 200};
    // The first column is the field the list is searched by, so it changes with the edit that
    // opened the picker: partner first for a partner range, document number first for a number
    // range.
    if (aPartner)
        return {partner, date, number, content};
    return {number, date, partner, content};
}

// The record at the browser's chosen row, into aRecord; false when there is none.
bool chosenRecord(int32_t position, TVexaBtrieve& aFile, int aKeyNo, void* aRecord)
{
    // Position 0 stands for no chosen row, so the file is not touched for it.
    if (position == 0)
        return false;
    TKeyBuff key{};
    int32_t ref = position;
    try {
        // Reads by record position rather than by key value; ref goes in holding the position and
        // the key buffer goes in empty.
        aFile.xGetRecord(TKeyNumber(uint8_t(aKeyNo)), key, ref, aRecord);
    } catch (const EBtrieveException& e) {
        // An invalid address means the position no longer leads to a record, which counts as no
        // choice. Every other database error goes on to the caller.
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        return false;
    }
    return aFile.IsamOK;
}

}  // namespace
}  // namespace prodchek

// The steps depend on each other: files are opened before anything reads them, the widgets exist
// before the defaults are set, and the defaults come before the closing cbClick. A thrown notice
// leaves the constructor, so no dialog appears.
TProdCheckForm::TProdCheckForm(QWidget* aOwner)
    : TProdForm(aOwner, QStringLiteral("TProdCheckForm"), {bbiPREV, bbiSAVE, bbiPRINT, bbiCANCEL})
{
    setWindowTitle(prodchek::kCaption);
    // The card file dbPDHD is not in this list, yet it is used a few lines below and in F10Click,
    // so Btr(dbPDHD) must already yield an open file here.
    OpenBtrs({dbCUST, dbACCT, dbPDLN, dbINVC, dbINLN, dbPCHD, dbPCLN});
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    TVexaBtrieve& invoices = *Btr(dbINVC);
    TVexaBtrieve& cards = *Btr(dbPDHD);

    const vx::ToolFrame frame = vx::buildToolFrame(*this);
    GroupBox1 = frame.Box;
    page_ = frame.Page;
    QGridLayout* grid = vx::toolPageGrid(frame);
    QVBoxLayout* outer = frame.Column;

    int line = 0;
    const auto pair = vx::addRangeEdits;

    // The dates, each made in the place of its image.
    const auto dateEdit = [&](const char* aImage, QLabel* aLabel, int aColumn) {
        auto* image = new QLabel(page_);
        image->setObjectName(QLatin1String(aImage));
        grid->addWidget(image, line, aColumn);
        // TDemoDate is built on the image label, then its control takes over the label's grid
        // cell. The label is only hidden, not deleted, because the date object was made with it.
        auto* date = new TDemoDate(image);
        grid->replaceWidget(image, date->GetControl());
        image->hide();
        aLabel->setBuddy(date->GetControl());
        return date;
    };
    auto* lFrDate = new QLabel(QStringLiteral("Nuo datos"), page_);
    lFrDate->setObjectName(QStringLiteral("lFrDate"));
    // The helper dateEdit captures line by reference, so both dates land in the current row; line
    // may only be advanced after the second one.
    grid->addWidget(lFrDate, line, 0);
    dtFrDate = dateEdit("frImage", lFrDate, 1);
    auto* lToDate = new QLabel(QStringLiteral("Iki"), page_);
    lToDate->setObjectName(QStringLiteral("lToDate"));
    grid->addWidget(lToDate, line, 2);
    dtToDate = dateEdit("toImage", lToDate, 3);
    ++line;
    std::tie(elFrProduct, elToProduct) = pair(grid, page_, QStringLiteral("Nuo prekės"), "elFrProduct", "elToProduct", 14);

    // Makes one group box with its check box, its mark and an empty grid for the range edits. The
    // check box and the mark come back through the reference parameters, the box and its grid as
    // the returned pair.
    const auto sourceBox = [&](const QString& aCaption, const char* aBox, const char* aCheck, const char* aImage,
                               QCheckBox*& aCheckBox, QLabel*& aMark) {
        auto* box = new QGroupBox(aCaption, page_);
        box->setObjectName(QLatin1String(aBox));
        auto* boxGrid = new QGridLayout(box);
        auto* head = new QHBoxLayout();
        aCheckBox = new QCheckBox(aCaption, box);
        aCheckBox->setObjectName(QLatin1String(aCheck));
        aMark = vx::runMark(box, aImage, QStyle::SP_DialogApplyButton, false, vx::kSmallRunMark);
        head->addWidget(aCheckBox);
        head->addWidget(aMark);
        head->addStretch(1);
        boxGrid->addLayout(head, 0, 0, 1, 4);
        boxGrid->setColumnStretch(1, 1);
        boxGrid->setColumnStretch(3, 1);
        // rowCount gives the first row below everything placed so far, so the boxes stack in the
        // order in which sourceBox is called.
        grid->addWidget(box, grid->rowCount(), 0, 1, 4);
        // Connected before the defaults are set, so ticking a box there already runs cbClick. By
        // then both check boxes and both marks must exist.
        connect(aCheckBox, &QCheckBox::toggled, this, [this] { cbClick(); });
        return std::pair{box, boxGrid};
    };
    QGridLayout* purchaseGrid = nullptr;
    std::tie(gbPurchases, purchaseGrid) =
        sourceBox(QStringLiteral("Įsigijimus"), "gbPurchases", "cbPurchases", "imPurchasesYes", cbPurchases, imPurchasesYes);
    std::tie(elFrPurchase, elToPurchase) =
        pair(purchaseGrid, gbPurchases, QStringLiteral("Nuo sąskaitos"), "elFrPurchase", "elToPurchase", 20);
    std::tie(elFrVendor, elToVendor) =
        pair(purchaseGrid, gbPurchases, QStringLiteral("Nuo tiekėjo"), "elFrVendor", "elToVendor", 10);
    QGridLayout* invoiceGrid = nullptr;
    std::tie(gbInvoices, invoiceGrid) =
        sourceBox(QStringLiteral("Išdavimus"), "gbInvoices", "cbInvoices", "imInvoiceYes", cbInvoices, imInvoiceYes);
    std::tie(elFrInvoice, elToInvoice) =
        pair(invoiceGrid, gbInvoices, QStringLiteral("Nuo sąskaitos"), "elFrInvoice", "elToInvoice", 20);
    std::tie(elFrCustomer, elToCustomer) =
        pair(invoiceGrid, gbInvoices, QStringLiteral("Nuo pirkėjo"), "elFrCustomer", "elToCustomer", 10);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The row after the last one takes the spare height, which keeps the inputs together at the
    // top.
    grid->setRowStretch(grid->rowCount(), 1);

    LookupPurchase = frame.addKeptList("LookupPurchase");
    LookupInvoice = frame.addKeptList("LookupInvoice");
    statusBar_ = new QStatusBar(GroupBox1);
    statusBar_->setObjectName(QStringLiteral("CheckStatusBar"));
    statusBar_->setSizeGripEnabled(false);
    StatusPanel = new QLabel(statusBar_);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar_->addWidget(StatusPanel, 1);
    outer->addWidget(statusBar_);

    for (TLookupEdit* e : {elFrPurchase, elToPurchase, elFrVendor, elToVendor}) {
        // Each edit searches in the file of its own group. The lambda captures the edit itself, so
        // the click handler knows which of the four asked.
        e->fBtr = &purchases;
        vx::onSearch(e, [this, e] { sbPurchaseClick(e); });
    }
    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elFrCustomer, elToCustomer}) {
        e->fBtr = &invoices;
        vx::onSearch(e, [this, e] { sbInvoiceClick(e); });
    }
    BindProductEditsOverPage({elFrProduct, elToProduct}, 2, page_);

    vx::setReportButtons(*this, [this] { F10Click(); });
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);

    // The defaults.
    cbPurchases->setChecked(purchases.RecordCount() > 0);
    // The ranges start out spanning the file: the From edit gets the field at the low end of the
    // key, the To edit the one at the high end. Items 6 and 1 are the same ones the run compares
    // and the picker writes back.
    elFrVendor->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, false));
    elToVendor->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, true));
    elFrPurchase->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, false));
    elToPurchase->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, true));
    dtFrDate->setDate(IntDate2DateTime(PeriodDates.BegDate));
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    // The check has nothing to compare without stock cards, so the constructor gives up here.
    if (cards.RecordCount() == 0)
        throw EVexadorNotice(1020, QStringLiteral("Atsargų kortelės"));
    // Only the first 10 characters are kept, the same length to which the run cuts product codes
    // when it compares them.
    elFrProduct->setText(vx::keyEndText(cards, keys::PDHD::ProdCodeStoreCtrlAcct, 2, false).left(10));
    elToProduct->setText(vx::keyEndText(cards, keys::PDHD::ProdCodeStoreCtrlAcct, 2, true).left(10));
    cbInvoices->setChecked(invoices.RecordCount() > 0);
    elFrCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, false));
    elToCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, true));
    // One of the two document files may be empty; its box then starts unticked. Only when both are
    // empty is the dialog refused.
    if (invoices.RecordCount() == 0 && purchases.RecordCount() == 0)
        throw EVexadorNotice(1020, QStringLiteral("Sąskaitos"));
    elFrInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, false));
    elToInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, true));
    Active = nullptr;
    // setChecked sends toggled only when the state changes, so a box that stays unticked would not
    // have updated its mark. This call sets both marks and the button in every case.
    cbClick();

    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(560, 420);
    PostAfterCreate();
}

TProdCheckForm::~TProdCheckForm() = default;

void TProdCheckForm::cbClick()
{
    const bool purchases = cbPurchases->isChecked();
    const bool invoices = cbInvoices->isChecked();
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(purchases || invoices);
    imPurchasesYes->setVisible(purchases);
    imInvoiceYes->setVisible(invoices);
}

// Takes a snapshot of the inputs. The ranges of an unticked group are copied as well; the run
// decides by the Purchases and Invoices flags whether to walk those documents.
prodchek::ProdCheckRequest TProdCheckForm::Request() const
{
    prodchek::ProdCheckRequest r;
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    r.FrProduct = elFrProduct->text();
    r.ToProduct = elToProduct->text();
    r.Purchases = cbPurchases->isChecked();
    r.FrPurchase = elFrPurchase->text();
    r.ToPurchase = elToPurchase->text();
    r.FrVendor = elFrVendor->text();
    r.ToVendor = elToVendor->text();
    r.Invoices = cbInvoices->isChecked();
    r.FrInvoice = elFrInvoice->text();
    r.ToInvoice = elToInvoice->text();
    r.FrCustomer = elFrCustomer->text();
    r.ToCustomer = elToCustomer->text();
    return r;
}

void TProdCheckForm::F10Click()
{
    // The guard keeps a second run, a run under an open picker and a run with both boxes unticked
    // from starting, whichever way this method was called.
    QToolButton* print = Button(bbiPRINT);
    if (inProgress || browsing() || (print && !print->isEnabled()))
        return;
    // The request and the files are locals that the run refers to without copying, so they must
    // stay alive until report.build has returned.
    const prodchek::ProdCheckRequest request = Request();
    const prodchek::ProdCheckFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbACCT), Btr(dbPCHD),
                                         Btr(dbPCLN), Btr(dbINVC), Btr(dbINLN)};
    // Clears the status text however the method is left, by return or by exception. It is declared
    // outside the inner block, so it acts after the run and report objects are gone.
    struct ClearStatus {
        QLabel* panel;
        ~ClearStatus() { panel->clear(); }
    } clearStatus{StatusPanel};
    // Remembers that the run was stopped, because close may only be called after the inner block
    // has destroyed the run and the report.
    bool stopped = false;
    {
        vx::DialogRun run(*this, GroupBox1, {print});
        vx::ReportRun report(*this, prodchek::kReportNo, prodchek::kCaption);
        report.setNothingWord(QStringLiteral("neatitikimo"));
        // The headings must be laid before the run: this call also empties the body grid to which
        // the findings are appended.
        prodchek::prodCheckHeads(report.viewer()->Grids, request.FrDate, request.ToDate);
        vx::RunHooks hooks = run.hooks();
        // repaint draws the label at once. update would wait for the event loop, and the text
        // would lag behind the document being checked.
        hooks.status = [this](const QString& aText) {
            StatusPanel->setText(aText);
            StatusPanel->repaint();
        };
        // A QPointer turns null when the viewer is destroyed, so closing the report window during
        // the run is noticed as a request to stop.
        QPointer<TReportForm> viewer = report.viewer();
        hooks.stopRequested = [this, viewer] { return !inProgress || !viewer; };
        try {
            report.build([&](TReportGrids& aGrids) {
                // The stop is only noted here and then passed on, so that report.build still sees
                // the run end by exception and not with a count.
                try {
                    return prodchek::runProdCheck(files, request, aGrids, hooks);
                } catch (const vx::RunStopped&) {
                    stopped = true;
                    throw;
                }
            });
        } catch (const EVexadorException& e) {
            if (e.ErrorCode() == 1093)
                ldError = 1093;
            throw;
        }
        // A close asked during the card check was refused: the dialog stays.
        run.end();
    }
    // Stopped during a document check: the report went with the run, the dialog goes too.
    if (stopped)
        close();
}

// ---- The range pickers ----------------------------------------------------------------------

bool TProdCheckForm::browsing() const
{
    // True while any of the three pickers is open: the product one or either document one.
    return ProductLookupOpen() || purchasePicker_.Open() || invoicePicker_.Open();
}

// Shared by both document pickers. Active must be set before the call, as its text is the starting
// point of the list and the later pick is written into it.
void TProdCheckForm::openPicker(vx::RecordPicker& aPicker, TVexaBtrieve& aFile, int aKeyNo, int aItem, bool aPartner,
                                bool aPurchases, std::function<void(TLookupItem&)> aRow)
{
    tmpStr = Active ? Active->text() : QString();
    vx::PickRequest r;
    r.File = &aFile;
    r.Key = TKeyNumber(uint8_t(aKeyNo));
    r.Start = tmpStr;
    for (const prodchek::PickerColumn& c : prodchek::pickerColumns(aPurchases, aPartner)) {
        r.Columns.Captions << c.Caption;
        // Scales the design width to the dialog's present one. At a width of 560, a column of 110
        // becomes 110 * 560 / 458 = 134. Multiplying first matters, since 560 / 458 alone would be
        // cut to 1.
        r.Columns.Widths << c.Width * width() / prodchek::kDesignClientWidth;
    }
    // The record pointer is left unused, because the row functions work from the files and the key
    // number.
    r.Columns.Row = [row = std::move(aRow)](const void*, TLookupItem& aItem) { row(aItem); };
    // aFile is captured by reference, so the file has to outlive the picker; the key and item
    // numbers are copied and stay those of this opening.
    r.PickedAt = [this, &aFile, aKeyNo, aItem](int32_t aPosition, TKeyNumber) {
        pickInto(aPosition, aFile, aKeyNo, aItem);
    };
    aPicker.Start(vx::PickPlace{.Box = GroupBox1, .InLayout = true, .Covered = {page_}}, "", r);
    // Lifts any maximum size of the dialog, so that it can be enlarged while the list is shown.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TProdCheckForm::pickInto(int32_t aPosition, TVexaBtrieve& aFile, int aKeyNo, int aItem)
{
    // The buffer has the file's full record size, as the read fills a whole record of whichever
    // file the picker was showing.
    QByteArray record(aFile.RecSize(), '\0');
    // Cleared first, so a pick without a record empties the edit instead of leaving its old text.
    tmpStr.clear();
    if (prodchek::chosenRecord(aPosition, aFile, aKeyNo, record.data())) {
        Data2String(aFile, record.constData(), uint8_t(aItem), tmpStr);
        tmpStr = tmpStr.trimmed();
    }
    if (Active)
        Active->setText(tmpStr);
}

// Ignores senders that are not edits of the purchase box, and clicks during a run or while another
// picker is open.
void TProdCheckForm::sbPurchaseClick(QObject* aSender)
{
    auto* edit = qobject_cast<TLookupEdit*>(aSender);
    if (!edit || !gbPurchases->isAncestorOf(edit) || browsing() || inProgress)
        return;
    Active = edit;
    const bool partner = edit == elFrVendor || edit == elToVendor;
    // Set before openPicker, since LookupPurchaseSetData reads rKeyNo whenever the list asks for a
    // row. A vendor edit uses key 5 and writes back item 6; a number edit uses 1 for both.
    rKeyNo = partner ? 5 : 1;
    rNo = partner ? 6 : 1;
    openPicker(purchasePicker_, *Btr(dbPCHD), rKeyNo, rNo, partner, true,
               [this](TLookupItem& aItem) { LookupPurchaseSetData(aItem); });
}

void TProdCheckForm::LookupPurchaseSetData(TLookupItem& aItem)
{
    vx::purchaseBrowserRow(*Btr(dbPCHD), *Btr(dbPCLN), TKeyNumber(uint8_t(rKeyNo)), aItem);
}

void TProdCheckForm::LookupPurchaseDblClick() { purchasePicker_.DblClick(); }

void TProdCheckForm::LookupPurchaseCancelClick() { LookupPurchaseEnd(); }

void TProdCheckForm::LookupPurchaseEnd() { purchasePicker_.End(); }

// The counterpart of sbPurchaseClick for the invoice box, under the same conditions.
void TProdCheckForm::sbInvoiceClick(QObject* aSender)
{
    auto* edit = qobject_cast<TLookupEdit*>(aSender);
    if (!edit || !gbInvoices->isAncestorOf(edit) || browsing() || inProgress)
        return;
    Active = edit;
    const bool partner = edit == elFrCustomer || edit == elToCustomer;
    // A customer edit uses key 4 and writes back item 5; a number edit uses 1 for both. These
    // differ from the purchase numbers, so the two pairs cannot be shared.
    iKeyNo = partner ? 4 : 1;
    iNo = partner ? 5 : 1;
    openPicker(invoicePicker_, *Btr(dbINVC), iKeyNo, iNo, partner, false,
               [this](TLookupItem& aItem) { LookupInvoiceSetData(aItem); });
}

void TProdCheckForm::LookupInvoiceSetData(TLookupItem& aItem)
{
    vx::invoiceBrowserRow(*Btr(dbINVC), *Btr(dbINLN), TKeyNumber(uint8_t(iKeyNo)), aItem);
}

void TProdCheckForm::LookupInvoiceDblClick() { invoicePicker_.DblClick(); }

void TProdCheckForm::LookupInvoiceCancelClick() { LookupInvoiceEnd(); }

void TProdCheckForm::LookupInvoiceEnd() { invoicePicker_.End(); }

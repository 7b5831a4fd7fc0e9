#include "purchases/Rep_Prch.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Prch_Dat.h"
#include "data/Vexa_DB.h"
#include "data/lBtrErr.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "purchases/DocBrowserRows.h"
#include "purchases/Rep_PrchReport.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

constexpr uint16_t kListReport = 1047;
constexpr uint16_t kDeductibleReport = 1068;
const QString kPurchasesCaption = QStringLiteral("Įsigijimo sąskaitų ataskaita");

const bool reportPurchasesFormRegistered =
    registerDialogClass<TReportPurchasesForm>(QStringLiteral("TReportPurchasesForm"), {.ShowAtOnce = true});

int32_t purchaseKeyDate(TVexaBtrieve& aFile, bool aLast)
{
    aFile.SetKeyNumber(keys::PCHD::Date);
    if (!(aLast ? aFile.LastRecord() : aFile.FirstRecord()))
        return TodayDate;
    return vx::rec<purchase_header_record_type>(aFile).Date;
}

// Column captions and width weights of a browser; widths share the client width.
struct WeightedColumn {
    QString Caption;
    int Weight;
};

vx::RecordSearchColumns weightedColumns(const std::vector<WeightedColumn>& aColumns, int aWidth,
                                        std::function<void(const void*, TLookupItem&)> aRow)
{
    int sum = 0;
    for (const WeightedColumn& c : aColumns)
        sum += c.Weight;
    vx::RecordSearchColumns out;
    for (const WeightedColumn& c : aColumns) {
        out.Captions << c.Caption;
        out.Widths << aWidth * c.Weight / sum;
    }
    out.Row = std::move(aRow);
    return out;
}

const WeightedColumn kPurchaseDateColumn{QStringLiteral("Data"), 80}, kPurchaseNoColumn{QStringLiteral("Nr."), 160},
    kSupplierColumn{QStringLiteral("Tiekėjas"), 112}, kPurchaseContentColumn{QStringLiteral("Turinys"), 184};

}  // namespace

TReportPurchasesForm::TReportPurchasesForm(QWidget* aOwner)
    : TReportInvPrchForm(aOwner, QStringLiteral("TReportPurchasesForm"),
                         {bbiPREV, bbiSAVE, bbiPRINT, bbiABBY, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kPurchasesCaption);
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbWDED, dbPCHD, dbPCLN});
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    TVexaBtrieve& customers = *Btr(dbCUST);
    TVexaBtrieve& cards = *Btr(dbPDHD);
    // The defaults come first: an empty file leaves nothing half built behind.
    if (purchases.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Įsigijimo sąskaitos"));
    if (customers.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Kliento"));

    const vx::ToolFrame frame = vx::buildToolFrame(*this);
    GroupBox1 = frame.Box;
    page_ = frame.Page;
    QGridLayout* grid = vx::toolPageGrid(frame);

    int line = 0;
    const auto pair = [&](const QString& aCaption, const char* aFrom, const char* aTo, int aLength) {
        auto* from = new TLookupEdit(page_);
        from->setObjectName(QLatin1String(aFrom));
        auto* to = new TLookupEdit(page_);
        to->setObjectName(QLatin1String(aTo));
        for (TLookupEdit* e : {from, to})
            e->setMaxLength(aLength);
        grid->addWidget(new QLabel(aCaption, page_), line, 0);
        grid->addWidget(from, line, 1);
        grid->addWidget(new QLabel(QStringLiteral("Iki"), page_), line, 2);
        grid->addWidget(to, line, 3);
        ++line;
        return std::pair{from, to};
    };
    std::tie(elFrInvoice, elToInvoice) = pair(QStringLiteral("Nuo sąskaitos"), "elFrInvoice", "elToInvoice", 20);
    std::tie(elFrStore, elToStore) = pair(QStringLiteral("Nuo sandėlio"), "elFrStore", "elToStore", 10);

    // The dates, each with the button of the purchase browser on the date key.
    const auto dateEdit = [&](const char* aImage, const char* aButton, QToolButton*& aLookup, int aColumn) {
        TDemoDate* date = vx::addDateEdit(page_, grid, line, aColumn, aImage, [&](QWidget* aBox) {
            return aLookup = vx::dateListButton(aBox, aButton);
        });
        date->setOnChange([this](QObject*) { dtDateChange(); });
        return date;
    };
    grid->addWidget(new QLabel(QStringLiteral("Nuo datos"), page_), line, 0);
    dtFrDate = dateEdit("frImage", "sbFrDate", sbFrDate, 1);
    grid->addWidget(new QLabel(QStringLiteral("Iki"), page_), line, 2);
    dtToDate = dateEdit("toImage", "sbToDate", sbToDate, 3);
    ++line;
    std::tie(elfrCustomer, elToCustomer) = pair(QStringLiteral("Nuo tiekėjo"), "elfrCustomer", "elToCustomer", 10);
    std::tie(elFrPty, elToPty) = pair(QStringLiteral("Nuo požymio"), "elFrPty", "elToPty", 10);

    auto* options = new QGridLayout();
    grid->addLayout(options, line++, 0, 1, 4);
    options->addWidget(vx::optionGroup(page_, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                       {QStringLiteral("Datą"), QStringLiteral("Tiekėją"), QStringLiteral("Sandėlį"),
                                        QStringLiteral("Prekę"), QStringLiteral("Požymį")},
                                       rgSort),
                       0, 0, 2, 1);
    gbStatus = new QGroupBox(QStringLiteral("Įtraukti būvį"), page_);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* boxes = new QVBoxLayout(gbStatus);
    const auto check = [&](const char* aName, const QString& aCaption) {
        auto* c = new QCheckBox(aCaption, gbStatus);
        c->setObjectName(QLatin1String(aName));
        boxes->addWidget(c);
        return c;
    };
    cbForward = check("cbForward", QStringLiteral("Paruošta"));
    cbOpen = check("cbOpen", QStringLiteral("Gauta"));
    cbReturned = check("cbReturned", QStringLiteral("Grąžinta"));
    cbClosed = check("cbClosed", QStringLiteral("Apmokėta"));
    cbMoved = check("cbMoved", QStringLiteral("Įkelta"));
    cbNot = check("cbNot", QStringLiteral("(NE)gauta"));
    options->addWidget(gbStatus, 0, 1, 2, 1);
    const QStringList noYes = {QStringLiteral("Ne"), QStringLiteral("Taip")};
    options->addWidget(vx::optionGroup(page_, "rgTax", QStringLiteral("Be PVM"), noYes, rgTax), 0, 2);
    options->addWidget(vx::optionGroup(page_, "rgForm", QStringLiteral("Forma"),
                                       {QStringLiteral("Sąrašas"), QStringLiteral("Įskaita")}, rgForm),
                       1, 2);
    options->addWidget(vx::optionGroup(page_, "rgGl", QStringLiteral("Tik užreg. ORŽ"), noYes, rgGl), 0, 3);
    options->addWidget(vx::optionGroup(page_, "rgWOSum", QStringLiteral("Be sumų"), noYes, rgWOSum), 1, 3);
    grid->addWidget(MakeEFormFileRow(page_, vx::purchaseEFormRegister()), line++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    LookupFromInvoice = frame.addKeptList("LookupFromInvoice");
    LookupFromCustomer = frame.addKeptList("LookupFromCustomer");

    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elfrCustomer, elToCustomer}) {
        e->fBtr = &purchases;
        vx::onSearch(e, [this, e] { sbInvoiceClick(e); });
    }
    connect(sbFrDate, &QToolButton::clicked, this, [this] { sbInvoiceClick(sbFrDate); });
    connect(sbToDate, &QToolButton::clicked, this, [this] { sbInvoiceClick(sbToDate); });
    for (TLookupEdit* e : {elFrPty, elToPty}) {
        e->fBtr = &customers;
        vx::onSearch(e, [this, e] { sbPropertyClick(e); });
    }
    BindProductEditsOverPage({elFrStore, elToStore}, 3, page_);

    // Defaults (the sort key's part comes with CreateForm).
    elfrCustomer->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, false));
    elToCustomer->setText(vx::keyEndText(purchases, keys::PCHD::FromCodeStatus, 6, true));
    elFrInvoice->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, false));
    elToInvoice->setText(vx::keyEndText(purchases, keys::PCHD::PrchCode, 1, true));
    dtFrDate->setDate(IntDate2DateTime(purchaseKeyDate(purchases, false)));
    dtToDate->setDate(IntDate2DateTime(purchaseKeyDate(purchases, true)));
    firstStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, false);
    lastStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, true);
    elFrPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, false));
    elToPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, true));
    if (elFrPty->text().isEmpty())
        elFrPty->setPlaceholderText(QStringLiteral("Nuo požymio"));

    vx::setReportButtons(*this, [this] { F10Click(false); });
    if (QToolButton* eform = EFormButton()) {
        eform->setToolTip(QStringLiteral("Abby Form Filler"));
        eform->disconnect(this);
        connect(eform, &QToolButton::clicked, this, [this] { F10Click(true); });
    }
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(700, 560);
    PostAfterCreate();
}

TReportPurchasesForm::~TReportPurchasesForm() = default;

void TReportPurchasesForm::CreateForm()
{
    TReportInvPrchForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgTax, rgForm, rgGl, rgWOSum})
        g->button(0)->setChecked(true);
    rgSortClick();
    dtDateChange();
}

QToolButton* TReportPurchasesForm::PreviewButton() const { return Button(bbiPRINT); }
QToolButton* TReportPurchasesForm::EFormButton() const { return Button(bbiABBY); }

void TReportPurchasesForm::setStoreRange(bool aEnabled)
{
    for (TLookupEdit* e : {elFrStore, elToStore}) {
        e->setEnabled(aEnabled);
        e->RightButton()->setEnabled(aEnabled);
    }
}

void TReportPurchasesForm::rgSortClick()
{
    const int sort = rgSort->checkedId();
    const bool all = sort == rep_prch::psDate || sort == rep_prch::psSupplier;
    cbForward->setChecked(all);
    cbOpen->setChecked(true);
    cbReturned->setChecked(true);
    cbClosed->setChecked(true);
    cbMoved->setChecked(all);
    cbNot->setChecked(all);
    const bool lines = sort == rep_prch::psStore || sort == rep_prch::psProduct;
    if (!lines) {
        elFrStore->setText(firstStore_);
        elToStore->setText(lastStore_);
    }
    setStoreRange(lines);
    dtDateChange();
}

void TReportPurchasesForm::dtDateChange()
{
    const QColor normal = QApplication::palette().base().color();
    dtFrDate->setColor(normal);
    dtToDate->setColor(normal);
    const bool wrong = dtToDate->Date() < dtFrDate->Date();
    if (wrong)
        dtFrDate->setColor(kDateErrorColor);
    if (QToolButton* preview = PreviewButton())
        preview->setEnabled(!wrong);
    // The product order lists products, not documents: the form has no place for them.
    if (QToolButton* eform = EFormButton())
        eform->setEnabled(!wrong && rgSort->checkedId() != rep_prch::psProduct);
}

rep_prch::PurchaseRegisterRequest TReportPurchasesForm::Request() const
{
    rep_prch::PurchaseRegisterRequest r;
    r.FrInvoice = elFrInvoice->text();
    r.ToInvoice = elToInvoice->text();
    r.FrStore = elFrStore->text();
    r.ToStore = elToStore->text();
    r.FrCustomer = elfrCustomer->text();
    r.ToCustomer = elToCustomer->text();
    r.FrPty = elFrPty->text();
    r.ToPty = elToPty->text();
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    r.Sort = rep_prch::PrchSort(std::max(0, rgSort->checkedId()));
    r.Status = {cbForward->isChecked(), cbOpen->isChecked(), cbReturned->isChecked(),
                cbClosed->isChecked(),  cbMoved->isChecked(), cbNot->isChecked()};
    r.WithoutVat = rgTax->checkedId() == 1;
    r.Deductible = rgForm->checkedId() == 1;
    r.OnlyGl = rgGl->checkedId() == 1;
    r.WithoutSums = rgWOSum->checkedId() == 1;
    return r;
}

void TReportPurchasesForm::F10Click(bool aEForm)
{
    if (inProgress || browsing() || !CheckLicence(pwREPORT))
        return;
    rep_prch::PurchaseRegisterRequest request = Request();
    request.EForm = aEForm;
    const rep_prch::PurchaseRegisterFiles files{Btr(dbPCHD), Btr(dbPCLN), Btr(dbCUST), Btr(dbWDED), Btr(dbPDHD)};
    vx::EFormValues values;
    if (aEForm)
        EFormHead(values, DefaultPurchase, request.FrDate, request.ToDate);
    const bool shown = vx::runDialogReport(
        *this,
        {.ReportNo = request.Deductible ? kDeductibleReport : kListReport,
         .Caption = kPurchasesCaption,
         .Options = GroupBox1,
         .Buttons = {PreviewButton(), EFormButton()}},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            return rep_prch::runPurchaseRegister(files, request, aGrids, aEForm ? &values : nullptr, aHooks);
        });
    // The file follows the report on the screen, and only with rows to give.
    if (aEForm && shown && !values.Rows.isEmpty())
        WriteEFormFile(values, vx::purchaseEFormRegister());
}

// ---- browsers ---------------------------------------------------------------------------

bool TReportPurchasesForm::browsing() const
{
    return ProductLookupOpen() || LookupFromInvoice->browsing() || LookupFromCustomer->browsing();
}

vx::PickPlace TReportPurchasesForm::overPage() const
{
    return {.Box = GroupBox1, .InLayout = true, .Covered = {page_}};
}

void TReportPurchasesForm::sbInvoiceClick(QWidget* aSender)
{
    if (browsing())
        return;
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    Active = aSender;
    std::vector<WeightedColumn> columns;
    int32_t start = 0;
    QString text;
    if (aSender == sbFrDate || aSender == sbToDate) {
        iKeyNo = 3;
        iNo = 3;
        columns = {kPurchaseDateColumn, kPurchaseNoColumn, kSupplierColumn, kPurchaseContentColumn};
        purchase_header_record_type h{};
        h.Date = DateTime2IntDate((aSender == sbFrDate ? dtFrDate : dtToDate)->Date());
        TKeyBuff key{};
        Record2Key(dbPCHD, &h, keys::PCHD::Date, key);
        purchases.SearchRecord(keys::PCHD::Date, key, start, &h);
        if (!purchases.IsamOK)
            start = 0;
    } else if (aSender == elFrInvoice || aSender == elToInvoice) {
        iKeyNo = 1;
        iNo = 1;
        columns = {kPurchaseNoColumn, kPurchaseDateColumn, kSupplierColumn, kPurchaseContentColumn};
        text = static_cast<TLookupEdit*>(aSender)->text();
    } else {
        iKeyNo = 5;
        iNo = 6;
        columns = {kSupplierColumn, kPurchaseDateColumn, kPurchaseNoColumn, kPurchaseContentColumn};
        text = static_cast<TLookupEdit*>(aSender)->text();
    }
    tmpStr = text;
    vx::PickRequest r;
    r.File = &purchases;
    r.Key = TKeyNumber(uint8_t(iKeyNo));
    r.Start = text;
    r.StartAt = start;
    r.Columns = weightedColumns(columns, GroupBox1->contentsRect().width(),
                                [this](const void*, TLookupItem& item) { LookupFromInvoiceSetData(item); });
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { purchasePicked(aPosition); };
    purchaseList_.Start(overPage(), "LookupFromInvoice", r);
}

void TReportPurchasesForm::LookupFromInvoiceSetData(TLookupItem& aItem)
{
    vx::purchaseBrowserRow(*Btr(dbPCHD), *Btr(dbPCLN), TKeyNumber(uint8_t(iKeyNo)), aItem);
}

void TReportPurchasesForm::LookupFromInvoiceDblClick() { purchaseList_.DblClick(); }

void TReportPurchasesForm::purchasePicked(int32_t aPosition)
{
    if (aPosition == 0)
        return;
    TVexaBtrieve& purchases = *Btr(dbPCHD);
    TKeyBuff key{};
    int32_t ref = aPosition;
    purchase_header_record_type h{};
    purchases.xGetRecord(TKeyNumber(uint8_t(iKeyNo)), key, ref, &h);
    if (!purchases.IsamOK)
        return;
    if (Active == sbFrDate || Active == sbToDate) {
        (Active == sbFrDate ? dtFrDate : dtToDate)->setDate(IntDate2DateTime(h.Date));
        dtDateChange();
    } else if (auto* edit = qobject_cast<TLookupEdit*>(Active.data())) {
        Data2String(purchases, &h, uint8_t(iNo), tmpStr);
        edit->setText(tmpStr.trimmed());
    }
}

void TReportPurchasesForm::LookupFromInvoiceCancelClick() { purchaseList_.End(); }

void TReportPurchasesForm::sbPropertyClick(TLookupEdit* aSender)
{
    if (browsing())
        return;
    Active = aSender;
    tmpStr = aSender->text();
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Proprty;
    r.Start = tmpStr;
    r.Columns = weightedColumns(
        {{QStringLiteral("Požymis"), 120}, {QStringLiteral("Vardas"), 120}, {QStringLiteral("Pavadinimas"), 276}},
        GroupBox1->contentsRect().width(), [this](const void*, TLookupItem& item) { LookupFromCustomerSetData(item); });
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { propertyPicked(aPosition); };
    propertyList_.Start(overPage(), "LookupFromCustomer", r);
}

void TReportPurchasesForm::LookupFromCustomerSetData(TLookupItem& aItem)
{
    TVexaBtrieve& customers = *Btr(dbCUST);
    QString texts[3];
    const uint8_t items[3] = {4, 1, 2};
    for (int i = 0; i < 3; ++i)
        Data2String(customers, customers.Data(), items[i], texts[i]);
    aItem.Caption = texts[0];
    aItem.SubItems = {texts[1], texts[2]};
}

void TReportPurchasesForm::LookupFromCustomerDblClick() { propertyList_.DblClick(); }

void TReportPurchasesForm::propertyPicked(int32_t aPosition)
{
    if (aPosition == 0)
        return;
    TVexaBtrieve& customers = *Btr(dbCUST);
    TKeyBuff key{};
    int32_t ref = aPosition;
    customers.xGetRecord(keys::CUST::Proprty, key, ref, customers.Data());
    if (!customers.IsamOK)
        return;
    Data2String(customers, customers.Data(), 4, tmpStr);
    if (auto* edit = qobject_cast<TLookupEdit*>(Active.data()))
        edit->setText(tmpStr.trimmed());
}

void TReportPurchasesForm::LookupFromCustomerCancelClick() { propertyList_.End(); }

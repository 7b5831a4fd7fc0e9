#include "purchases/Rep_Invc.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "purchases/DocBrowserRows.h"
#include "purchases/Rep_InvcReport.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ToolFrame.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

const QString kCaption = QStringLiteral("Sąskaitų ataskaita");

const bool reportInvoicesFormRegistered =
    registerDialogClass<TReportInvoicesForm>(QStringLiteral("TReportInvoicesForm"), {.ShowAtOnce = true});

int32_t keyDate(TVexaBtrieve& aFile, bool aLast)
{
    aFile.SetKeyNumber(keys::INVC::Date);
    if (!(aLast ? aFile.LastRecord() : aFile.FirstRecord()))
        return TodayDate;
    return vx::rec<invoice_header_record_type>(aFile).Date;
}

struct BrowserColumn {
    QString Caption;
    int Width;
};

vx::RecordSearchColumns browserColumns(const std::vector<BrowserColumn>& aColumns,
                                       std::function<void(const void*, TLookupItem&)> aRow)
{
    vx::RecordSearchColumns c;
    for (const BrowserColumn& b : aColumns) {
        c.Captions << b.Caption;
        c.Widths << b.Width;
    }
    c.Row = std::move(aRow);
    return c;
}

const BrowserColumn kDateColumn{QStringLiteral("Data"), 70}, kNoColumn{QStringLiteral("Nr."), 100},
    kBuyerColumn{QStringLiteral("Pirkėjas"), 92}, kContentColumn{QStringLiteral("Turinys"), 200};

}  // namespace

TReportInvoicesForm::TReportInvoicesForm(QWidget* aOwner)
    : TReportInvPrchForm(aOwner, QStringLiteral("TReportInvoicesForm"),
                         {bbiPREV, bbiSAVE, bbiPRINT, bbiABBY, bbiCANCEL, _bbiEXIT})
{
    setWindowTitle(kCaption);
    OpenBtrs({dbCUST, dbACCT, dbGLTH, dbGLTD, dbINVC, dbWDED, dbINLN, dbDCHD, dbDCLN});
    TVexaBtrieve& invoices = *Btr(dbINVC);
    TVexaBtrieve& customers = *Btr(dbCUST);
    TVexaBtrieve& cards = *Btr(dbPDHD);
    if (invoices.RecordCount() == 0)
        throw EVexadorException(1020, QStringLiteral("Sąskaitos"));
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
    std::tie(elFrPty, elToPty) = pair(QStringLiteral("Nuo požymio"), "elFrPty", "elToPty", 10);

    // The dates, each with the button of the invoice browser on the date key.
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
    std::tie(elfrCustomer, elToCustomer) = pair(QStringLiteral("Nuo pirkėjo"), "elfrCustomer", "elToCustomer", 10);

    const auto boxGroup = [&](const char* aName, const QString& aTitle) {
        auto* g = new QGroupBox(aTitle, page_);
        g->setObjectName(QLatin1String(aName));
        new QVBoxLayout(g);
        return g;
    };
    const auto check = [](QGroupBox* aGroup, const char* aName, const QString& aCaption) {
        auto* c = new QCheckBox(aCaption, aGroup);
        c->setObjectName(QLatin1String(aName));
        aGroup->layout()->addWidget(c);
        return c;
    };
    auto* options = new QGridLayout();
    grid->addLayout(options, line++, 0, 1, 4);
    options->addWidget(vx::optionGroup(page_, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                       {QStringLiteral("Datą"), QStringLiteral("Pirkėją"), QStringLiteral("Sandėlį"),
                                        QStringLiteral("Eilės Nr."), QStringLiteral("Pajamas"),
                                        QStringLiteral("Dienas"), QStringLiteral("Požymį"),
                                        QStringLiteral("Kont.sąsk"), QStringLiteral("Pož+sąsk"),
                                        QStringLiteral("Žurnalą"), QStringLiteral("Prekę")},
                                       rgSort),
                       0, 0, 4, 1);
    gbStatus = boxGroup("gbStatus", QStringLiteral("Įtraukti būvį"));
    cbForward = check(gbStatus, "cbForward", QStringLiteral("Paruošta"));
    cbOpen = check(gbStatus, "cbOpen", QStringLiteral("Išduota"));
    cbReturned = check(gbStatus, "cbReturned", QStringLiteral("Grąžinta"));
    cbClosed = check(gbStatus, "cbClosed", QStringLiteral("Apmokėta"));
    cbMoved = check(gbStatus, "cbMoved", QStringLiteral("Perkelta"));
    cbOrdered = check(gbStatus, "cbOrdered", QStringLiteral("Užsakyta"));
    cbWrittenOff = check(gbStatus, "cbWrittenOff", QStringLiteral("Nurašyta"));
    cbMovedWithPrice = check(gbStatus, "cbMovedWithPrice", QStringLiteral("Perkaina"));
    options->addWidget(gbStatus, 0, 1, 4, 1);
    const QStringList noYes = {QStringLiteral("Ne"), QStringLiteral("Taip")};
    options->addWidget(vx::optionGroup(page_, "rgSum", QStringLiteral("Tik sumas"), noYes, rgSum), 0, 2);
    gbDel = boxGroup("gbDel", QStringLiteral("Anuliuotas"));
    cbDelNo = check(gbDel, "cbDelNo", QStringLiteral("Ne"));
    cbDelYes = check(gbDel, "cbDelYes", QStringLiteral("Taip"));
    options->addWidget(gbDel, 1, 2);
    options->addWidget(vx::optionGroup(page_, "rgGl", QStringLiteral("Tik užregistruotas ORŽ"), noYes, rgGl), 2, 2);
    options->addWidget(vx::optionGroup(page_, "rgCr", QStringLiteral("Tik skolas"), noYes, rgCr), 3, 2);
    gbPrint = boxGroup("gbPrint", QStringLiteral("Spausdinti"));
    cbPrintCost = check(gbPrint, "cbPrintCost", QStringLiteral("Savikainą"));
    cbPrintProfit = check(gbPrint, "cbPrintProfit", QStringLiteral("Pelną"));
    cbPrintPc = check(gbPrint, "cbPrintPc", QStringLiteral("Pelno %"));
    cbPrintTransporter = check(gbPrint, "cbPrintTransporter", QStringLiteral("Vežėją"));
    options->addWidget(gbPrint, 0, 3, 2, 1);
    gbInvcType = boxGroup("gbInvcType", QStringLiteral("Įtraukti rūšį"));
    cbInvcTax = check(gbInvcType, "cbInvcTax", QStringLiteral("PVM"));
    cbInvcEmbarq = check(gbInvcType, "cbInvcEmbarq", QStringLiteral("Važtar."));
    cbInvcNoTax = check(gbInvcType, "cbInvcNoTax", QStringLiteral("ne PVM"));
    options->addWidget(gbInvcType, 2, 3, 2, 1);
    grid->addWidget(MakeEFormFileRow(page_, vx::salesEFormRegister()), line++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    LookupFromInvoice = frame.addKeptList("LookupFromInvoice");
    LookupFromCustomer = frame.addKeptList("LookupFromCustomer");

    for (TLookupEdit* e : {elFrInvoice, elToInvoice, elfrCustomer, elToCustomer}) {
        e->fBtr = &invoices;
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
    elfrCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, false));
    elToCustomer->setText(vx::keyEndText(invoices, keys::INVC::PayeeCodeStatus, 5, true));
    elFrInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, false));
    elToInvoice->setText(vx::keyEndText(invoices, keys::INVC::InvCode, 1, true));
    dtFrDate->setDate(IntDate2DateTime(keyDate(invoices, false)));
    dtToDate->setDate(IntDate2DateTime(keyDate(invoices, true)));
    firstStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, false);
    lastStore_ = vx::keyEndText(cards, keys::PDHD::StoreProdCodeCtrlAcct, 3, true);
    elFrStore->setText(firstStore_);
    elToStore->setText(lastStore_);
    elFrPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, false));
    elToPty->setText(vx::keyEndText(customers, keys::CUST::Proprty, 4, true));

    vx::setReportButtons(*this, [this] { F10Click(false); });
    if (QToolButton* preview = PreviewButton())
        preview->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
    if (QToolButton* eform = EFormButton()) {
        eform->setToolTip(QStringLiteral("Abby Form Filler"));
        eform->disconnect(this);
        connect(eform, &QToolButton::clicked, this, [this] { F10Click(true); });
    }
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    ldMode = ldLOOKUP;
    ControlsBuilt();
    resize(760, 600);
    PostAfterCreate();
}

TReportInvoicesForm::~TReportInvoicesForm() = default;

void TReportInvoicesForm::CreateForm()
{
    TReportInvPrchForm::CreateForm();
    rgSort->button(rep_invc::isDate)->setChecked(true);
    for (QButtonGroup* g : {rgSum, rgGl, rgCr})
        g->button(0)->setChecked(true);
    for (QCheckBox* c : {cbDelNo, cbInvcTax, cbInvcEmbarq, cbInvcNoTax})
        c->setChecked(true);
    rgSortClick();
    dtDateChange();
}

QToolButton* TReportInvoicesForm::PreviewButton() const { return Button(bbiPRINT); }
QToolButton* TReportInvoicesForm::EFormButton() const { return Button(bbiABBY); }

void TReportInvoicesForm::setStoreRange(bool aEnabled)
{
    for (TLookupEdit* e : {elFrStore, elToStore}) {
        e->setEnabled(aEnabled);
        e->RightButton()->setEnabled(aEnabled);
    }
}

void TReportInvoicesForm::rgSortClick()
{
    using namespace rep_invc;
    const int sort = rgSort->checkedId();
    const bool all = sort == isBuyer || sort == isNumber;
    const bool revenue = sort == isRevenue;
    for (QCheckBox* c : {cbForward, cbMoved, cbOrdered, cbWrittenOff, cbMovedWithPrice})
        c->setChecked(all);
    cbOpen->setChecked(true);
    cbClosed->setChecked(true);
    cbReturned->setChecked(!revenue);

    const bool lines = sort == isStore || sort == isAccount || sort == isPropertyAccount || sort == isProduct;
    if (!lines) {
        elFrStore->setText(firstStore_);
        elToStore->setText(lastStore_);
    }
    setStoreRange(lines);

    const bool sumsOnly = sort == isAccount || sort == isPropertyAccount || sort == isProduct;
    rgSum->button(0)->setEnabled(!sumsOnly);
    rgSum->button(1)->setEnabled(sort == isBuyer || sumsOnly);
    if (sumsOnly)
        rgSum->button(1)->setChecked(true);
    else if (sort != isBuyer)
        rgSum->button(0)->setChecked(true);

    rgCr->button(1)->setEnabled(revenue);
    if (!revenue)
        rgCr->button(0)->setChecked(true);
    dtDateChange();
}

void TReportInvoicesForm::dtDateChange()
{
    const QColor normal = QApplication::palette().base().color();
    dtFrDate->setColor(normal);
    dtToDate->setColor(normal);
    const bool wrong = dtToDate->Date() < dtFrDate->Date();
    if (wrong)
        dtFrDate->setColor(kDateErrorColor);
    if (QToolButton* preview = PreviewButton())
        preview->setEnabled(!wrong);
    if (QToolButton* eform = EFormButton())
        eform->setEnabled(!wrong);
}

rep_invc::SalesRegisterRequest TReportInvoicesForm::Request() const
{
    rep_invc::SalesRegisterRequest r;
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
    r.Sort = rep_invc::InvcSort(std::max(0, rgSort->checkedId()));
    r.Status = {cbForward->isChecked(), cbOpen->isChecked(),      cbReturned->isChecked(),
                cbClosed->isChecked(),  cbMoved->isChecked(),     cbOrdered->isChecked(),
                cbWrittenOff->isChecked(), cbMovedWithPrice->isChecked()};
    r.OnlySums = rgSum->checkedId() == 1;
    r.DelNo = cbDelNo->isChecked();
    r.DelYes = cbDelYes->isChecked();
    r.OnlyGl = rgGl->checkedId() == 1;
    r.OnlyDebts = rgCr->checkedId() == 1;
    r.PrintCost = cbPrintCost->isChecked();
    r.PrintProfit = cbPrintProfit->isChecked();
    r.PrintPc = cbPrintPc->isChecked();
    r.PrintTransporter = cbPrintTransporter->isChecked();
    r.KindTax = cbInvcTax->isChecked();
    r.KindWaybill = cbInvcEmbarq->isChecked();
    r.KindNoTax = cbInvcNoTax->isChecked();
    return r;
}

void TReportInvoicesForm::F10Click(bool aEForm)
{
    if (inProgress || browsing() || !CheckLicence(pwREPORT))
        return;
    rep_invc::SalesRegisterRequest request = Request();
    request.EForm = aEForm;
    vx::EFormValues values;
    if (aEForm)
        EFormHead(values, DefaultInvoice, request.FrDate, request.ToDate);
    const rep_invc::SalesRegisterFiles files{Btr(dbINVC), Btr(dbINLN), Btr(dbCUST), Btr(dbWDED), Btr(dbPDHD),
                                             Btr(dbACCT), Btr(dbGLTH), Btr(dbGLTD), Btr(dbDCHD), Btr(dbDCLN)};
    const bool shown = vx::runDialogReport(
        *this,
        {.ReportNo = rep_invc::kSalesRegisterReport,
         .Caption = kCaption,
         .Options = GroupBox1,
         .Buttons = {PreviewButton(), EFormButton()}},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            return rep_invc::runSalesRegister(files, request, aGrids, aEForm ? &values : nullptr, aHooks);
        });
    // The file follows the report on the screen, and only with rows to give.
    if (aEForm && shown && !values.Rows.isEmpty())
        WriteEFormFile(values, vx::salesEFormRegister());
}

// ---- browsers ---------------------------------------------------------------------------

bool TReportInvoicesForm::browsing() const
{
    return ProductLookupOpen() || LookupFromInvoice->browsing() || LookupFromCustomer->browsing();
}

vx::PickPlace TReportInvoicesForm::overPage() const
{
    return {.Box = GroupBox1, .InLayout = true, .Covered = {page_}};
}

void TReportInvoicesForm::sbInvoiceClick(QWidget* aSender)
{
    if (browsing())
        return;
    TVexaBtrieve& invoices = *Btr(dbINVC);
    Active = aSender;
    std::vector<BrowserColumn> columns;
    int32_t start = 0;
    QString text;
    if (aSender == sbFrDate || aSender == sbToDate) {
        iKeyNo = 2;
        columns = {kDateColumn, kNoColumn, kBuyerColumn, kContentColumn};
        invoice_header_record_type h{};
        h.Date = DateTime2IntDate((aSender == sbFrDate ? dtFrDate : dtToDate)->Date());
        TKeyBuff key{};
        Record2Key(dbINVC, &h, keys::INVC::Date, key);
        invoices.SearchRecord(keys::INVC::Date, key, start, &h);
        if (!invoices.IsamOK)
            start = 0;
    } else if (aSender == elFrInvoice || aSender == elToInvoice) {
        iKeyNo = 1;
        columns = {kNoColumn, kDateColumn, kBuyerColumn, kContentColumn};
        text = static_cast<TLookupEdit*>(aSender)->text();
    } else {
        iKeyNo = 4;
        columns = {kBuyerColumn, kDateColumn, kNoColumn, kContentColumn};
        text = static_cast<TLookupEdit*>(aSender)->text();
    }
    tmpStr = text;
    vx::PickRequest r;
    r.File = &invoices;
    r.Key = TKeyNumber(uint8_t(iKeyNo));
    r.Start = text;
    r.StartAt = start;
    r.Columns = browserColumns(columns, [this](const void*, TLookupItem& item) { LookupFromInvoiceSetData(item); });
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { invoicePicked(aPosition); };
    invoiceList_.Start(overPage(), "LookupFromInvoice", r);
}

void TReportInvoicesForm::LookupFromInvoiceSetData(TLookupItem& aItem)
{
    vx::invoiceBrowserRow(*Btr(dbINVC), *Btr(dbINLN), TKeyNumber(uint8_t(iKeyNo)), aItem);
}

void TReportInvoicesForm::LookupFromInvoiceDblClick() { invoiceList_.DblClick(); }

void TReportInvoicesForm::invoicePicked(int32_t aPosition)
{
    if (aPosition == 0)
        return;
    TVexaBtrieve& invoices = *Btr(dbINVC);
    TKeyBuff key{};
    int32_t ref = aPosition;
    invoice_header_record_type h{};
    invoices.xGetRecord(TKeyNumber(uint8_t(iKeyNo)), key, ref, &h);
    if (!invoices.IsamOK)
        return;
    if (Active == sbFrDate || Active == sbToDate) {
        (Active == sbFrDate ? dtFrDate : dtToDate)->setDate(IntDate2DateTime(h.Date));
        dtDateChange();
    } else if (auto* edit = qobject_cast<TLookupEdit*>(Active.data())) {
        Data2String(invoices, &h, iKeyNo == 1 ? 1 : 5, tmpStr);
        edit->setText(tmpStr.trimmed());
    }
}

void TReportInvoicesForm::LookupFromInvoiceCancelClick() { invoiceList_.End(); }

void TReportInvoicesForm::sbPropertyClick(TLookupEdit* aSender)
{
    if (browsing())
        return;
    Active = aSender;
    tmpStr = aSender->text();
    vx::PickRequest r;
    r.File = Btr(dbCUST);
    r.Key = keys::CUST::Proprty;
    r.Start = tmpStr;
    r.Columns = browserColumns(
        {{QStringLiteral("Požymis"), 80}, {QStringLiteral("Kodas"), 92}, {QStringLiteral("Pavadinimas"), 290}},
        [this](const void*, TLookupItem& item) { LookupFromCustomerSetData(item); });
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) { propertyPicked(aPosition); };
    propertyList_.Start(overPage(), "LookupFromCustomer", r);
}

void TReportInvoicesForm::LookupFromCustomerSetData(TLookupItem& aItem)
{
    TVexaBtrieve& customers = *Btr(dbCUST);
    QString texts[3];
    const uint8_t items[3] = {4, 1, 2};
    for (int i = 0; i < 3; ++i)
        Data2String(customers, customers.Data(), items[i], texts[i]);
    aItem.Caption = texts[0].trimmed();
    aItem.SubItems = {texts[1].trimmed(), texts[2].trimmed()};
}

void TReportInvoicesForm::LookupFromCustomerDblClick() { propertyList_.DblClick(); }

void TReportInvoicesForm::propertyPicked(int32_t aPosition)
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

void TReportInvoicesForm::LookupFromCustomerCancelClick() { propertyList_.End(); }

// TCreditReportForm: the dialog of the debts report (debts/DrCr_Rep.h).
#include "debts/DrCr_Rep.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Gnrl_Dat.h"
#include "data/Period_Dat.h"
#include "debts/DrCrLookup.h"
#include "ledger/LedgerReportForm.h"
#include "ledger/LedgerRun.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Report.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const bool registered = (RegisterDialog(QStringLiteral("TCreditReportForm"),
                                        {[](QWidget* owner, const TActionEntry&) -> QWidget* {
                                             auto* form = new TCreditReportForm(owner);
                                             form->show();
                                             return form;
                                         },
                                         false}),
                         true);

const QStringList kNoYes{QStringLiteral("Ne"), QStringLiteral("Taip")};

void colourEdit(QWidget* aEdit, const QColor& aColour)
{
    QPalette p = aEdit->palette();
    p.setColor(QPalette::Base, aColour);
    aEdit->setPalette(p);
}

}  // namespace

TCreditReportForm::TCreditReportForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TCreditReportForm"), {bbiSAVE, bbiPRINT, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Skolos"));
    OpenBtrs({dbCUST, dbACCT, dbDCHD, dbDCLN, dbINVC, dbPCHD});
    const vx::DebtsReportRequest defaults = vx::debtsReportDefaults(files(), TodayDate);

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    auto* box = new QVBoxLayout(GroupBox1);
    auto* ranges = new QGridLayout;
    box->addLayout(ranges);
    elFrAcct = vx::codeEdit(GroupBox1, QStringLiteral("elFrAcct"), QStringLiteral("Nuo sąskaitos"));
    elToAcct = vx::codeEdit(GroupBox1, QStringLiteral("elToAcct"), QStringLiteral("Iki"));
    elFrCode = vx::codeEdit(GroupBox1, QStringLiteral("elFrCode"), QStringLiteral("Nuo kodo"));
    elToCode = vx::codeEdit(GroupBox1, QStringLiteral("elToCode"), QStringLiteral("Iki"));
    elFrPty = vx::codeEdit(GroupBox1, QStringLiteral("elFrPty"), QStringLiteral("Nuo požymio"));
    elToPty = vx::codeEdit(GroupBox1, QStringLiteral("elToPty"), QStringLiteral("Iki"));
    auto* dateImage = new QLabel(GroupBox1);
    dateImage->setObjectName(QStringLiteral("dtImage"));
    eFrDate = new QLineEdit(GroupBox1);
    eFrDate->setObjectName(QStringLiteral("eFrDate"));
    eFrDate->setMaxLength(10);
    eFrDate->setFocusPolicy(Qt::ClickFocus);
    const std::pair<QString, QWidget*> cells[] = {
        {QStringLiteral("Nuo sąskaitos"), elFrAcct}, {QStringLiteral("Iki"), elToAcct},
        {QStringLiteral("Nuo kodo"), elFrCode},      {QStringLiteral("Iki"), elToCode},
        {QStringLiteral("Nuo požymio"), elFrPty},    {QStringLiteral("Iki"), elToPty},
        {QStringLiteral("Iki datos"), dateImage},    {QStringLiteral("nuo datos"), eFrDate},
    };
    for (int i = 0; i < 8; ++i) {
        ranges->addWidget(new QLabel(cells[i].first, GroupBox1), i / 2, (i % 2) * 2);
        ranges->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto* options = new QHBoxLayout;
    box->addLayout(options);
    QFormLayout* columns[2] = {new QFormLayout, new QFormLayout};
    options->addLayout(columns[0]);
    options->addLayout(columns[1]);
    rgSort = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgSort"), QStringLiteral("Pagal"),
                               {QStringLiteral("Klientą"), QStringLiteral("Kontr.sąsk."), QStringLiteral("Mums/mūsų"),
                                QStringLiteral("DB/CR"), QStringLiteral("Požymį")});
    rgDocs = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgDocs"), QStringLiteral("Dokumentus"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Be mokėjimų")});
    rgTerm = vx::addRadioGroup(GroupBox1, columns[0], QStringLiteral("rgTerm"), QStringLiteral("Terminas"),
                               {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Visus")});
    rgPaid = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgPaid"), QStringLiteral("Apmokėtus"), kNoYes);
    rgNull = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgNull"), QStringLiteral("Nulius"), kNoYes);
    rgNeg = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgNeg"), QStringLiteral("Neigiamus"),
                              {QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Vien")});
    rgMerge = vx::addRadioGroup(GroupBox1, columns[1], QStringLiteral("rgMerge"), QStringLiteral("Sudengti"), kNoYes);
    connect(rgDocs, &QButtonGroup::idToggled, this, [this](int, bool aOn) {
        if (aOn)
            rgDocsClick();
    });

    for (TLookupEdit* e : {elFrAcct, elToAcct, elFrCode, elToCode})
        connect(e->LeftButton(), &QAction::triggered, this, [this, e] { sbCodeClick(e); });
    for (TLookupEdit* e : {elFrPty, elToPty})
        connect(e->LeftButton(), &QAction::triggered, this, [this, e] { sbPropertyClick(e); });
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Peržiūrėti (+Ctrl - iš karto spausdinti)"));
        print->disconnect(this);
        connect(print, &QToolButton::clicked, this, [this] { F10Click(); });
    }
    if (QToolButton* save = Button(bbiSAVE)) {
        save->setToolTip(QStringLiteral("Pasirinkti"));
        save->setEnabled(false);
    }
    if (QToolButton* cancel = Button(bbiCANCEL)) {
        cancel->setToolTip(QStringLiteral("Grįžti"));
        cancel->setEnabled(false);
    }
    resize(620, 390);
    setMinimumHeight(390);

    dtToDate = new TDemoDate(dateImage);
    const QDate earliest = IntDate2DateTime(PeriodDates.BegDate);
    if (earliest.isValid())
        dtToDate->setMinDate(earliest);
    dtToDate->setDate(IntDate2DateTime(defaults.ToDate));
    dtToDate->setOnChange([this](QObject*) { dtDateChange(); });
    connect(eFrDate, &QLineEdit::textChanged, this, [this] { dtDateChange(); });
    elFrAcct->setText(defaults.FrAcct);
    elToAcct->setText(defaults.ToAcct);
    elFrCode->setText(defaults.FrCode);
    elToCode->setText(defaults.ToCode);
    elFrPty->setText(defaults.FrPty);
    elToPty->setText(defaults.ToPty);
    ControlsBuilt();
    dtDateChange();
    PostAfterCreate();
}

void TCreditReportForm::CreateForm()
{
    TPookupForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgDocs, rgPaid, rgNull, rgTerm, rgNeg, rgMerge})
        g->button(0)->setChecked(true);
    rgDocsClick();
}

vx::DebtsReportFiles TCreditReportForm::files() const
{
    return {Btr(dbCUST), Btr(dbACCT), Btr(dbDCHD), Btr(dbDCLN), Btr(dbINVC), Btr(dbPCHD)};
}

void TCreditReportForm::rgDocsClick()
{
    QAbstractButton* all = rgTerm->button(int(vx::DebtsTerm::All));
    const bool withDocs = rgDocs->checkedId() != int(vx::DebtsDocs::No);
    if (!withDocs && all->isChecked())
        rgTerm->button(int(vx::DebtsTerm::No))->setChecked(true);
    all->setEnabled(withDocs);
}

void TCreditReportForm::dtDateChange()
{
    const QColor normal = palette().color(QPalette::Base);
    dtToDate->setColor(normal);
    colourEdit(eFrDate, normal);
    int errorAt = 0;
    const int32_t from = Str2IntDate(eFrDate->text().trimmed(), errorAt);
    const bool badFrom = errorAt != 0;
    const bool reversed = !badFrom && from != 0 && DateTime2IntDate(dtToDate->Date()) < from;
    if (reversed) {
        dtToDate->setColor(kDateErrorColor);
        colourEdit(eFrDate, kDateErrorColor);
    } else if (badFrom) {
        colourEdit(eFrDate, kDateErrorColor);
    }
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(!reversed && !badFrom);
}

vx::DebtsReportRequest TCreditReportForm::Request() const
{
    vx::DebtsReportRequest r;
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrPty = elFrPty->text();
    r.ToPty = elToPty->text();
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    int errorAt = 0;
    r.FrDate = Str2IntDate(eFrDate->text().trimmed(), errorAt);
    auto chosen = [](const QButtonGroup* g) { return std::max(0, g->checkedId()); };
    r.Order = vx::DebtsOrder(chosen(rgSort));
    r.Docs = vx::DebtsDocs(chosen(rgDocs));
    r.Paid = chosen(rgPaid) == 1;
    r.Nulls = chosen(rgNull) == 1;
    r.Term = vx::DebtsTerm(chosen(rgTerm));
    r.Negatives = vx::DebtsNegatives(chosen(rgNeg));
    r.Merge = chosen(rgMerge) == 1;
    return r;
}

void TCreditReportForm::F10Click()
{
    if (inProgress || LookupFromDrCr || LookupFromCustomer || !CheckLicence(pwREPORT))
        return;
    const vx::DebtsReportRequest request = Request();
    bool progressShown = false;
    GroupBox1->setEnabled(false);
    inProgress = true;
    auto end = [&] {
        inProgress = false;
        if (progressShown)
            ProgressStop();
        GroupBox1->setEnabled(true);
    };
    try {
        vx::ReportRun report(*this, vx::kDebtsReport, QStringLiteral("Skolos įmonei"));
        vx::RunHooks hooks;
        hooks.progressStart = [this, &progressShown](int aMaximum, const QString& aTitle) {
            if (progressShown)
                ProgressStop();
            ProgressStart(aTitle, std::max(aMaximum, 1));
            fPB->setTextVisible(true);
            progressShown = true;
        };
        hooks.progressStep = [this] { ProgressStep(1); };
        hooks.status = [this](const QString& aText) { fPB->setFormat(aText); };
        QPointer<TReportForm> viewer = report.viewer();
        hooks.stopRequested = [this, viewer] { return !inProgress || !viewer; };
        report.build([&](TReportGrids& aGrids) { return vx::buildDebtsReport(files(), request, aGrids, hooks); });
    } catch (...) {
        end();
        throw;
    }
    const bool stopped = !inProgress;
    end();
    if (stopped)
        close();  // the viewer went with the stopped run
}

void TCreditReportForm::sbCodeClick(TLookupEdit* aEdit)
{
    if (LookupFromDrCr || LookupFromCustomer || inProgress)
        return;
    Active = aEdit;
    sKeyNo = aEdit == elFrAcct || aEdit == elToAcct ? keys::DCHD::CtrlAcctCodeType : keys::DCHD::CodeCtrlAcctType;
    SaveButtonsAndSize();
    LookupFromDrCr = vx::startDebtCardLookup(GroupBox1, *Btr(dbDCHD), *Btr(dbCUST), sKeyNo, aEdit->text(),
                                             std::max(GroupBox1->width(), 458), 182);
    LookupFromDrCr->OnDblClick = [this](TLookupListView*) { LookupDblClick(); };
    LookupFromDrCr->OnCancel = [this](TLookupListView*) { LookupCancelClick(); };
    SetLookupButtons(LookupFromDrCr);
    LookupFromDrCr->setGeometry(GroupBox1->rect());
    LookupFromDrCr->show();
    LookupFromDrCr->raise();
    LookupFromDrCr->setFocus();
}

void TCreditReportForm::sbPropertyClick(TLookupEdit* aEdit)
{
    if (LookupFromDrCr || LookupFromCustomer || inProgress)
        return;
    Active = aEdit;
    SaveButtonsAndSize();
    auto* list = new TLookupListView(GroupBox1);
    list->setObjectName(QStringLiteral("LookupFromCustomer"));
    LookupFromCustomer = list;
    const int w = std::max(GroupBox1->width(), 464);
    list->setColumns({QStringLiteral("Požymis"), QStringLiteral("Vardas"), QStringLiteral("Pavadinimas")},
                     {w * 90 / 464, w * 90 / 464, w * 284 / 464});
    TVexaBtrieve& customers = *Btr(dbCUST);
    list->OnSetData = [&customers](TLookupListView*, TLookupItem& item) {
        const auto& c = vx::rec<customer_record_type>(customers);
        item.Caption = c.Proprty.text();
        item.SubItems << c.Code.text() << c.Name.text();
    };
    list->OnDblClick = [this](TLookupListView*) { LookupDblClick(); };
    list->OnCancel = [this](TLookupListView*) { LookupCancelClick(); };
    SetLookupButtons(list);
    list->setGeometry(GroupBox1->rect());
    list->show();
    list->raise();
    list->LookupStart(&customers, keys::CUST::Proprty, aEdit->text(), 0);
    list->setFocus();
}

void TCreditReportForm::LookupDblClick()
{
    if (LookupFromDrCr) {
        const QString code = vx::pickedDebtCardCode(*Btr(dbDCHD), sKeyNo, LookupFromDrCr->chosenPosition());
        if (Active && !code.isEmpty())
            Active->setText(code);
    } else if (LookupFromCustomer) {
        TVexaBtrieve& customers = *Btr(dbCUST);
        const int32_t at = LookupFromCustomer->chosenPosition();
        if (Active && at != 0 && customers.GetDirect(at))
            Active->setText(vx::rec<customer_record_type>(customers).Proprty.text());
    }
    closeLookup();
}

void TCreditReportForm::LookupCancelClick() { closeLookup(); }

void TCreditReportForm::closeLookup()
{
    for (TLookupListView** list : {&LookupFromDrCr, &LookupFromCustomer}) {
        if (!*list)
            continue;
        (*list)->LookupEnd();
        (*list)->hide();
        (*list)->deleteLater();
        *list = nullptr;
        RestoreButtonsAndSize();
    }
}

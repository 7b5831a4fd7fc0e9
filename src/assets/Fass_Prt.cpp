#include "assets/Fass_Prt.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace {

const bool reportFixedAssetsFormRegistered =
    registerDialogClass<TReportFixedAssetsForm>(QStringLiteral("TReportFixedAssetsForm"), {.ShowAtOnce = true});

// The browser's columns: caption, width on a client 428 wide, and the FAHD item shown.
struct BrowserColumn {
    const char* Caption;
    int Width;
    uint8_t Item;
};
constexpr BrowserColumn kColumns[] = {
    {"Kodas", 90, 2}, {"Sąskaita", 70, 1}, {"Atsa-", 60, 4}, {"kingas", 120, 6}, {"Pavadinimas", 88, 3}};
constexpr int kColumnBase = 428;

// The columns in the order of the browser's key.
std::array<int, 5> columnOrder(int aKeyNo)
{
    switch (aKeyNo) {
    case 1: return {1, 0, 2, 3, 4};
    case 4: return {2, 3, 0, 1, 4};
    default: return {0, 1, 2, 3, 4};
    }
}

}  // namespace

TReportFixedAssetsForm::TReportFixedAssetsForm(QWidget* aOwner)
    : TPookupForm(aOwner, QStringLiteral("TReportFixedAssetsForm"), {bbiSAVE, bbiPRINT, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Ilgalaikio turto ataskaita"));
    OpenBtrs({dbACCT, dbGLTH, dbGLTD, dbFAHD, dbFALN});
    // The defaults first: an empty asset file leaves no dialog half built.
    const vx::fa::ListDefaults defaults = vx::fa::listDefaults(*Btr(dbFAHD));

    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    auto* form = new QFormLayout(GroupBox1);

    const auto range = [&](const char* aFrom, const char* aTo, const QString& aCaption, const QString& aFromHint,
                           const QString& aToHint, int aKeyNo, int aLength) {
        TLookupEdit* from = vx::codeEdit(GroupBox1, QLatin1String(aFrom), aFromHint);
        TLookupEdit* to = vx::codeEdit(GroupBox1, QLatin1String(aTo), aToHint);
        for (TLookupEdit* e : {from, to}) {
            e->setMaxLength(aLength);
            e->setProperty("keyNo", aKeyNo);
            vx::onSearch(e, [this, e] { sbFixedAssetsClick(e); });
        }
        form->addRow(aCaption, vx::pairRow(GroupBox1, from, to, QStringLiteral("Iki")));
        return std::pair{from, to};
    };
    std::tie(elFrAcct, elToAcct) =
        range("elFrAcct", "elToAcct", QStringLiteral("Nuo sąskaitos"), QStringLiteral("Nuo kontrolinės sąskaitos"),
              QStringLiteral("Iki kontrolinės sąskaitos"), 1, int(code_type::MaxLength));
    std::tie(elFrCode, elToCode) =
        range("elFrCode", "elToCode", QStringLiteral("Nuo kodo"),
              QStringLiteral("Nuo ilgalaikio turto inventorinio numerio (kodo)"),
              QStringLiteral("Iki ilgalaikio turto inventorinio numerio (kodo)"), 2, int(code_type::MaxLength));
    std::tie(elFrPerson, elToPerson) =
        range("elFrPerson", "elToPerson", QStringLiteral("Nuo atsakingo"),
              QStringLiteral("Nuo atsakingo už ilgalaikį turtą"), QStringLiteral("Iki atsakingo už ilgalaikį turtą"), 4,
              int(person_code_type::MaxLength));

    auto* frImage = new QLabel(GroupBox1);
    frImage->setObjectName(QStringLiteral("frImage"));
    auto* toImage = new QLabel(GroupBox1);
    toImage->setObjectName(QStringLiteral("toImage"));
    form->addRow(QStringLiteral("Naudojama nuo"), vx::pairRow(GroupBox1, frImage, toImage, QStringLiteral("Data")));

    rgSort = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti pagal"),
                               {QStringLiteral("Sąskaitą"), QStringLiteral("Atsakingą")});
    const auto checks = [&](const QString& aTitle, std::initializer_list<std::pair<QCheckBox**, const char*>> aBoxes,
                            std::initializer_list<const char*> aNames) {
        auto* box = new QGroupBox(aTitle, GroupBox1);
        auto* row = new QHBoxLayout(box);
        auto name = aNames.begin();
        for (const auto& [field, caption] : aBoxes) {
            *field = new QCheckBox(QString::fromUtf8(caption), box);
            (*field)->setObjectName(QLatin1String(*name++));
            row->addWidget(*field);
        }
        row->addStretch(1);
        form->addRow(box);
    };
    checks(QStringLiteral("Spausdinti"),
           {{&cbPrintCode, "Kodą"}, {&cbPrintStartDate, "Pradžios datą"}, {&cbPrintEndDate, "Pabaigos"}},
           {"cbPrintCode", "cbPrintStartDate", "cbPrintEndDate"});
    checks(QStringLiteral("Įtraukti"),
           {{&cbUsed, "Naudojamą"},
            {&cbMarked, "Pažymėtą"},
            {&cbNotUsed, "Nenaudojamą"},
            {&cbFinished, "Baigtą"},
            {&cbDepr, "Skaičiuotą"}},
           {"cbUsed", "cbMarked", "cbNotUsed", "cbFinished", "cbDepr"});

    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
    elFrPerson->setText(defaults.FrPerson);
    elToPerson->setText(defaults.ToPerson);
    elFrCode->setText(defaults.FrCode);
    elToCode->setText(defaults.ToCode);
    elFrAcct->setText(defaults.FrAcct);
    elToAcct->setText(defaults.ToAcct);
    dtFrDate->setDate(IntDate2DateTime(defaults.FrDate));
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    for (QCheckBox* c : {cbPrintCode, cbUsed, cbMarked})
        c->setChecked(true);

    vx::setReportButtons(*this, [this] { F10Click(); });
    ControlsBuilt();
    // The base lights the buttons of a record; a report has none and is always offered.
    if (QToolButton* print = Button(bbiPRINT))
        print->setEnabled(true);
    resize(560, 420);
    PostAfterCreate();
}

TReportFixedAssetsForm::~TReportFixedAssetsForm() = default;

vx::fa::ListRequest TReportFixedAssetsForm::Request() const
{
    vx::fa::ListRequest r;
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrPerson = elFrPerson->text();
    r.ToPerson = elToPerson->text();
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.Date = DateTime2IntDate(dtToDate->Date());
    r.Sort = rgSort->checkedId() == 1 ? vx::fa::ListSort::Person : vx::fa::ListSort::Account;
    r.PrintCode = cbPrintCode->isChecked();
    r.PrintStartDate = cbPrintStartDate->isChecked();
    r.PrintEndDate = cbPrintEndDate->isChecked();
    r.Used = cbUsed->isChecked();
    r.Marked = cbMarked->isChecked();
    r.NotUsed = cbNotUsed->isChecked();
    r.Finished = cbFinished->isChecked();
    r.Depr = cbDepr->isChecked();
    return r;
}

void TReportFixedAssetsForm::F10Click()
{
    if (inProgress || LookupFromFixedAssets || !CheckLicence(pwREPORT))
        return;
    const vx::fa::ListRequest request = Request();
    const vx::fa::ListFiles files{*Btr(dbFAHD), *Btr(dbFALN), *Btr(dbACCT)};
    vx::runDialogReport(*this,
                        {.ReportNo = vx::fa::kAssetListReport,
                         .Caption = QStringLiteral("Ilgalaikis turtas"),
                         .Options = GroupBox1},
                        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                            return vx::fa::buildAssetList(request, files, aGrids, aHooks);
                        });
}

// ---- the asset browser ------------------------------------------------------------------

void TReportFixedAssetsForm::sbFixedAssetsClick(TLookupEdit* aEdit)
{
    if (inProgress || LookupFromFixedAssets)
        return;
    Active = aEdit;
    iKeyNo = aEdit->property("keyNo").toInt();
    tmpStr = aEdit->text();
    auto* list = new TLookupListView(GroupBox1);
    list->setObjectName(QStringLiteral("LookupFromFixedAssets"));
    LookupFromFixedAssets = list;
    const int client = GroupBox1->contentsRect().width();
    QStringList captions;
    QList<int> widths;
    for (int c : columnOrder(iKeyNo)) {
        captions << QString::fromUtf8(kColumns[c].Caption);
        widths << client * kColumns[c].Width / kColumnBase;
    }
    list->setColumns(captions, widths);
    list->OnSetData = [this](TLookupListView*, TLookupItem& item) { LookupFromFixedAssetsSetData(item); };
    list->OnDblClick = [this](TLookupListView*) { LookupFromFixedAssetsDblClick(); };
    list->OnCancel = [this](TLookupListView*) { LookupFromFixedAssetsCancelClick(); };
    SaveButtonsAndSize();
    list->LookupStart(Btr(dbFAHD), TKeyNumber(uint8_t(iKeyNo)), tmpStr, 0);
    SetLookupButtons(list);
    list->setGeometry(GroupBox1->rect());
    list->show();
    list->raise();
    list->setFocus();
}

void TReportFixedAssetsForm::LookupFromFixedAssetsSetData(TLookupItem& aItem)
{
    TVexaBtrieve& cards = *Btr(dbFAHD);
    QStringList cells;
    for (int c : columnOrder(iKeyNo)) {
        QString text;
        Data2String(cards, cards.Data(), kColumns[c].Item, text);
        cells << text.trimmed();
    }
    aItem.Caption = cells.takeFirst();
    aItem.SubItems = cells;
}

void TReportFixedAssetsForm::LookupFromFixedAssetsDblClick()
{
    if (!LookupFromFixedAssets)
        return;
    TVexaBtrieve& cards = *Btr(dbFAHD);
    const int32_t position = LookupFromFixedAssets->chosenPosition();
    tmpStr.clear();
    if (position != 0) {
        TKeyBuff key{};
        int32_t ref = position;
        cards.xGetRecord(TKeyNumber(uint8_t(iKeyNo)), key, ref, cards.Data());
        if (cards.IsamOK)
            Data2String(cards, cards.Data(), uint8_t(iKeyNo), tmpStr);
    }
    if (Active)
        Active->setText(tmpStr.trimmed());
    LookupFromFixedAssetsEnd();
}

void TReportFixedAssetsForm::LookupFromFixedAssetsCancelClick() { LookupFromFixedAssetsEnd(); }

void TReportFixedAssetsForm::LookupFromFixedAssetsEnd()
{
    if (!LookupFromFixedAssets)
        return;
    TLookupListView* list = LookupFromFixedAssets;
    LookupFromFixedAssets = nullptr;
    list->LookupEnd();
    list->hide();
    list->deleteLater();
    RestoreButtonsAndSize();
    if (Active)
        Active->setFocus();
}

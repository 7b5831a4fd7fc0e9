/*
 * Builds the dialog the asset reports share, fills it from the register, and turns it into an
 * AssetSelection or a text of the choices made. The constructor opens the files, takes the
 * defaults and lays out the range edits and dates; the check boxes come into being in setDefaults,
 * so Selection and Choices must wait for that call. A click on an edit's search stores the edit,
 * its key number and its text in Active, iKeyNo and tmpStr, and the browser's columns, rows and
 * pick are worked out from that state.
 */
#include "assets/FAssRangeForm.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/FAss_Dat.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/ReportChoices.h"
#include "shell/mmDropDownPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFixedAssetsRangeForm::TFixedAssetsRangeForm(QWidget* aOwner, const QString& aName, const QString& aCaption,
                                             const db_set_type& aFiles, const vx::fa::AssetBrowserLayout& aBrowser,
                                             std::initializer_list<TsbName> aButtons)
    : TPookupForm(aOwner, aName, aButtons), browser_(aBrowser)
{
    setWindowTitle(aCaption);
    OpenBtrs(aFiles);
    // The defaults first: an empty asset file leaves no dialog half built.
    defaults_ = vx::fa::listDefaults(*Btr(dbFAHD));
    auto* layout = new QVBoxLayout(this);
    if (NavPanel)
        layout->addWidget(NavPanel);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1, 1);
    Fields = new QFormLayout(GroupBox1);

    // Both edits of a pair carry their key number as a property, so one click handler serves all
    // six. Numbers 1, 2 and 4 are used as the file's key and also as the item read back from the
    // picked card; a new range needs a number valid in both roles.
    const auto range = [&](const char* aFrom, const char* aTo, const QString& aCaption, const QString& aFromHint,
                           const QString& aToHint, int aKeyNo, int aLength) {
        TLookupEdit* from = vx::codeEdit(GroupBox1, QLatin1String(aFrom), aFromHint);
        TLookupEdit* to = vx::codeEdit(GroupBox1, QLatin1String(aTo), aToHint);
        for (TLookupEdit* e : {from, to}) {
            e->setMaxLength(aLength);
            e->setProperty("keyNo", aKeyNo);
            vx::onSearch(e, [this, e] { sbFixedAssetsClick(e); });
        }
        Fields->addRow(aCaption, vx::pairRow(GroupBox1, from, to, QStringLiteral("Iki")));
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
    Fields->addRow(QStringLiteral("Naudojama nuo"), vx::pairRow(GroupBox1, frImage, toImage, QStringLiteral("Data")));
    dtFrDate = new TDemoDate(frImage);
    dtToDate = new TDemoDate(toImage);
}

TFixedAssetsRangeForm::~TFixedAssetsRangeForm() = default;

// Each box is created through the address of its member, so those members are null until this has
// run. Captions and names are matched by position: aNames needs at least as many entries as
// aBoxes, in the same order.
void TFixedAssetsRangeForm::addChecks(const QString& aTitle,
                                      std::initializer_list<std::pair<QCheckBox**, const char*>> aBoxes,
                                      std::initializer_list<const char*> aNames)
{
    auto* box = new QGroupBox(aTitle, GroupBox1);
    auto* row = new QHBoxLayout(box);
    auto name = aNames.begin();
    for (const auto& [field, caption] : aBoxes) {
        *field = new QCheckBox(QString::fromUtf8(caption), box);
        (*field)->setObjectName(QLatin1String(*name++));
        row->addWidget(*field);
    }
    row->addStretch(1);
    Fields->addRow(box);
}

// Call it once: each call adds another row of check boxes and points the members at the new ones.
void TFixedAssetsRangeForm::setDefaults()
{
    addChecks(QStringLiteral("Įtraukti"),
              {{&cbUsed, "Naudojamą"},
               {&cbMarked, "Pažymėtą"},
               {&cbNotUsed, "Nenaudojamą"},
               {&cbFinished, "Baigtą"},
               {&cbDepr, "Skaičiuotą"}},
              {"cbUsed", "cbMarked", "cbNotUsed", "cbFinished", "cbDepr"});
    const vx::fa::ListDefaults& defaults = defaults_;
    elFrPerson->setText(defaults.FrPerson);
    elToPerson->setText(defaults.ToPerson);
    elFrCode->setText(defaults.FrCode);
    elToCode->setText(defaults.ToCode);
    elFrAcct->setText(defaults.FrAcct);
    elToAcct->setText(defaults.ToAcct);
    dtFrDate->setDate(IntDate2DateTime(defaults.FrDate));
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    // Choices lists these same starting states for the boxes, so a change here must be made there
    // too, or an untouched box would be reported as changed.
    cbUsed->setChecked(true);
    cbMarked->setChecked(true);
}

vx::fa::AssetSelection TFixedAssetsRangeForm::Selection() const
{
    vx::fa::AssetSelection r;
    r.FrAcct = elFrAcct->text();
    r.ToAcct = elToAcct->text();
    r.FrCode = elFrCode->text();
    r.ToCode = elToCode->text();
    r.FrPerson = elFrPerson->text();
    r.ToPerson = elToPerson->text();
    r.FrDate = DateTime2IntDate(dtFrDate->Date());
    r.Date = DateTime2IntDate(dtToDate->Date());
    r.Used = cbUsed->isChecked();
    r.Marked = cbMarked->isChecked();
    r.NotUsed = cbNotUsed->isChecked();
    r.Finished = cbFinished->isChecked();
    r.Depr = cbDepr->isChecked();
    return r;
}

// Compares with defaults_, read when the dialog was built, so cards added since then do not turn
// an untouched range into a narrowed one.
QString TFixedAssetsRangeForm::Choices() const
{
    vx::ReportChoices choices;
    const vx::fa::ListDefaults& d = defaults_;
    choices.range(QStringLiteral("sąskaitos"), elFrAcct->text(), elToAcct->text(), d.FrAcct, d.ToAcct);
    choices.range(QStringLiteral("kodai"), elFrCode->text(), elToCode->text(), d.FrCode, d.ToCode);
    choices.range(QStringLiteral("atsakingi"), elFrPerson->text(), elToPerson->text(), d.FrPerson, d.ToPerson);
    choices.checks(QStringLiteral("Įtraukti"), {{cbUsed, true}, {cbMarked, true}, {cbNotUsed, false},
                                                {cbFinished, false}, {cbDepr, false}});
    AddChoices(choices);
    return choices.text();
}

void TFixedAssetsRangeForm::AddChoices(vx::ReportChoices&) const {}

// iKeyNo 2 and the initial 0 both give ByKey2. The reference is into browser_, the form's own copy
// of the layout, and lasts as long as the form.
const std::array<vx::fa::AssetBrowserColumn, 5>& TFixedAssetsRangeForm::columns() const
{
    switch (iKeyNo) {
    case 1: return browser_.ByKey1;
    case 4: return browser_.ByKey4;
    default: return browser_.ByKey2;
    }
}

void TFixedAssetsRangeForm::sbFixedAssetsClick(TLookupEdit* aEdit)
{
    // A click while a browser is open is dropped; otherwise Active and iKeyNo would change under
    // it and the pick would land in another edit with another key's item.
    if (inProgress || LookupFromFixedAssets)
        return;
    Active = aEdit;
    iKeyNo = aEdit->property("keyNo").toInt();
    tmpStr = aEdit->text();
    const int client = GroupBox1->contentsRect().width();
    QStringList captions;
    QList<int> widths;
    for (const vx::fa::AssetBrowserColumn& c : columns()) {
        captions << QString::fromUtf8(c.Caption);
        // Multiplied before dividing, as the division drops fractions: with a client of 600, a
        // Width of 100 and a Base of 400 this gives 150, while 100 / 400 first would give 0.
        widths << client * c.Width / browser_.Base;
    }
    TVexaBtrieve& cards = *Btr(dbFAHD);
    vx::PickRequest r;
    r.File = &cards;
    r.Key = TKeyNumber(uint8_t(iKeyNo));
    r.Start = tmpStr;
    r.Columns = {captions, widths, [this](const void*, TLookupItem& item) { LookupFromFixedAssetsSetData(item); }};
    r.PickedAt = [this, &cards](int32_t aPosition, TKeyNumber) {
        // Cleared first, so a card that cannot be fetched empties the edit instead of handing back
        // the text typed before the search.
        tmpStr.clear();
        if (cards.GetShown(aPosition))
            Data2String(cards, cards.Data(), uint8_t(iKeyNo), tmpStr);
        if (Active)
            Active->setText(tmpStr.trimmed());
    };
    r.Closed = [this] {
        if (Active)
            Active->setFocus();
    };
    assetPicker_.Start(GroupBox1, "LookupFromFixedAssets", r);
}

// Fills a row from the card in the file's buffer, so that card must be the current record when the
// picker calls.
void TFixedAssetsRangeForm::LookupFromFixedAssetsSetData(TLookupItem& aItem)
{
    TVexaBtrieve& cards = *Btr(dbFAHD);
    QStringList cells;
    for (const vx::fa::AssetBrowserColumn& c : columns()) {
        QString text;
        Data2String(cards, cards.Data(), c.Item, text);
        cells << text.trimmed();
    }
    // takeFirst removes the cell it returns, which leaves the other four for SubItems; the two
    // statements cannot change places.
    aItem.Caption = cells.takeFirst();
    aItem.SubItems = cells;
}

void TFixedAssetsRangeForm::LookupFromFixedAssetsDblClick() { assetPicker_.DblClick(); }

void TFixedAssetsRangeForm::LookupFromFixedAssetsCancelClick() { assetPicker_.End(); }

void TFixedAssetsRangeForm::LookupFromFixedAssetsEnd() { assetPicker_.End(); }

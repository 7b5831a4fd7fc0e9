// TOnAcctRepForm: the dialog of the accountable persons report (debts/OnAccRep.h).
#include "debts/OnAccRep.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "ledger/LedgerReportForm.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

// Registers the accountable persons dialog under its class name and implements it. The constructor
// reads the ranges of the card file, builds the controls and presets them with those ranges, so an
// untouched dialog covers the whole file. Every range edit carries its key number in the "Tag"
// property, and one search handler serves them all by reading it. The report path is F10Click(),
// which snapshots the controls through Request() and hands the result to buildOnAcctReport()
// inside runReport(). The browser path keeps its target in Active and sNo until a record is
// picked.
const bool onAcctRepFormRegistered =
    registerDialogClass<TOnAcctRepForm>(QStringLiteral("TOnAcctRepForm"), {.ShowAtOnce = true});

// sbOnAccountClick() relies on key and item numbers being equal: a Tag of 4 browses key 4 and a
// pick copies item 4. A new edit whose key and item differ would need a mapping of its own.
constexpr int kAcctKey = 1, kCodeKey = 2, kNameKey = 4;  // the edits' Tags: OAHD keys, items too

}  // namespace

TOnAcctRepForm::TOnAcctRepForm(QWidget* aOwner)
    : TDebtReportForm(aOwner, QStringLiteral("TOnAcctRepForm"), QStringLiteral("Atskaitingi asmenys"), 200,
                      {dbACCT, dbOAHD, dbOALN})
{
    // Read before any control is built: with no card this raises 1020 and the dialog is not
    // created.
    const vx::OnAcctRanges ranges = vx::onAcctRanges(*Btr(dbOAHD));
    offered_ = ranges;
    auto* form = new QFormLayout;
    Fields->addLayout(form);
    elFrCtrlAcct = cardEdit(QStringLiteral("elFrCtrlAcct"), QStringLiteral("Nuo kontrolinės sąskaitos"), kAcctKey, 10);
    elToCtrlAcct = cardEdit(QStringLiteral("elToCtrlAcct"), QStringLiteral("Iki kontrolinės sąskaitos"), kAcctKey, 10);
    elFrPersonCode = cardEdit(QStringLiteral("elFrPersonCode"), QStringLiteral("Nuo darbuotojo kodo"), kCodeKey, 11);
    elToPersonCode = cardEdit(QStringLiteral("elToPersonCode"), QStringLiteral("Iki darbuotojo kodo"), kCodeKey, 11);
    elFrPersonName = cardEdit(QStringLiteral("elFrPersonName"), QStringLiteral("Nuo darbuotojo"), kNameKey, 53);
    elToPersonName = cardEdit(QStringLiteral("elToPersonName"), QStringLiteral("Iki darbuotojo"), kNameKey, 53);
    const QString to = QStringLiteral("Iki");
    form->addRow(QStringLiteral("Nuo sąskaitos"), vx::pairRow(GroupBox1, elFrCtrlAcct, elToCtrlAcct, to));
    form->addRow(QStringLiteral("Nuo kodo"), vx::pairRow(GroupBox1, elFrPersonCode, elToPersonCode, to));
    form->addRow(QStringLiteral("Nuo darbuotojo"), vx::pairRow(GroupBox1, elFrPersonName, elToPersonName, to));
    // The label only holds the place in the form; the date control is built on it further down.
    auto* dateImage = new QLabel(GroupBox1);
    dateImage->setObjectName(QStringLiteral("dtImage"));
    form->addRow(QStringLiteral("Iki datos"), dateImage);
    // Caption order matters in these three groups: Request() compares the checked id with 1 to
    // mean the second choice, so swapping captions would invert the option.
    rgSort = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti pagal"),
                               {QStringLiteral("Darbuotoją"), QStringLiteral("Kontr.sąskaitą")});
    rgDoc = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgDoc"), QStringLiteral("Dokumentus"),
                              {QStringLiteral("Ne"), QStringLiteral("Taip")});
    rgCredit = vx::addRadioGroup(GroupBox1, form, QStringLiteral("rgCredit"), QStringLiteral("Tik skolas"),
                                 {QStringLiteral("Ne"), QStringLiteral("Taip")});
    resize(620, 340);
    SetStretched(strHORIZONTAL | strVERTICAL);

    dtToDate = new TDemoDate(dateImage);
    dtToDate->setDate(IntDate2DateTime(TodayDate));
    elFrCtrlAcct->setText(ranges.FrAcct);
    elToCtrlAcct->setText(ranges.ToAcct);
    elFrPersonCode->setText(ranges.FrCode);
    elToPersonCode->setText(ranges.ToCode);
    elFrPersonName->setText(ranges.FrName);
    elToPersonName->setText(ranges.ToName);
    ControlsBuilt();
    PostAfterCreate();
}

// Builds one range edit and stores its key as "Tag". The search lambda captures the edit itself,
// which lets the shared handler know where it was called from.
TLookupEdit* TOnAcctRepForm::cardEdit(const QString& aName, const QString& aHint, int aKey, int aLength)
{
    TLookupEdit* e = vx::codeEdit(GroupBox1, aName, aHint);
    e->setMaxLength(aLength);
    e->setProperty("Tag", aKey);
    vx::onSearch(e, [this, e] { sbOnAccountClick(e); });
    return e;
}

// checkedId() is -1 when nothing is checked, so a group without a choice reads as false. The texts
// go out as typed, without trimming.
vx::OnAcctRepRequest TOnAcctRepForm::Request() const
{
    vx::OnAcctRepRequest r;
    r.FrAcct = elFrCtrlAcct->text();
    r.ToAcct = elToCtrlAcct->text();
    r.FrCode = elFrPersonCode->text();
    r.ToCode = elToPersonCode->text();
    r.FrName = elFrPersonName->text();
    r.ToName = elToPersonName->text();
    r.ToDate = DateTime2IntDate(dtToDate->Date());
    r.ByAccount = rgSort->checkedId() == 1;
    r.Documents = rgDoc->checkedId() == 1;
    r.OnlyDebts = rgCredit->checkedId() == 1;
    return r;
}

void TOnAcctRepForm::F10Click()
{
    const vx::OnAcctRepRequest request = Request();
    // The lambda holds the local request by reference, so it has to run before F10Click() returns.
    runReport(vx::kOnAcctReport, QStringLiteral("ATSISKAITYMAI"), true,
              [this, &request](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
                  return vx::buildOnAcctReport({Btr(dbOAHD), Btr(dbOALN)}, request, aGrids, aHooks);
              });
}

void TOnAcctRepForm::sbOnAccountClick(TLookupEdit* aEdit)
{
    // A second browser would overwrite Active and sNo while the first one still needs them for its
    // pick.
    if (lookupOpen() || inProgress)
        return;
    Active = aEdit;
    const int key = aEdit->property("Tag").toInt();
    sKeyNo = TKeyNumber(uint8_t(key));
    sNo = uint8_t(key);
    const QString acct = QStringLiteral("Sąskaita"), code = QStringLiteral("Kodas"), debt = QStringLiteral("Skola"),
                  name = QStringLiteral("Vardas");
    // The column of the browsed key comes first, so the list reads in its sort order. Key 2, for
    // example, gives code, account, debt, name.
    const QStringList captions = key == kAcctKey   ? QStringList{acct, code, debt, name}
                                 : key == kCodeKey ? QStringList{code, acct, debt, name}
                                                   : QStringList{name, debt, acct, code};
    // Widths are chosen by caption rather than by position and so follow any column order: key 4
    // gives 200, 80, 70, 80.
    QList<int> widths;
    for (const QString& c : captions)
        widths << (c == acct ? 70 : c == code || c == debt ? 80 : 200);
    TVexaBtrieve& cards = *Btr(dbOAHD);
    vx::PickRequest r;
    r.File = &cards;
    r.Key = sKeyNo;
    r.Start = aEdit->text();
    // The captions are captured by value because the list asks for rows through this function,
    // which may outlive the local variables. Item numbers are found from the captions, so the
    // texts come out in the order of the headings.
    r.Columns = {captions, widths, [&cards, captions](const void* aRecord, TLookupItem& item) {
                     QStringList texts;
                     for (const QString& c : captions) {
                         const uint8_t itemNo = c == QStringLiteral("Sąskaita") ? 1 : c == QStringLiteral("Kodas") ? 2
                                                : c == QStringLiteral("Skola")  ? 3 : 4;
                         QString text;
                         Data2String(cards, aRecord, itemNo, text);
                         texts << text.trimmed();
                     }
                     // The first text becomes the row's caption and the remaining three its
                     // sub-items.
                     item.Caption = texts.takeFirst();
                     item.SubItems = texts;
                 }};
    // Runs when a record is picked, so it takes the target edit and the item from the members set
    // above. For a Tag of 1 it writes the control account back.
    r.Picked = [this, &cards](const void* aRecord) {
        if (!Active)
            return;
        QString text;
        Data2String(cards, aRecord, sNo, text);
        Active->setText(text.trimmed());
    };
    pickOther("LookupOnAccount", r);
}

// Passes each range together with the values offered at creation, which gives the receiver the
// default to compare the present texts with.
void TOnAcctRepForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The title states the date alone.
    aChoices.range(QStringLiteral("sąskaitos"), elFrCtrlAcct->text(), elToCtrlAcct->text(), offered_.FrAcct,
                   offered_.ToAcct);
    aChoices.range(QStringLiteral("kodai"), elFrPersonCode->text(), elToPersonCode->text(), offered_.FrCode,
                   offered_.ToCode);
    aChoices.range(QStringLiteral("darbuotojai"), elFrPersonName->text(), elToPersonName->text(), offered_.FrName,
                   offered_.ToName);
    for (const QButtonGroup* g : {rgSort, rgDoc, rgCredit})
        aChoices.option(g);
}

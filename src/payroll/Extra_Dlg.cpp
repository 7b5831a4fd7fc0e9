/*
 * Shows a payment code as a card with its account, kind, dates and seven deduction slots, and
 * reads the card back into the file's record. SetData fills the controls through codes_, and
 * GetData passes them through the same object into a copy of the record, where bad input is
 * refused. The change handlers mark the card as changed unless showing_ is set, which SetData does
 * while it fills the controls. For each slot unknown_ and adds_ hold what refreshSlot last found,
 * and the save button and the deduction picker go by them. codes_ exists only after CreateForm, so
 * code that can run earlier tests it.
 */
#include "payroll/Extra_Dlg.h"

#include "data/Acct_Dat.h"
#include "data/Dedu_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "ledger/Accounts.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerReportForm.h"
#include "payroll/ErrorShade.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <cstring>

namespace {

// The constant exists for its initialiser, which registers the class under its name during static
// initialisation, before a form can be asked for by that name.
const bool extraFormRegistered = registerDialogClass<TExtraForm>(QStringLiteral("TExtraForm"));

}  // namespace

TExtraForm::TExtraForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("ExtraForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiCOPY, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Išmokos"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* copy = Button(bbiCOPY))
        copy->setToolTip(QStringLiteral("Kopijuoti"));
    // No file is open yet and codes_ is still null, so the slots are reset here without a lookup.
    // The controls must already be built, as Clear works on them.
    Clear();
    PostAfterCreate();
}

TExtraForm::~TExtraForm() = default;

void TExtraForm::buildControls()
{
    resize(560, 600);
    gbFields = vx::addFieldsBox(this, 48);
    auto* grid = new QGridLayout(gbFields);
    grid->setContentsMargins(6, 6, 6, 0);
    // The picture and action of the right button are left to the caller, because they differ: a
    // browser, the calculator or the chart of accounts.
    const auto lookupEdit = [&](const char* aName, const QString& aHint, int aLength, int aTag, bool aUpper) {
        auto* e = new TLookupEdit(gbFields);
        e->setObjectName(QLatin1String(aName));
        e->setMaxLength(aLength);
        e->setToolTip(aHint);
        vx::setControlTag(e, aTag);
        e->LeftButton()->setVisible(false);
        if (aUpper)
            vx::upperCaseAsTyped(e);
        return e;
    };
    const auto label = [&](const QString& aText) { return new QLabel(aText, gbFields); };

    eLookupCode = lookupEdit("eLookupCode", QStringLiteral("Išmokos kodas"), 10, vx::tagSearch, true);
    eLookupGroup = lookupEdit("eLookupGroup", QStringLiteral("Išmokos grupė"), 10, vx::tagSearch, true);
    eLookupName = lookupEdit("eLookupName", QStringLiteral("Išmokos pavadinimas"), 53, vx::tagSearch, false);
    // The edit is captured by value, since sbExtraClick tells from it which key to browse by.
    for (TLookupEdit* e : {eLookupCode, eLookupGroup, eLookupName}) {
        e->RightButton()->setProperty("ImageIndex", 0);
        connect(e->RightButton(), &QAction::triggered, this, [this, e] { sbExtraClick(e); });
    }
    eAmount = lookupEdit("eAmount", QStringLiteral("Išmokos tarifas"), 16, vx::tagData, false);
    eAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eAmount->RightButton()->setProperty("ImageIndex", 4);
    connect(eAmount->RightButton(), &QAction::triggered, this, [this] { sbCalcClick(); });
    eLookupAccount = lookupEdit("eLookupAccount", QStringLiteral("Kontrolinė sąskaita"), 10, vx::tagData, true);
    eLookupAccount->RightButton()->setProperty("ImageIndex", 0);
    connect(eLookupAccount->RightButton(), &QAction::triggered, this, [this] { sbAccountClick(); });
    // textChanged comes from setText as well as from typing, so the account name follows the code
    // in both cases; AcctChange must therefore be ready to run while a record is merely being
    // shown.
    connect(eLookupAccount, &QLineEdit::textChanged, this, [this] { AcctChange(); });
    sAccount = new QLineEdit(gbFields);
    sAccount->setObjectName(QStringLiteral("sAccount"));
    sAccount->setReadOnly(true);
    sAccount->setFocusPolicy(Qt::NoFocus);
    vx::setControlTag(sAccount, vx::tagFixed);
    eDept = new QLineEdit(gbFields);
    eDept->setObjectName(QStringLiteral("eDept"));
    eDept->setMaxLength(10);
    vx::setControlTag(eDept, vx::tagData);
    vx::upperCaseAsTyped(eDept);

    // row moves on with the last widget of each line, so a widget added at the end of a line has
    // to take over the increment.
    int row = 0;
    grid->addWidget(label(QStringLiteral("Kodas")), row, 0);
    grid->addWidget(eLookupCode, row, 1);
    grid->addWidget(label(QStringLiteral("Grupė")), row, 2);
    grid->addWidget(eLookupGroup, row++, 3);
    grid->addWidget(label(QStringLiteral("Pavadinimas")), row, 0);
    grid->addWidget(eLookupName, row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Tarifas")), row, 0);
    grid->addWidget(eAmount, row, 1);
    grid->addWidget(label(QStringLiteral("Padalinys")), row, 2);
    grid->addWidget(eDept, row++, 3);
    grid->addWidget(label(QStringLiteral("Sąskaita")), row, 0);
    grid->addWidget(eLookupAccount, row, 1);
    grid->addWidget(sAccount, row++, 2, 1, 2);

    auto* orderPlace = new QWidget(gbFields);
    auto* endPlace = new QWidget(gbFields);
    for (QWidget* w : {orderPlace, endPlace}) {
        vx::setControlTag(w, vx::tagData);
        w->setFixedHeight(21);
    }
    grid->addWidget(label(QStringLiteral("Galioja nuo")), row, 0);
    grid->addWidget(orderPlace, row, 1);
    grid->addWidget(label(QStringLiteral("iki")), row, 2);
    grid->addWidget(endPlace, row++, 3);
    dtOrderDate = new TDemoDate(orderPlace);
    dtEndDate = new TDemoDate(endPlace);
    dtOrderDate->GetControl()->setObjectName(QStringLiteral("dtOrderDate"));
    dtEndDate->GetControl()->setObjectName(QStringLiteral("dtEndDate"));
    for (TDemoDate* d : {dtOrderDate, dtEndDate})
        d->setOnChange([this](QObject*) { dtDateChange(); });

    auto* typeBox = new QGroupBox(QStringLiteral("Rūšis"), gbFields);
    auto* typeGrid = new QGridLayout(typeBox);
    rgType = new QButtonGroup(this);
    // The button id is the position of its letter in paymentKinds, the same number TypeIndex
    // carries, so the order of the letters ties card and record together. Buttons fill columns of
    // four: i = 5 goes to row 1, column 1.
    for (int i = 0; vx::pay::paymentKinds[i]; ++i) {
        auto* r = new QRadioButton(vx::pay::paymentKindCaption(vx::pay::paymentKinds[i]), typeBox);
        rgType->addButton(r, i);
        typeGrid->addWidget(r, i % 4, i / 4);
    }
    auto* groupBox = new QGroupBox(QStringLiteral("Vidurkio požymis"), gbFields);
    auto* groupGrid = new QVBoxLayout(groupBox);
    rgGroup = new QButtonGroup(this);
    // Here too the id is the position of the letter, now in averageGroups; SetData computes the
    // same position to select the button.
    for (int i = 0; vx::pay::averageGroups[i]; ++i) {
        auto* r = new QRadioButton(vx::pay::averageGroupCaption(vx::pay::averageGroups[i]), groupBox);
        rgGroup->addButton(r, i);
        groupGrid->addWidget(r);
    }
    grid->addWidget(typeBox, row, 0, 1, 2);
    grid->addWidget(groupBox, row++, 2, 1, 2);
    // idClicked reports clicks only, not a button checked by the program, so selecting a record's
    // kind does not count as a change.
    connect(rgType, &QButtonGroup::idClicked, this, [this] { rgTypeClick(); });
    connect(rgGroup, &QButtonGroup::idClicked, this, [this] { rgTypeClick(); });

    auto* deduBox = new QGroupBox(QStringLiteral("Atskaitymai"), gbFields);
    auto* deduGrid = new QGridLayout(deduBox);
    for (int i = 0; i < vx::ExtraDeductionSlots; ++i) {
        lDedu[std::size_t(i)] = new QLabel(QString::number(i + 1), deduBox);
        // Leaves room for the plus sign that refreshSlot may put before the number, so that the
        // columns do not shift when it appears.
        lDedu[std::size_t(i)]->setMinimumWidth(lDedu[std::size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("+7")) + 4);
        auto* e = new TLookupEdit(deduBox);
        e->setObjectName(QStringLiteral("elDeduCode%1").arg(i + 1));
        e->setMaxLength(10);
        e->setToolTip(QStringLiteral("Atskaitymo kodas"));
        vx::setControlTag(e, vx::tagData);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        vx::upperCaseAsTyped(e);
        // The slot index is captured by value, as each connection must keep the number of its own
        // slot after the loop has moved on.
        connect(e->RightButton(), &QAction::triggered, this, [this, i] { dbDeduClick(i); });
        connect(e, &QLineEdit::textChanged, this, [this, i] { eDeduCodeChange(i); });
        elDeduCode[std::size_t(i)] = e;
        auto* name = new QLineEdit(deduBox);
        name->setObjectName(QStringLiteral("sDeduName%1").arg(i + 1));
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        vx::setControlTag(name, vx::tagFixed);
        sDeduName[std::size_t(i)] = name;
        deduGrid->addWidget(lDedu[std::size_t(i)], i, 0);
        deduGrid->addWidget(e, i, 1);
        deduGrid->addWidget(name, i, 2);
    }
    deduGrid->setColumnStretch(2, 1);
    grid->addWidget(deduBox, row++, 0, 1, 4);
    // row is now one past the last line used, so spare height gathers below the fields instead of
    // spreading between them.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TExtraForm::CreateForm()
{
    // Has to come first: the wrappers handed to codes_ and to the edits below are those of the
    // files opened here.
    OpenBtrs({dbACCT, dbWEXT, dbWDED});
    ldBtr = Btr(dbWEXT);
    ldBtr->SetKeyNumber(keys::WEXT::Code);
    // The duplicate check runs while ldBtr holds the record being edited. Searching through ldBtr
    // would load another record into the buffer that GetData is about to fill, so the search gets
    // this second wrapper.
    scanWext_ = std::make_unique<TVexaBtrieve>(dbWEXT);
    scanWext_->Open();
    codes_ = std::make_unique<vx::TExtraCodes>(*scanWext_, *Btr(dbACCT), *Btr(dbWDED));
    for (TLookupEdit* e : {eLookupCode, eLookupGroup, eLookupName})
        e->fBtr = Btr(dbWEXT);
    eLookupAccount->fBtr = Btr(dbACCT);
    for (TLookupEdit* e : elDeduCode)
        e->fBtr = Btr(dbWDED);
    Clear();
    SetMode(ldLOOKUP);
    // When there is no first record, SetData is called here, so that the card and its record
    // commands are still set from the buffer.
    if (!FirstItem())
        SetData();
    SetMode(ldLOOKUP);
    eLookupCode->setFocus();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

void TExtraForm::Clear()
{
    TLookupForm::Clear();
    // An empty oldCode makes read() search for whatever code is entered next, instead of taking it
    // for the unchanged code of the record shown before.
    oldCode.clear();
    vx::checkRadio(rgType, -1);
    vx::checkRadio(rgGroup, -1);
    // A slot's name, plus sign and shade follow the text of its edit, so they are worked out again
    // after the base class has cleared the card.
    for (int i = 0; i < vx::ExtraDeductionSlots; ++i)
        refreshSlot(i);
}

// Hands the texts over as typed, since trimming and checking belong to TExtraCodes::read. The
// average-pay group is left out because it is not written from here. With no kind selected
// checkedId gives -1, which read() stores as zero.
vx::ExtraCardValues TExtraForm::Values() const
{
    vx::ExtraCardValues v;
    v.Code = eLookupCode->text();
    v.Group = eLookupGroup->text();
    v.Name = eLookupName->text();
    v.Amount = eAmount->text();
    v.Account = eLookupAccount->text();
    v.TypeIndex = rgType->checkedId();
    v.Dept = eDept->text();
    v.OrderDate = dtOrderDate->Date();
    v.EndDate = dtEndDate->Date();
    for (int i = 0; i < vx::ExtraDeductionSlots; ++i)
        v.Deductions[std::size_t(i)] = elDeduCode[std::size_t(i)]->text();
    return v;
}

void TExtraForm::setGroupIndex(int aIndex)
{
    // Another letter leaves the selection as it is.
    if (aIndex >= 0)
        vx::checkRadio(rgGroup, aIndex);
}

void TExtraForm::SetData()
{
    // Covers a call before CreateForm has set the file and codes_.
    if (!ldBtr || !codes_)
        return;
    const auto& rec = *Cur<extra_payment_record_type>(dbWEXT);
    const vx::ExtraCardValues v = codes_->values(rec);
    // Setting the texts below fires textChanged; without this flag the mere showing of a record
    // would mark the card as changed.
    showing_ = true;
    // Kept as raw bytes because read() compares it with the raw form of the typed code. That is
    // how a change of letter case alone is still noticed as a change.
    oldCode = rec.Code.raw();
    eLookupCode->setText(v.Code);
    eLookupGroup->setText(v.Group);
    eLookupName->setText(v.Name);
    eAmount->setText(v.Amount);
    eLookupAccount->setText(v.Account);
    // Called outright because textChanged stays silent when the new record has the same account as
    // the previous one, while the name in the account file may have changed since.
    AcctChange();
    vx::checkRadio(rgType, v.TypeIndex);
    // The test for zero is needed for the same reason as in TExtraCodes::values: strchr would find
    // the closing zero of the list.
    const char* group = rec.Group ? std::strchr(vx::pay::averageGroups, rec.Group) : nullptr;
    setGroupIndex(group ? int(group - vx::pay::averageGroups) : -1);
    eDept->setText(v.Dept);
    dtOrderDate->setDate(v.OrderDate);
    dtEndDate->setDate(v.EndDate);
    for (int i = 0; i < vx::ExtraDeductionSlots; ++i) {
        // With the signal blocked, refreshSlot runs exactly once per slot, also when the text
        // stays the same and the signal would not have come.
        const QSignalBlocker block(elDeduCode[std::size_t(i)]);
        elDeduCode[std::size_t(i)]->setText(v.Deductions[std::size_t(i)]);
        refreshSlot(i);
    }
    showing_ = false;
    // An empty code means that the buffer holds no real record, so there is nothing for the record
    // commands to work on.
    vx::enableRecordCommands(*this, !rec.Code.isEmpty());
}

void TExtraForm::GetData()
{
    // Works on a copy that starts from the buffer: fields the card does not write, such as Group,
    // keep their stored values, and a read() that throws half way has changed only the copy.
    extra_payment_record_type rec{};
    std::memcpy(&rec, ldBtr->Data(), sizeof rec);
    // read() calls this ahead of the checks of a field, so the focus is already on the offending
    // edit when the refusal is thrown. The slot number matters only for Deduction.
    const auto focus = [this](vx::ExtraField aField, int aSlot) {
        switch (aField) {
        case vx::ExtraField::Code: eLookupCode->setFocus(); break;
        case vx::ExtraField::Account: eLookupAccount->setFocus(); break;
        case vx::ExtraField::Deduction: elDeduCode[std::size_t(aSlot)]->setFocus(); break;
        }
    };
    vx::readKeepingRefusal(*this, [&] {
        // The record's own position is passed only while editing. An added or copied code passes
        // 0, so another record with that code refuses it wherever it stands.
        codes_->read(Values(), oldCode, ldMode == ldEDIT ? ldDataRef : 0, rec, focus);
    });
    std::memcpy(ldBtr->Data(), &rec, sizeof rec);
}

void TExtraForm::EditSave()
{
    vx::saveMovingCode(*this);
    // Back in ldLOOKUP, the card is filled again from the record, so it shows the values as
    // stored, for example without the spaces typed around them. In another mode the user's input
    // is left alone.
    if (ldMode == ldLOOKUP)
        SetData();
}

void TExtraForm::AddStart()
{
    TLookupForm::AddStart();
    // The base class may not have entered ldADD; the defaults below must not overwrite the record
    // then shown.
    if (ldMode != ldADD)
        return;
    // A new code starts with the first kind of paymentKinds and with no dates.
    vx::checkRadio(rgType, 0);
    dtOrderDate->setDate(QDate());
    dtEndDate->setDate(QDate());
    dtDateChange();
    // Setting the defaults has just marked the card as changed. The reset must stay after them, or
    // an untouched new card would count as having unsaved changes.
    ChangesPending = false;
    vx::disableSave(*this);
    eLookupCode->setFocus();
}

void TExtraForm::EditStart()
{
    TLookupForm::EditStart();
    // The focus moves only if the base class has really entered ldEDIT.
    if (ldMode == ldEDIT)
        eLookupGroup->setFocus();
}

void TExtraForm::SetMode(ld_mode_type aMode)
{
    // The base class goes first, so that the settings of the radio buttons below have the last
    // word.
    TLookupForm::SetMode(aMode);
    // The average-pay group is shown, never chosen here.
    for (QAbstractButton* b : rgGroup->buttons())
        b->setEnabled(aMode != ldLOOKUP && rgGroup->id(b) == 0);
    for (QAbstractButton* b : rgType->buttons())
        b->setEnabled(aMode != ldLOOKUP);
}

void TExtraForm::DefaultCopyData()
{
    vx::prefillCopy(*this);
    // If the source's code stayed in oldCode, read() would take the same code for unchanged, skip
    // its duplicate search and let the copy through under it.
    oldCode.clear();  // the copy needs a code of its own
}

void TExtraForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}

void TExtraForm::rgTypeClick() { markChanged(); }

void TExtraForm::dtDateChange() { markChanged(); }

void TExtraForm::AcctChange()
{
    // textChanged can bring control here before CreateForm has made codes_.
    if (!codes_)
        return;
    // An unknown account only leaves the name empty while the user types; it is refused later,
    // when read() checks the card.
    sAccount->setText(codes_->accountName(eLookupAccount->text()));
    markChanged();
}

void TExtraForm::sbAccountClick()
{
    if (ldMode == ldLOOKUP)
        return;
    // This only starts the pick. The answer arrives as a WM_DBPICKED event, and event() goes by
    // acctAsker_, so it is set before the chart is asked.
    acctAsker_ = eLookupAccount;
    if (QWidget* mainForm = vx::mainFormOf(this))
        vx::AskChartForAccount(mainForm, eLookupAccount->text());
}

void TExtraForm::sbCalcClick()
{
    // The calculator's result is not typed into the edit, so the change is reported by hand.
    // Nothing is reported when calculateInto answers false.
    if (ldMode != ldLOOKUP && vx::calculateInto(this, eAmount))
        AnyEditChanged(eAmount);
}

bool TExtraForm::event(QEvent* e)
{
    // The cast is valid only because the event type has been checked first.
    if (int(e->type()) == WM_DBPICKED) {
        const auto& m = *static_cast<const TWindowMessage*>(e);
        // The mode is tested again because the edit may have been saved or cancelled between the
        // request and its answer.
        if (acctAsker_ == eLookupAccount && ldMode != ldLOOKUP && Btr(dbACCT)) {
            // Off while the answer is handled, so that the button cannot start another pick in the
            // middle of it.
            eLookupAccount->RightButton()->setEnabled(false);
            // The pick is narrower than the check on saving: read() asks only for AccType 'D',
            // while here the Group must be 'K' or 'l' as well.
            const bool picked = vx::TakePickedAccount(*Btr(dbACCT), eLookupAccount, m, [](const account_record_type& a) {
                return a.AccType == 'D' && (a.Group == 'K' || a.Group == 'l');
            });
            eLookupAccount->RightButton()->setEnabled(true);
            // Picking the code already in the edit fires no textChanged, so the name is refreshed
            // by a direct call.
            if (picked)
                AcctChange();
        }
        // The message counts as handled even when the pick was not taken, for instance in
        // ldLOOKUP.
        return true;
    }
    return TLookupForm::event(e);
}

void TExtraForm::WMDbChanged(const TWindowMessage& m)
{
    TLookupForm::WMDbChanged(m);
    // The low byte of WParam is compared with the file number. A changed deduction code may have a
    // new name or mode or be gone, so each slot is looked up again; refreshSlot does not mark the
    // card as changed, so this may happen in ldLOOKUP too.
    if ((m.WParam & 0xFF) == dbWDED)
        for (int i = 0; i < vx::ExtraDeductionSlots; ++i)
            refreshSlot(i);
}

// ---- The browsers ------------------------------------------------------------------------

void TExtraForm::sbExtraClick(TLookupEdit* aEdit)
{
    // The values are positions in the captions, widths and texts below, which all keep this order;
    // only the order list changes with the key. Browsing by name gives 2, 0, 1, 3, 4, so the name
    // column comes first. A new column needs an entry in each of these lists.
    enum Column { Code, Group, Name, Rate, Deduction };
    const bool byGroup = aEdit == eLookupGroup, byName = aEdit == eLookupName;
    const TKeyNumber key = byGroup ? keys::WEXT::GroupCode : byName ? keys::WEXT::Name : keys::WEXT::Code;
    const QList<int> order = byGroup  ? QList<int>{Group, Code, Name, Rate, Deduction}
                             : byName ? QList<int>{Name, Code, Group, Rate, Deduction}
                                      : QList<int>{Code, Group, Name, Rate, Deduction};
    const vx::RecordSearchColumns c = vx::keyOrderColumns(
        {QStringLiteral("Kodas"), QStringLiteral("Grupė"), QStringLiteral("Pavadinimas"), QStringLiteral("Tarifas"),
         QStringLiteral("Atskaitymas")},
        {90, 90, 220, 80, 80}, order, gbFields->contentsRect().width(), 428, [](const void* aRecord) {
            const auto& w = *static_cast<const extra_payment_record_type*>(aRecord);
            return QStringList{w.Code.text().trimmed(), w.GroupCode.text().trimmed(), w.Name.text().trimmed(),
                               Money2Text(w.Amount), w.Deductions[0].text().trimmed()};
        });
    search_.Start(gbFields, "LookupExtra", key, aEdit->text(), c);
}

// Goes by adds_ as refreshSlot last left it. The slot asked for is skipped, so that its own
// tmxADDED code can be exchanged for another: if only slot 2 holds one, the answer is false for
// slot 2 and true for slot 5.
bool TExtraForm::otherSlotAdds(int aSlot) const
{
    for (int i = 0; i < vx::ExtraDeductionSlots; ++i)
        if (i != aSlot && adds_[std::size_t(i)])
            return true;
    return false;
}

void TExtraForm::dbDeduClick(int aSlot)
{
    if (ldMode == ldLOOKUP || !Btr(dbWDED))
        return;
    vx::PickRequest r;
    r.File = Btr(dbWDED);
    r.Key = keys::WDED::Code;
    TLookupEdit* edit = elDeduCode[std::size_t(aSlot)];
    r.Start = edit->text();
    r.Columns = vx::deductionPickColumns(gbFields->contentsRect().width(), 438);
    // One 'P' code per payment code: none is offered while another slot holds one.
    const bool offerAdded = !otherSlotAdds(aSlot);
    // offerAdded is captured by value, so the choice made when the list opens holds for every
    // record tested while it is open.
    r.Accept = [offerAdded](const void* aRecord) {
        const char mode = static_cast<const deduction_record_type*>(aRecord)->Mode;
        return mode == tmxSEPARATE || mode == tmxFROM_SUM || (offerAdded && mode == tmxADDED);
    };
    r.Picked = [this, edit](const void* aRecord) {
        edit->setText(static_cast<const deduction_record_type*>(aRecord)->Code.text().trimmed());
        // Must follow setText, which clears the modified flag of a QLineEdit; Closed reads that
        // flag. setText has by then also brought the slot up to date through eDeduCodeChange,
        // provided the text differed.
        edit->setModified(true);
        markChanged();
    };
    r.Closed = [this, edit, aSlot] {
        if (edit->isModified() && !SlotUnknown(aSlot))
            markChanged();
    };
    pick_.Start(gbFields, "LookupDedu", r);
}

bool TExtraForm::SlotUnknown(int aSlot) const { return unknown_[std::size_t(aSlot)]; }

// The slot's name, label and shade from its code as the file holds it now.
void TExtraForm::refreshSlot(int aSlot)
{
    const auto i = std::size_t(aSlot);
    const QString code = elDeduCode[i]->text().trimmed();
    // An empty result means either no code or an unknown one, and unknown_ tells the two apart. An
    // empty edit is not an error and stays plain; a code missing from the file is shaded and
    // struck through. A tmxADDED code in slot 0 sets adds_ and gives the label "+1".
    const std::optional<deduction_record_type> d =
        codes_ && !code.isEmpty() ? codes_->deduction(code) : std::nullopt;
    unknown_[i] = !code.isEmpty() && !d;
    adds_[i] = d && d->Mode == tmxADDED;
    sDeduName[i]->setText(d ? d->Name.text().trimmed() : QString());
    lDedu[i]->setText((adds_[i] ? QStringLiteral("+") : QString()) + QString::number(aSlot + 1));
    vx::shadeError(elDeduCode[i], unknown_[i], true);
}

// The slot is refreshed in every mode, since its name and shade must match the text shown. Only a
// change made outside ldLOOKUP, and not by SetData, goes on to count as an edit.
void TExtraForm::eDeduCodeChange(int aSlot)
{
    refreshSlot(aSlot);
    if (showing_ || ldMode == ldLOOKUP)
        return;
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(!SlotUnknown(aSlot));
}

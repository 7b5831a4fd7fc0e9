/*
 * Runs a small dialog that takes a person's code and name, typed or picked from a list, and keeps
 * them as fixed-length records for the caller. The constructor builds the edits, opens the person
 * file and enters lookup mode. A click in an edit starts the picker on the key of that edit; the
 * picker asks this class for each row and writes the picked person into both edits. Confirming
 * copies the texts into PersCode and PersName before the dialog ends.
 */
#include "purchases/OnAccnt.h"

#include "data/KBL.h"
#include "data/Pers_Dat.h"
#include "debts/OnAccDlg.h"
#include "shell/Comps.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

// These lengths limit both the typing in the edits and the bytes copied on confirming, so they
// must not exceed the Chars arrays of the two records.
constexpr int kCodeChars = 11;
constexpr int kNameChars = 53;

}  // namespace

TOnAccountForm::TOnAccountForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("TOnAccountForm"), {bbiPREV, bbiCOPY, bbiSAVE, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Atskaitingas"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    fields_ = new QWidget(this);
    fields_->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(fields_);
    g->setContentsMargins(4, 4, 4, 4);
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new TLookupEdit(fields_);
        e->setObjectName(QLatin1String(name));
        vx::setControlTag(e, vx::tagSearch);
        e->setMaxLength(maxLength);
        e->LeftButton()->setVisible(false);
        e->RightButton()->setProperty("ImageIndex", 0);
        return e;
    };
    elCode = edit("elCode", kCodeChars);
    elName = edit("elName", kNameChars);
    g->addWidget(new QLabel(QStringLiteral("Kodas"), fields_), 0, 0);
    g->addWidget(elCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Pavardė, vardas"), fields_), 1, 0);
    g->addWidget(elName, 1, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(fields_);
    if (NavPanel)
        v->addWidget(NavPanel, 0, Qt::AlignHCenter);
    connect(elCode->RightButton(), &QAction::triggered, this, [this] { sbCodeClick(elCode); });
    connect(elName->RightButton(), &QAction::triggered, this, [this] { sbCodeClick(elName); });
    if (QToolButton* b = Button(bbiCOPY))
        b->setToolTip(QStringLiteral("Vykdyti"));
    if (QToolButton* b = Button(bbiSAVE))
        b->setToolTip(QStringLiteral("Pasirinkti"));
    if (QToolButton* b = Button(bbiCANCEL))
        b->setToolTip(QStringLiteral("Grįžti"));
    ControlsBuilt();
    resize(420, 120);

    // sbCodeClick returns at once while ldBtr is null, so the file is opened here, before the user
    // can ask for the browser.
    OpenBtrs(db_set_type{dbPERS});
    ldBtr = Btr(dbPERS);
    for (TLookupEdit* e : {elCode, elName})
        e->fBtr = ldBtr;
    SetMode(ldLOOKUP);
    elCode->clear();
    elName->clear();
    setFocus();
}

TOnAccountForm::~TOnAccountForm() = default;

void TOnAccountForm::SetMode(ld_mode_type aMode)
{
    // The base class sets the buttons first and the loops below override it. While the person
    // browser is open its settings stand, as the method returns before the loops.
    TLookupForm::SetMode(aMode);
    // Browsing is all this dialog does: confirm and go back stay offered, save never.
    if (LookupFromPerson)
        return;
    for (TsbName b : {bbiCOPY, bbiCANCEL})
        if (QToolButton* button = Button(b))
            button->setEnabled(true);
    for (TsbName b : {bbiSAVE, bbiPREV})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
}

// Each record is zeroed before the copy, so a shorter text leaves zeros behind it: a code of four
// bytes fills four and the rest stay zero. The text is cut before the conversion and the byte
// count is limited again after it, so a longer conversion cannot run past the limit.
void TOnAccountForm::F10Click()
{
    PersCode = {};
    const QByteArray code = String2Kbl(elCode->text().left(kCodeChars));
    std::memcpy(PersCode.Chars, code.constData(), std::min<std::size_t>(code.size(), kCodeChars));
    PersName = {};
    const QByteArray name = String2Kbl(elName->text().left(kNameChars));
    std::memcpy(PersName.Chars, name.constData(), std::min<std::size_t>(name.size(), kNameChars));
    done(vx::mrOk);
}

void TOnAccountForm::EscClick() { done(vx::mrCancel); }

// Does nothing when the file is not open or a browser is already shown, so a second click cannot
// start another one.
void TOnAccountForm::sbCodeClick(TLookupEdit* aEdit)
{
    if (!ldBtr || LookupFromPerson)
        return;
    aEdit->setFocus();
    // Set before the picker starts, because LookupFromPersonSetData reads it to choose the cells
    // of each row.
    persKeyNo = aEdit == elName ? 4 : 1;
    const QString code = QStringLiteral("Kodas"), dept = QStringLiteral("Padalinys"), name = QStringLiteral("Vardas"),
                  ctrl = QStringLiteral("Kontrolinė");
    vx::PickRequest r;
    r.File = ldBtr;
    r.Key = TKeyNumber(uint8_t(persKeyNo));
    r.Start = aEdit->text();
    const auto row = [this](const void*, TLookupItem& item) { LookupFromPersonSetData(item); };
    // The headings must keep the order of the cells in LookupFromPersonSetData: the key's column
    // first, then the other three.
    r.Columns = persKeyNo == 1 ? vx::RecordSearchColumns{{code, dept, name, ctrl}, {80, 80, 150, 70}, row}
                               : vx::RecordSearchColumns{{name, code, dept, ctrl}, {150, 80, 80, 70}, row};
    // The person is read again by position when picked, so a record that can no longer be read
    // empties both edits instead of leaving the old texts.
    r.PickedAt = [this](int32_t aPosition, TKeyNumber) {
        person_record_type p{};
        const bool found = vx::readPersonAt(*ldBtr, aPosition, p);
        elCode->setText(found ? p.PersonCode.text() : QString());
        elName->setText(found ? p.Name.text() : QString());
    };
    // The list takes the dialog's whole height above the buttons.
    vx::PickPlace place{this, true, {fields_}, [this](TLookupListView* aList) {
                            // The size limits are lifted first, as they could otherwise hold the
                            // dialog below the new height. The cast relies on the QVBoxLayout made
                            // in the constructor; index 0 puts the list above the fields and the
                            // buttons.
                            setMinimumSize(0, 0);
                            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                            resize(width(), 300);
                            static_cast<QVBoxLayout*>(layout())->insertWidget(0, aList, 1);
                        }};
    personPicker_.Start(place, "LookupFromPerson", r);
}

// Reads the record current in ldBtr, so the picker must have moved the file to the row's person
// before it asks. With a key other than 1 or 4 the item is left as it was.
void TOnAccountForm::LookupFromPersonSetData(TLookupItem& aItem) const
{
    if (persKeyNo != 1 && persKeyNo != 4)
        return;
    const auto& p = *static_cast<const person_record_type*>(ldBtr->Data());
    const QString code = p.PersonCode.text().trimmed(), dept = p.Dept.text().trimmed(),
                  name = p.Name.text().trimmed(), ctrl = p.ControlAcct.text().trimmed();
    if (persKeyNo == 1) {
        aItem.Caption = code;
        aItem.SubItems = {dept, name, ctrl};
    } else {
        aItem.Caption = name;
        aItem.SubItems = {code, dept, ctrl};
    }
}

void TOnAccountForm::LookupFromPersonDblClick() { personPicker_.DblClick(); }

void TOnAccountForm::LookupFromPersonEnd() { personPicker_.End(); }

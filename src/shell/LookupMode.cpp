#include "shell/Lookup.h"

#include "data/SystemClock.h"
#include "shell/Comps.h"
#include "shell/LookupInternal.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <initializer_list>

namespace {

QColor windowColour() { return QApplication::palette().color(QPalette::Base); }

// A search into another file is offered only when that file has a record to pick.
bool fileHasRecords(TxBtrieve* f) { return f && f->RecordCount() > 0; }

// A control of the form proper: not on the navigation panel, not the inner part of
// another control (the edit of a combo box, the picker inside a date edit's frame).
bool isFormControl(const QWidget* w, const QWidget* panel)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p == panel || qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    }
    return true;
}

}  // namespace

using vx::lookup::blinkOwner;
using vx::lookup::blinkTimer;

void TLookupForm::colourControl(QWidget* w, const QColor& c)
{
    if (auto* picker = qobject_cast<TMyDateTimePicker*>(w)) {
        picker->setColor(c);
        return;
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

// The look a mode gives the controls. Search controls take the key colour while browsing,
// controls filled from another file while adding or editing.
struct TLookupForm::ModeLook {
    bool browsing = true;
    bool hasRecords = false;  // the main file has a record to browse
    QColor searchColour;
    QColor filledColour;
};

void TLookupForm::SetMode(ld_mode_type aMode)
{
    ModeLook look;
    look.browsing = aMode == ldLOOKUP;
    look.hasRecords = mainFileHasRecords();
    look.searchColour = look.browsing ? vx::kKeyFieldColor : windowColour();
    look.filledColour = look.browsing ? windowColour() : vx::kKeyFieldColor;
    blinkAddButtonWhen(setModeButtons(look));
    for (QWidget* w : findChildren<QWidget*>())
        if (isFormControl(w, NavPanel))
            setControlMode(w, look);
    ldMode = aMode;
}

// Browsing offers the moves of a file with records; adding or editing offers only Save and
// Cancel. True when Add should blink: browsing an empty main file.
bool TLookupForm::setModeButtons(const ModeLook& look)
{
    auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (sBtns[b])
                sBtns[b]->setEnabled(on);
    };
    if (!look.browsing) {
        enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiADD, bbiCHILD, bbiCOPY, bbiEDIT, bbiLOOKUP, bbiDELETE,
                bbiSAVE},
               false);
        enable({bbiCANCEL}, true);
        return false;
    }
    enable({bbiSAVE, bbiCANCEL}, false);
    enable({bbiADD}, true);
    if (!look.hasRecords) {
        enable({bbiCOPY, bbiEDIT, bbiLOOKUP, bbiDELETE}, false);
        return true;
    }
    enable({bbiCOPY, bbiLOOKUP}, true);
    enable({bbiEDIT, bbiDELETE}, !ldBtr || ldBtr->ldPosition != ldpNONE);
    return false;
}

// The blink timer is shared by the dialogs; only its owner starts or stops it.
void TLookupForm::blinkAddButtonWhen(bool blink)
{
    if (blinkOwner() != this)
        return;
    if (blink) {
        blinkTimer()->start();
        return;
    }
    blinkTimer()->stop();
    bAdd = false;
    if (sBtns[bbiADD])
        sBtns[bbiADD]->setAutoRaise(false);
}

void TLookupForm::setControlMode(QWidget* w, const ModeLook& look)
{
    const int tag = vx::controlTag(w);
    if (auto* le = qobject_cast<TLookupEdit*>(w)) {
        setLookupEditMode(le, tag, look);
    } else if (auto* picker = qobject_cast<TMyDateTimePicker*>(w)) {
        if (tag == vx::tagData)
            picker->setEnabled(!look.browsing);
        else if (tag == vx::tagSearch)
            colourControl(picker, look.searchColour);
    } else if (qobject_cast<QLineEdit*>(w)) {
        if (tag == vx::tagData)
            w->setEnabled(!look.browsing);
        else if (tag == vx::tagSearch || tag == vx::tagFixed)
            colourControl(w, look.searchColour);
    } else if (qobject_cast<QPlainTextEdit*>(w)) {
        w->clearFocus();
        w->setEnabled(!look.browsing);
    } else if (auto* lb = qobject_cast<TLookupButton*>(w)) {
        if (tag == vx::tagSearch) {
            lb->setVisible(look.browsing);
            lb->setEnabled(look.hasRecords);
        } else if (tag == vx::tagFilled) {
            lb->setEnabled(fileHasRecords(lb->fBtr));
            lb->setVisible(!look.browsing);
        }
    } else if (qobject_cast<QComboBox*>(w)) {
        if (tag == vx::tagSearch) {
            w->setEnabled(!look.browsing || look.hasRecords);
            colourControl(w, look.searchColour);
        } else {
            w->setEnabled(!look.browsing);
        }
    } else if (qobject_cast<QRadioButton*>(w)) {
        w->setEnabled(!look.browsing);
    }
}

// A lookup edit's search and calculator buttons show where they can be used, and its hint
// explains the visible ones; the first entry of the tab order takes the focus when editing.
void TLookupForm::setLookupEditMode(TLookupEdit* le, int tag, const ModeLook& look)
{
    const QString textHint = le->property("TextHint").toString();
    for (QAction* button : {le->RightButton(), le->LeftButton()}) {
        const int image = vx::imageIndex(button);
        if (image < 0)
            continue;
        switch (tag) {
        case vx::tagData:
            le->setEnabled(!look.browsing);
            button->setVisible(!look.browsing);
            button->setEnabled(!look.browsing);
            break;
        case vx::tagSearch:
            colourControl(le, look.searchColour);
            button->setVisible(look.browsing);
            button->setEnabled(look.hasRecords);
            break;
        case vx::tagFilled:
            le->setEnabled(!look.browsing);
            colourControl(le, look.filledColour);
            button->setEnabled(fileHasRecords(le->fBtr));
            button->setVisible(!look.browsing);
            break;
        case vx::tagFixed: colourControl(le, look.searchColour); break;
        default: break;
        }
        QString hint = textHint;
        if (button->isVisible() && image == 0)
            hint += QStringLiteral(" (") + vx::searchButtonHint() + QStringLiteral(")");
        else if (button->isVisible() && image == 4)
            hint += QStringLiteral(" (") + vx::calculatorButtonHint() + QStringLiteral(")");
        le->setToolTip(hint);
    }
    if (!look.browsing && le->property("TabOrder").toInt() == 0 && le->isEnabled())
        SetFocusedControl(le);
}

void TLookupForm::Clear()
{
    if (ldBtr && ldBtr->Data())
        std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!isFormControl(w, NavPanel))
            continue;
        const int tag = vx::controlTag(w);
        if (auto* picker = qobject_cast<TMyDateTimePicker*>(w)) {
            picker->SetDate(QDate());
        } else if (auto* num = qobject_cast<TNumInp*>(w)) {
            num->setText(QStringLiteral("0"));
        } else if (auto* le = qobject_cast<TLookupEdit*>(w)) {
            if (tag != 3 && !le->isReadOnly())
                le->clear();
        } else if (auto* ae = qobject_cast<TAlignedEdit*>(w)) {
            ae->clear();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (tag != 3)
                e->clear();
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->setEditText(QString());
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setDate(vx::currentDate());
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            const bool exclusive = r->autoExclusive();
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(exclusive);
        }
    }
}

void TLookupForm::focusFirstEntry()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!isFormControl(w, NavPanel) || !w->isEnabled() || !w->isVisibleTo(this))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly()) {
            w->setFocus();
            return;
        }
    }
}

void TLookupForm::AddStart()
{
    CheckLicence(pwADD);
    Clear();
    SetNavButtons();
    SetMode(ldADD);
    focusFirstEntry();
}

void TLookupForm::CopyStart()
{
    AddStart();
    DefaultCopyData();
}

void TLookupForm::EditStart()
{
    CheckLicence(pwEDIT);
    SetMode(ldEDIT);
    ChangesPending = false;
    SetData();
    focusFirstEntry();
}

void TLookupForm::EditCancel()
{
    // A new entry with typed changes is asked about as an edit is: nothing typed is lost unasked.
    savedOnCancel_ = false;
    if (ldMode != ldLOOKUP && ldError == 0 && ChangesPending && !dropPendingChanges())
        return;
    if (ldMode == ldLOOKUP)
        return;
    if (ldBtr && ldBtr->ldPosition == ldpEMPTY)
        Clear();
    else if (ldBtr && ldBtr->ldPosition != ldpNONE && ldDataRef != 0)
        RereadPosition();
    SetNavButtons();
    SetMode(ldLOOKUP);
    SetData();
    ChangesPending = false;
    if (parentWidget() && ldBtr)
        SendToForms(WM_DBCANCELED, MainFileKind(), true);
}
void TLookupForm::LookupStart(TKeyNumber, const QString&) {}

#include "shell/Lookup.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/ExceptionReport.h"
#include "shell/FieldLimit.h"
#include "shell/LookupInternal.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/WindowFront.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cstring>

namespace vx {

int controlTag(const QObject* control)
{
    const QVariant v = control->property("Tag");
    return v.isValid() ? v.toInt() : 0;
}

void setControlTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

int imageIndex(const QObject* object)
{
    const QVariant v = object->property("ImageIndex");
    return v.isValid() ? v.toInt() : -1;
}

QString searchButtonHint() { return QStringLiteral("Veikia paieška, o taip pat {F5}, taip pat ieškomo pradžia + {F5}"); }
QString calculatorButtonHint() { return QStringLiteral("Veikia kalkuliatorius, o taip pat {Shift+F2}"); }

void onSearch(TLookupEdit* aEdit, const std::function<void()>& aClick)
{
    aEdit->searchOnRight();
    QObject::connect(aEdit->RightButton(), &QAction::triggered, aEdit, aClick);
}

}  // namespace vx

QString vx::lookup::discardText(const QWidget* form)
{
    return form->windowTitle() + QStringLiteral(": ") + QStringLiteral("Pakeitimai bus neišsaugoti");
}

using vx::lookup::blinkOwner;
using vx::lookup::blinkTimer;
using vx::lookup::discardText;
using vx::lookup::kStatusBarHeight;

TLookupForm::TLookupForm(QWidget* aOwner, const QString& name, sb_set_type aUsedBtns, bool aReadChecked)
    : TOKForm(aOwner, name), UsedBtns(aUsedBtns)
{
    if (aReadChecked) {
        try {
            CheckLicence(pwREAD);
        } catch (const EVexadorException&) {
            // Nobody may go on reading the company: it is closed, the register stays open.
            std::memset(&CurrentCompanyCode, 0, sizeof CurrentCompanyCode);
            CompanyFolder.clear();
            if (aOwner) {
                TWindowMessage caption(WM_SETMAINCAPTION, 0, 0, QString());
                QCoreApplication::sendEvent(aOwner, &caption);
            }
            throw;
        }
    }
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!UsedBtns.empty())
        buildNavPanel();
    buildStatusBar();
    qApp->installEventFilter(this);
    QObject::disconnect(blinkTimer(), nullptr, nullptr, nullptr);
    connect(blinkTimer(), &QTimer::timeout, this, &TLookupForm::BlinkAddButton);
    blinkOwner() = this;
}

void TLookupForm::ControlsBuilt()
{
    if (controlsBuilt_)
        return;
    controlsBuilt_ = true;
    AssignAllEvents();
    gb = findChild<QWidget*>(QStringLiteral("GroupBox1"));
    for (TLookupEdit* edit : findChildren<TLookupEdit*>()) {
        if (!edit->property("TextHint").isValid())
            edit->setProperty("TextHint", edit->toolTip());
        QString hint = edit->property("TextHint").toString();
        for (QAction* button : {edit->RightButton(), edit->LeftButton()}) {
            if (!button->isVisible())
                continue;
            if (vx::imageIndex(button) == 0)
                hint += QStringLiteral(" (") + vx::searchButtonHint() + QStringLiteral(")");
            else if (vx::imageIndex(button) == 4)
                hint += QStringLiteral(" (") + vx::calculatorButtonHint() + QStringLiteral(")");
        }
        edit->setToolTip(hint);
    }
    // A field shorter than what may be typed says so, and says it again when it turns
    // characters away, so that nothing is cut without a word.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (edit->maxLength() >= 32767 || edit->isReadOnly())
            continue;
        const QString limit = LengthLimitNotice(edit->maxLength());
        edit->setToolTip(edit->toolTip().isEmpty() ? limit : edit->toolTip() + QLatin1Char('\n') + limit);
        connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
            if (edit->text().size() < edit->maxLength())
                return;
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), LengthLimitNotice(edit->maxLength()), edit);
            SayTurnedAway(edit);
        });
    }
}

void TLookupForm::SayTurnedAway(QLineEdit* aEdit)
{
    // Said where it stays in sight; the form's own note comes back once the field is left.
    const QString said = vx::turnedAwayNote(aEdit);
    if (Note() == said)
        return;
    const QString before = Note();
    ShowNote(said);
    QPointer<TLookupForm> self(this);
    connect(aEdit, &QLineEdit::editingFinished, this, [self, said, before] {
        if (self && self->Note() == said)
            self->ShowNote(before);
    }, Qt::SingleShotConnection);
}

QString TLookupForm::LengthLimitNotice(int aMax)
{
    const bool one = aMax % 10 == 1 && aMax % 100 != 11;  // "iki 1 ženklo", "iki 3 ženklų"
    return QStringLiteral("Laukas talpina iki %1 %2; kas netelpa, neįrašoma.")
        .arg(aMax)
        .arg(one ? QStringLiteral("ženklo") : QStringLiteral("ženklų"));
}

TLookupForm::~TLookupForm()
{
    qApp->removeEventFilter(this);
    if (!closed_)
        FormClose();
    if (inTransaction && vx::DialogTransaction::Owner() == this)
        vx::DialogTransaction::AbortOpen();
    ani.reset();
    if (ldBtr && parentWidget())
        SendToForms(WM_DBCLOSED, MainFileKind(), false);
    CloseBtrs();
}

TPookupForm::~TPookupForm()
{
    // Report and tool dialogs are freed without a close as often as with one: the base
    // destructor announces the end and closes the files either way.
}

bool TLookupForm::SetFocusedControl(QWidget* Control)
{
    // A date edit is a frame around its picker: the picker takes the focus.
    if (auto* date = qobject_cast<TDemoDate*>(Control))
        Control = date->GetControl();
    if (!Control || !Control->isEnabled() || !Control->isVisibleTo(this))
        return false;
    // The window keeps the control for when it is in front: a form refreshed behind another
    // (a note saved over an open invoice) must not come forward and take the typing.
    Control->setFocus();
    return true;
}

void TLookupForm::PostAfterCreate() { QCoreApplication::postEvent(this, new TWindowMessage(WM_AFTERCREATE, 0, 0)); }

void TLookupForm::PostAfterCreate(db_access_type aArea)
{
    CheckDbLicence(aArea);  // a refusal raises: nothing is posted, the dialog is not made
    PostAfterCreate();
}

void TLookupForm::ShowBuilt()
{
    show();
    QCoreApplication::sendPostedEvents(this, 0);
}

void TLookupForm::AssignAllEvents()
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, [this, e] { AnyEditChanged(e); });
    // Only the user's changes count: a text or choice that SetData puts in is none.
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { AnyEditChanged(m); });
    for (QComboBox* c : findChildren<QComboBox*>())
        connect(c, &QComboBox::activated, this, [this, c] { AnyEditChanged(c); });
}

void TLookupForm::OpenBtrs(const db_set_type& aUsedBtrs)
{
    try {
        for (int i = 0; i < db_type_count; ++i) {
            const auto db = db_type(i);
            if (!aUsedBtrs.contains(db) || fUsedBtrs.contains(db))
                continue;
            fUsedBtrs.include(db);
            auto& slot = fBtrs[db];
            slot = std::make_unique<TVexaBtrieve>(db);
            slot->Open();
        }
    } catch (...) {
        CloseBtrs();
        throw;
    }
}

void TLookupForm::CloseBtrs()
{
    while (!fBtrs.empty()) {
        auto last = std::prev(fBtrs.end());
        if (ldBtr == last->second.get())
            ldBtr = nullptr;
        fUsedBtrs.exclude(last->first);
        fBtrs.erase(last);  // the wrapper closes its file
    }
    fUsedBtrs = db_set_type();
}

TVexaBtrieve* TLookupForm::Btr(db_type db) const
{
    auto it = fBtrs.find(db);
    return it == fBtrs.end() ? nullptr : it->second.get();
}

namespace {

// A right answer to an entry of an earlier version left its hash in the loaded record;
// the record is stored so the scrambled form goes from the file. Not inside another
// dialog's transaction (it would stand or fall with that one): then the next opening of
// the company upgrades it again. A failed write is shown; the right stays given.
void storeUpgradedPasswords(const QByteArray& record)
{
    if (vx::DialogTransaction::Owner() || !SettingsFile)
        return;
    try {
        PutGnrl(record);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

}  // namespace

bool TLookupForm::CheckLicence(access_type i)
{
    bool upgraded = false;
    vx::checkAccess(AccessState[i], AccessPasswords, kAccessTypeCount, i, vx::accessCaption(i), this, &upgraded);
    if (upgraded)
        storeUpgradedPasswords(AccessPasswords);
    return true;
}

bool TLookupForm::CheckDbLicence(db_access_type i)
{
    bool upgraded = false;
    // The calling dialog may not be shown yet: the box is centred on the active window.
    vx::checkAccess(DbAccessState[i], DbAccessPasswords, kDbAccessTypeCount, i, vx::dbAccessCaption(i),
                    QApplication::activeWindow(), &upgraded);
    if (upgraded)
        storeUpgradedPasswords(DbAccessPasswords);
    return true;
}

void TLookupForm::AnyEditChanged(QObject* Sender)
{
    if (ldMode == ldLOOKUP)
        return;
    bool changed = false;
    if (auto* e = qobject_cast<QLineEdit*>(Sender))
        changed = e->isModified() || qobject_cast<TMyDateTimePicker*>(Sender);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(Sender))
        // setPlainText signals while the document still counts as modified, but it clears
        // the undo stack; only an edit leaves a step to undo.
        changed = m->document()->isModified() && m->document()->isUndoAvailable();
    else
        changed = qobject_cast<QComboBox*>(Sender) || qobject_cast<QDateEdit*>(Sender);
    if (!changed)
        return;
    ChangesPending = true;
    if (sBtns[bbiSAVE])
        sBtns[bbiSAVE]->setEnabled(true);
}

void TLookupForm::CreateForm() { vx::bringToFront(this); }

bool TLookupForm::FormCloseQuery()
{
    if (inTransaction) {
        if (ConfirmYesNo(QStringLiteral("VYKSTA DUOMENŲ PAKEITIMAI! Ar galite palaukti?")) == vx::mrYes)
            return false;
        if (ConfirmYesNo(QStringLiteral("Ar Jūs įsitikinęs?")) != vx::mrYes)
            return false;
        // Closing must not leave the transaction behind for the next dialog to inherit.
        if (vx::DialogTransaction::Owner() == this)
            vx::DialogTransaction::AbortOpen();
        else if (ldBtr)
            ldBtr->AbortTransaction();  // begun by the dialog itself, outside a DialogTransaction
        inTransaction = false;
        ChangesPending = false;
        return true;
    }
    if (ChangesPending) {
        if (!dropPendingChanges())
            return savedOnCancel_;  // saved on the user's answer: the close goes on
        ChangesPending = false;
    }
    return true;
}

bool TLookupForm::dropPendingChanges()
{
    savedOnCancel_ = false;
    const QString entries = UnsavedEntries();
    if (entries.isEmpty())
        return ConfirmDiscard(discardText(this)) == vx::mrYes;
    switch (ConfirmSaveOrDiscard(discardText(this) + QStringLiteral(". ") + entries)) {
    case vx::mrSave:
        try {
            EditSave();
        } catch (const std::exception& e) {
            ShowException(e);
        }
        savedOnCancel_ = ldMode == ldLOOKUP && !ChangesPending;
        return false;
    case vx::mrYes: return true;
    default: return false;
    }
}

bool TLookupForm::FormClose()
{
    if (inProgress) {
        inProgress = false;
        return false;
    }
    blinkTimer()->stop();
    QObject::disconnect(blinkTimer(), nullptr, nullptr, nullptr);
    blinkOwner() = nullptr;
    closed_ = true;
    TPersistentForm::FormClose();
    return true;
}

void TLookupForm::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery() || !FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool TLookupForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_AFTERCREATE)) {
        CreateForm();
        return true;
    }
    if (e->type() == QEvent::Type(WM_DBCHANGED)) {
        WMDbChanged(*static_cast<TWindowMessage*>(e));
        return true;
    }
    return TOKForm::event(e);
}

void TLookupForm::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && NavPanel) {
        QPalette pal = NavPanel->palette();
        const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        pal.setColor(QPalette::Window, QApplication::palette().color(group, QPalette::Highlight));
        NavPanel->setPalette(pal);
    }
    TOKForm::changeEvent(e);
}

void TLookupForm::resizeEvent(QResizeEvent* e)
{
    TOKForm::resizeEvent(e);
    Size();
}

void TLookupForm::Size()
{
    if (NavPanel) {
        if (width() < NavPanel->width())
            resize(NavPanel->width() + 8, height());
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            QPoint p = pos();
            if (p.x() < area.left() || p.x() + 32 > area.left() + area.width())
                p.setX(area.left());
            if (p.y() < area.top() || p.y() + 64 > area.top() + area.height())
                p.setY(area.top());
            if (p != pos())
                move(p);
        }
        // A form that put the panel (or its group) into its layout has placed it; moving it
        // would lay it over what the layout put there (a run's status line).
        if (!laidOut(NavPanel))
            NavPanel->move((width() - NavPanel->width()) / 2, height() - NavPanel->height());
        if (gb && !laidOut(gb)) {
            const int w = width() - 5;
            gb->setGeometry(width() - w > 1 ? (width() - w) / 2 : 0, 0, w, height() - NavPanel->height() - 3);
        }
    }
    if (StatusBar1) {
        StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
        if (fPB)
            fPB->setGeometry(fPB->x(), 2, std::max(0, StatusBar1->width() - fPB->x() - 2), 17);
        if (!progressOn_ && !note_.isEmpty())
            placeNote();
    }
}

bool TLookupForm::laidOut(const QWidget* aWidget) const
{
    return layout() && layout()->indexOf(aWidget) >= 0;
}

void TLookupForm::showEvent(QShowEvent* e)
{
    ControlsBuilt();
    TOKForm::showEvent(e);
}

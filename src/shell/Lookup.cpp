#include "shell/Lookup.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/SystemClock.h"
#include "data/Utils.h"
#include "data/Vexa_Dsc.h"
#include "data/lBtrErr.h"
#include "shell/ButtonImages.h"
#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/DialogTransaction.h"
#include "shell/ExceptionReport.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/MessageHook.h"
#include "shell/NumInput.h"
#include "shell/mmDropDownPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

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

}  // namespace vx

namespace {

constexpr int kStatusBarHeight = 19;
constexpr int kStatusPanelWidth = 150;
constexpr int kLinkCodeCoNo = 29;      // the caller whose link also carries a code
constexpr int kLinkCodeOffset = 249;   // where that code sits in the record
constexpr int kButtonStep = 31;
constexpr int kPanelHeight = 4 * 2 + 32;

struct ButtonFace {
    int image;
    const char16_t* hint;
};

const ButtonFace kButtonFaces[TsbName_count] = {
    {43, u""}, {0, u"Pirmas"}, {1, u"Prieš"}, {2, u"Paieška"}, {3, u"Naujas"}, {11, u""},
    {12, u"Kopijuoti"}, {23, u""}, {4, u"Redaguoti"}, {34, u""}, {39, u""}, {33, u""}, {22, u""},
    {26, u""}, {5, u"Išsaugoti"}, {25, u""}, {37, u""}, {27, u""}, {32, u""}, {7, u"Ištrinti"},
    {8, u"Sekantis"}, {9, u"Paskutinis"}, {28, u""}, {49, u""}, {16, u""}, {20, u""}, {17, u""},
    {42, u""}, {21, u""}, {29, u""}, {30, u""}, {24, u""}, {45, u""}, {46, u""}, {50, u""}, {30, u""},
    {10, u"Neišsaugoti"}, {6, u"Baigti"},
};

// The one blink timer of the record dialogs: the most recently created dialog owns it.
QTimer* blinkTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setInterval(1000);
        return t;
    }();
    return timer;
}
QPointer<TLookupForm>& blinkOwner()
{
    static QPointer<TLookupForm> owner;
    return owner;
}

QColor windowColour() { return QApplication::palette().color(QPalette::Base); }

// A search into another file is offered only when that file has a record to pick.
bool fileHasRecords(TxBtrieve* f) { return f && f->RecordCount() > 0; }

// The record browser shown inside `form` that holds the focus, or none.
TLookupListView* focusedBrowser(const QWidget* form)
{
    for (QWidget* w = form->focusWidget(); w && w != form; w = w->parentWidget())
        if (auto* list = qobject_cast<TLookupListView*>(w); list && list->isVisible())
            return list;
    return nullptr;
}

QString discardText(const QWidget* form)
{
    return form->windowTitle() + QStringLiteral(": ") + QStringLiteral("Pakeitimai bus neišsaugoti");
}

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
        connect(edit, &QLineEdit::inputRejected, edit, [edit] {
            if (edit->text().size() >= edit->maxLength())
                QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), LengthLimitNotice(edit->maxLength()),
                                   edit);
        });
    }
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

int TLookupForm::ButtonImage(TsbName b) { return kButtonFaces[b].image; }
QString TLookupForm::ButtonHint(TsbName b) { return QString::fromUtf16(kButtonFaces[b].hint); }

void TLookupForm::buildNavPanel()
{
    int count = 0;
    for (int i = 0; i < TsbName_count; ++i)
        count += UsedBtns.contains(TsbName(i)) ? 1 : 0;
    NavPanel = new QFrame(this);
    NavPanel->setObjectName(QStringLiteral("NavPanel"));
    NavPanel->setEnabled(false);
    NavPanel->setAutoFillBackground(true);
    NavPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    NavPanel->setLineWidth(1);
    NavPanel->setFixedSize(8 + kButtonStep * count, kPanelHeight);
    QPalette pal = NavPanel->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
    NavPanel->setPalette(pal);
    int index = 0;
    for (int i = 0; i < TsbName_count; ++i) {
        const auto b = TsbName(i);
        if (!UsedBtns.contains(b))
            continue;
        auto* button = new QToolButton(NavPanel);
        button->setObjectName(QStringLiteral("sbtn%1").arg(i));
        button->setGeometry(4 + kButtonStep * index++, 4, 28, 28);
        button->setEnabled(b == _bbiEXIT);
        button->setProperty("ImageIndex", kButtonFaces[b].image);
        SetGreyedGlyph(ImageList1(), kButtonFaces[b].image, button);
        button->setToolTip(ButtonHint(b));
        sBtns[b] = button;
        wireButton(b, button);
    }
    NavPanel->setEnabled(true);
    Size();
}

void TLookupForm::wireButton(TsbName b, QToolButton* button)
{
    // While a record browser owns the panel its handlers stand in for the base's.
    connect(button, &QToolButton::clicked, this, [this, b] {
        if (lookupClick_[b])
            lookupClick_[b]();
        else
            baseClick(b);
    });
}

void TLookupForm::baseClick(TsbName b)
{
    switch (b) {
    case bbiFIRST: FirstItem(); break;
    case bbiPREV: PrevItem(); break;
    case bbiLOOKUP: LookupStart(keys::First, QString()); break;
    case bbiADD: AddStart(); break;
    case bbiCOPY: CopyStart(); break;
    case bbiEDIT: EditStart(); break;
    case bbiSAVE: EditSave(); break;
    case bbiDELETE: Delete(); break;
    case bbiNEXT: NextItem(); break;
    case bbiLAST: LastItem(); break;
    case bbiCANCEL: EditCancel(); break;
    case _bbiEXIT: {
        const bool blinking = blinkTimer()->isActive();
        blinkTimer()->stop();
        if (!close() && blinking && blinkOwner() == this)
            blinkTimer()->start();
        break;
    }
    default: break;  // wired by the dialogs that use them
    }
}

void TLookupForm::SaveButtonsAndSize()
{
    for (int i = 0; i < TsbName_count; ++i) {
        if (QToolButton* button = sBtns[i]) {
            savedButtons_[i] = {true, button->isEnabled(), button->toolTip()};
            button->setEnabled(false);
        }
    }
    savedSize_ = size();
    savedMinimum_ = minimumSize();
    savedMaximum_ = maximumSize();
}

void TLookupForm::SetLookupButtons(TLookupListView* llvDb)
{
    if (!llvDb->OnCancel)
        throw vx::AssertionFailure(QStringLiteral("LOOKUP ERROR -> ") + llvDb->objectName() +
                                   QStringLiteral(" OnCancel = NIL"));
    QPointer<TLookupListView> list(llvDb);
    auto take = [this](TsbName b, const QString& hint, std::function<void()> click) {
        if (QToolButton* button = sBtns[b]) {
            button->setToolTip(hint);
            button->setEnabled(true);
            lookupClick_[b] = std::move(click);
        }
    };
    take(bbiSAVE, QStringLiteral("Pasirinkti"), [list] {
        if (list && list->OnDblClick)
            list->OnDblClick(list);
    });
    take(bbiCANCEL, QStringLiteral("Grįžti"), [list] {
        if (list && list->OnCancel)
            list->OnCancel(list);
    });
    take(bbiPREV, QStringLiteral("Prieš"), [list] {
        if (list)
            list->PgUpClick();
    });
    if (sBtns[_bbiEXIT])
        sBtns[_bbiEXIT]->setEnabled(true);
}

void TLookupForm::RestoreButtonsAndSize()
{
    for (auto& click : lookupClick_)
        click = nullptr;
    for (int i = 0; i < TsbName_count; ++i) {
        if (QToolButton* button = sBtns[i]; button && savedButtons_[i].saved) {
            button->setEnabled(savedButtons_[i].enabled);
            button->setToolTip(savedButtons_[i].hint);
            savedButtons_[i].saved = false;
        }
    }
    if (savedSize_.isValid()) {
        setMinimumSize(savedMinimum_);
        setMaximumSize(savedMaximum_);
        resize(savedSize_);
        savedSize_ = QSize();
    }
}

bool TLookupForm::SetFocusedControl(QWidget* Control)
{
    // A date edit is a frame around its picker: the picker takes the focus.
    if (auto* date = qobject_cast<TDemoDate*>(Control))
        Control = date->GetControl();
    if (!Control || !Control->isEnabled() || !Control->isVisibleTo(this))
        return false;
    Control->setFocus();
    if (isVisible())
        activateWindow();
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

bool TLookupForm::ShowRecordAt(int32_t aPosition)
{
    if (aPosition == 0 || !ldBtr || !ldBtr->GetDirect(aPosition))
        return false;
    ldDataRef = aPosition;
    ldBtr->ldPosition = ldpMIDDLE;
    SetNavButtons();
    SetData();
    return true;
}

void TLookupForm::RereadPosition()
{
    if (!ldBtr || ldBtr->ldPosition == ldpNONE)
        return;
    if (ldDataRef == 0) {
        ldBtr->ldPosition = ldpNONE;
        return;
    }
    std::vector<uint8_t> previous(ldBtr->RecSize());
    std::memcpy(previous.data(), ldBtr->Data(), previous.size());
    try {
        ldBtr->GetDirect(ldDataRef);
    } catch (const EBtrieveException& e) {
        std::memcpy(ldBtr->Data(), previous.data(), previous.size());
        if (e.ErrorCode() != vxbtr::kInvalidAddress)
            throw;
        ldDataRef = 0;
    }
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

bool TLookupForm::ClickNavButton(TsbName b)
{
    if (!sBtns[b] || !sBtns[b]->isEnabled())
        return false;
    sBtns[b]->click();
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

void TLookupForm::CreateForm()
{
    raise();
    activateWindow();
}

bool TLookupForm::mainFileHasRecords() const
{
    if (!ldBtr)
        return true;
    return const_cast<TxBtrieve*>(ldBtr)->RecordCount() > 0;
}

void TLookupForm::SetNavButtons()
{
    if (!ldBtr)
        return;
    auto enable = [this](std::initializer_list<TsbName> bs, bool on) {
        for (TsbName b : bs)
            if (sBtns[b])
                sBtns[b]->setEnabled(on);
    };
    switch (ldBtr->ldPosition) {
    case ldpNONE:
        enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST}, true);
        enable({bbiLOOKUP}, mainFileHasRecords());
        enable({bbiEDIT, bbiDELETE}, false);
        break;
    case ldpEMPTY: enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiLOOKUP, bbiEDIT, bbiDELETE}, false); break;
    case ldpFIRST:
        enable({bbiFIRST, bbiPREV}, false);
        enable({bbiNEXT, bbiLAST, bbiLOOKUP}, true);
        break;
    case ldpMIDDLE: enable({bbiFIRST, bbiPREV, bbiNEXT, bbiLAST, bbiLOOKUP}, true); break;
    case ldpLAST:
        enable({bbiFIRST, bbiPREV, bbiLOOKUP}, true);
        enable({bbiNEXT, bbiLAST}, false);
        break;
    }
}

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

bool TLookupForm::readRecord(Step step)
{
    switch (step) {
    case Step::First: return ldBtr->FirstRecord();
    case Step::Last: return ldBtr->LastRecord();
    case Step::Next: return ldBtr->NextRecord();
    case Step::Prev: return ldBtr->PrevRecord();
    }
    return false;
}

// Walks from start (or onward from the current record) until Accept takes a record.
// An engine that lost the position (status 8) restarts the walk from the file's end.
bool TLookupForm::walk(Step start, Step onward)
{
    const bool forward = onward == Step::Next;
    const ld_position_type startState = forward ? ldpFIRST : ldpLAST;
    const ld_position_type endState = forward ? ldpLAST : ldpFIRST;
    Step step = start;
    if (step != onward || ldBtr->ldPosition == ldpNONE)
        step = forward ? Step::First : Step::Last;
    bool restarted = false;
    for (;;) {
        bool found = false;
        try {
            found = readRecord(step);
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() != vxbtr::kNoPosition || step == Step::First || step == Step::Last || restarted)
                throw;
            restarted = true;
            step = forward ? Step::First : Step::Last;
            continue;
        }
        const bool fromEnd = step == Step::First || step == Step::Last;
        if (!found) {
            ldBtr->ldPosition = fromEnd ? ldpEMPTY : endState;
            return false;
        }
        ldBtr->ldPosition = fromEnd ? startState : ldpMIDDLE;
        if (Accept()) {
            ldDataRef = ldBtr->Position();
            SetData();
            return true;
        }
        step = onward;
    }
}

bool TLookupForm::FirstItem()
{
    const bool found = ldBtr && walk(Step::First, Step::Next);
    if (ldBtr && !found && ldBtr->ldPosition != ldpEMPTY)
        RereadPosition();
    SetNavButtons();
    return found;
}

void TLookupForm::LastItem()
{
    const bool found = ldBtr && walk(Step::Last, Step::Prev);
    if (ldBtr && !found && ldBtr->ldPosition != ldpEMPTY)
        RereadPosition();
    SetNavButtons();
}

bool TLookupForm::NextItem()
{
    const bool found = ldBtr && walk(Step::Next, Step::Next);
    if (ldBtr && !found && ldBtr->ldPosition != ldpEMPTY)
        RereadPosition();
    SetNavButtons();
    return found;
}

bool TLookupForm::PrevItem()
{
    const bool found = ldBtr && walk(Step::Prev, Step::Prev);
    if (ldBtr && !found && ldBtr->ldPosition != ldpEMPTY)
        RereadPosition();
    SetNavButtons();
    return found;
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
    if (ldMode != ldLOOKUP && ldError == 0 && ChangesPending && ConfirmDiscard(discardText(this)) != vx::mrYes)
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

bool TLookupForm::AddBlinking() const { return blinkOwner() == this && blinkTimer()->isActive(); }

void TLookupForm::BlinkAddButton()
{
    bAdd = !bAdd;
    if (sBtns[bbiADD])
        sBtns[bbiADD]->setAutoRaise(bAdd);
}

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
        if (ConfirmDiscard(discardText(this)) != vx::mrYes)
            return false;
        ChangesPending = false;
    }
    return true;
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
            if (p.x() < area.left() || p.x() + 32 > area.width())
                p.setX(area.left());
            if (p.y() < area.top() || p.y() + 64 > area.height())
                p.setY(area.top());
            if (p != pos())
                move(p);
        }
        // A form that put the panel (or its group) into its layout has placed it; moving it
        // would lay it over what the layout put there (a run's status line).
        const auto laidOut = [this](QWidget* w) { return layout() && layout()->indexOf(w) >= 0; };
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

void TLookupForm::showEvent(QShowEvent* e)
{
    ControlsBuilt();
    TOKForm::showEvent(e);
}

void TLookupForm::searchFocusedControl()
{
    QWidget* focused = focusWidget();
    for (TLookupButton* b : findChildren<TLookupButton*>()) {
        if (b->isVisible() && b->isEnabled() && b->FocusControl() == focused && focused) {
            b->click();
            return;
        }
    }
    if (auto* le = qobject_cast<TLookupEdit*>(focused)) {
        for (QAction* button : {le->LeftButton(), le->RightButton()}) {
            if (vx::imageIndex(button) >= 0 && button->isVisible() && button->isEnabled()) {
                button->trigger();
                return;
            }
        }
    }
}

bool TLookupForm::calculatorOnFocusedControl()
{
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    if (!edit || !(qobject_cast<TAlignedEdit*>(edit) || qobject_cast<TLookupEdit*>(edit)))
        return false;
    if (vx::calculateInto(this, edit))
        AnyEditChanged(edit);
    return true;
}

bool TLookupForm::FormKeyDown(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool browsing = ldMode == ldLOOKUP;
    ctrlFlag = ctrl;
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc in a record browser shown inside the form is that browser's cancel: back to
        // the form with what was typed, never the form's own cancel.
        if (TLookupListView* list = focusedBrowser(this); list && list->OnCancel) {
            list->OnCancel(list);
            return true;
        }
        ClickNavButton(bbiCANCEL);
        return true;  // a record dialog is never closed by Esc
    case Qt::Key_F2:
        if (shift && !browsing)
            return calculatorOnFocusedControl();
        // Taken here: a run moves the focus, and a key going on up its parents would find the
        // form again as the focused control's stand-in and print once more.
        ClickNavButton(bbiPRINT);
        return true;
    case Qt::Key_F5:
        if (browsing) {
            searchFocusedControl();
            return false;
        }
        searchFocusedControl();
        return true;
    case Qt::Key_F10:
        if (ctrl)
            ClickNavButton(bbiREG_GL);
        else
            ClickNavButton(sBtns[bbiEDIT] ? bbiEDIT : bbiCOPY);
        return true;
    case Qt::Key_PageUp:
        ClickNavButton(ctrl ? bbiFIRST : bbiPREV);
        return true;
    case Qt::Key_PageDown:
        if (!browsing)
            return false;
        ClickNavButton(ctrl ? bbiLAST : bbiNEXT);
        return true;
    case Qt::Key_F6:
        if (!browsing)
            return false;
        if (shift) {
            QToolButton* copy = sBtns[bbiCOPY];
            if (!copy || copy->toolTip() != ButtonHint(bbiCOPY))
                return false;
            return ClickNavButton(bbiCOPY);
        }
        return ClickNavButton(bbiADD);
    case Qt::Key_F9:
        if (!browsing)
            return false;
        if (alt)
            return ClickNavButton(bbiON_ACC);
        if (ctrl)
            return ClickNavButton(bbiDR_CR);
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in a browser shown while editing picks its row, as a double-click does.
        if (TLookupListView* list = focusedBrowser(this); list && !browsing && list->OnDblClick) {
            list->OnDblClick(list);
            return true;
        }
        if (browsing)
            return ClickNavButton(bbiSAVE);
        if (ctrl) {
            ClickNavButton(bbiSAVE);
            raise();
            activateWindow();
            return true;
        }
        if (auto* memo = qobject_cast<TxMemo*>(focusWidget());
            memo && memo->textCursor().blockNumber() < memo->NLines)
            return false;
        focusNextChild();
        return true;
    default: return false;
    }
}

bool TLookupForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        selectOnEntry(watched, static_cast<QFocusEvent*>(e)->reason());
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    // A key travels from the focused control up its parents; the form looks at it once,
    // before the control does.
    QWidget* first = focusWidget() ? focusWidget() : this;
    if (w != first)
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyRelease) {
        if (key->modifiers() & Qt::ControlModifier)
            ctrlFlag = false;
        return false;
    }
    return FormKeyDown(key);
}

void TLookupForm::selectOnEntry(QObject* watched, Qt::FocusReason reason)
{
    // A field entered by the user with a value in it (a proposed journal, a date) has that
    // value selected, so that typing replaces it instead of running on behind it.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || edit->window() != this || edit->isReadOnly() || edit->text().isEmpty())
        return;
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason &&
        reason != Qt::ShortcutFocusReason)
        return;
    // After the click that gave the focus has placed its cursor.
    QTimer::singleShot(0, edit, [edit] {
        if (edit->hasFocus() && !edit->hasSelectedText())
            edit->selectAll();
    });
}

// ---- Save, delete, refresh ---------------------------------------------------------

// The navigation panel is off while a write runs, and the visible group boxes once the
// transaction is open; both come back on every way out.
class TLookupForm::BusyScope {
public:
    explicit BusyScope(TLookupForm& form) : form_(form)
    {
        if (form_.NavPanel) {
            form_.NavPanel->setEnabled(false);
            form_.NavPanel->hide();
        }
    }
    ~BusyScope() { end(); }
    // Ends the busy state early: before a refusal is shown, so that the form's buttons are
    // there while the user reads it.
    void end()
    {
        for (const QPointer<QGroupBox>& g : groups_)
            if (g)
                g->setEnabled(true);
        groups_.clear();
        if (form_.NavPanel) {
            form_.NavPanel->setEnabled(true);
            form_.NavPanel->show();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    void lockGroupBoxes()
    {
        for (QGroupBox* g : form_.findChildren<QGroupBox*>()) {
            if (g->isVisibleTo(&form_) && g->isEnabled()) {
                g->setEnabled(false);
                groups_.emplace_back(g);
            }
        }
    }

private:
    TLookupForm& form_;
    std::vector<QPointer<QGroupBox>> groups_;
};

db_type TLookupForm::MainFileKind() const
{
    if (!ldBtr)
        return dbNONE;
    return ldBtr == SettingsFile ? dbGNRL : ldBtr->ldDb;
}

void TLookupForm::SendToForms(int message, std::intptr_t wParam, bool includeSelf)
{
    const std::intptr_t lParam = vx::controlTag(this);
    std::vector<QPointer<QWidget>> forms;
    if (QWidget* owner = parentWidget()) {
        for (QObject* child : owner->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() && (includeSelf || w != this))
                forms.emplace_back(w);
    } else if (includeSelf) {
        forms.emplace_back(this);
    }
    for (const QPointer<QWidget>& form : forms) {
        if (!form)
            continue;  // a receiver before it closed this one
        TWindowMessage m(message, wParam, lParam);
        m.Sender = this;
        QCoreApplication::sendEvent(form, &m);
    }
}

void TLookupForm::writeMainRecord()
{
    if (ldMode == ldADD) {
        ldBtr->InsertRecord();
        ldDataRef = ldBtr->Position();
        ldBtr->GetDirect(ldDataRef);
        return;
    }
    try {
        ldBtr->UpdateRecord();
    } catch (const EBtrieveException& e) {
        // Another station's change (80) is never replaced; a status the dialog asked to
        // tolerate (10: its key field changed) replaces the record by delete and insert.
        const auto* vexa = dynamic_cast<const TVexaBtrieve*>(ldBtr);
        if (e.ErrorCode() == vxbtr::kConflict || !vexa || !vexa->IsamIgnore.Tolerates(e.ErrorCode()))
            throw;
        replaceMainRecord();
    }
}

void TLookupForm::replaceMainRecord()
{
    ldBtr->DeleteRecord();  // a failure here must not leave the record twice
    ldBtr->InsertRecord();
    ldDataRef = ldBtr->Position();
    ldBtr->GetDirect(ldDataRef);
}

void TLookupForm::rereadAfterFailure()
{
    if (ldMode != ldEDIT)
        return;
    try {
        RereadPosition();
    } catch (const std::exception&) {
        // The failure of the write is what the user must see; it is on its way out.
    }
}

void TLookupForm::showConflict()
{
    // The message first: the user still sees the values that were not saved.
    ShowError(QStringLiteral("Kol redagavote šį įrašą, jį pakeitė kitas vartotojas. Jūsų pakeitimai neišsaugoti: "
                             "rodomas išsaugotas įrašas, pakeiskite jį iš naujo."));
    RereadPosition();
    SetMode(ldEDIT);
    SetData();
    ChangesPending = false;
}

void TLookupForm::EditSave()
{
    if (!ldBtr || (ldBtr != SettingsFile && !ldBtr->Data()))
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.EditSave -> Data=NIL"));
    if (ChangesPending) {
        vx::DialogTransaction::RequireFree(*this);
        BusyScope busy(*this);
        ldError = 0;
        try {
            GetData();
            // What a joined write needs asked is asked now: no form asks inside the transaction.
            if (ldError == 0)
                vx::JoinedSave::AskFor(*this);
        } catch (const EVexadorException& e) {
            busy.end();
            if (RaiseRefusals)
                throw;
            ShowError(e.message());
            return;
        } catch (const std::exception& e) {
            // Whatever GetData could not read must not be written half-read.
            busy.end();
            if (RaiseRefusals)
                throw;
            ShowException(e);
            return;
        }
        if (ldError != 0) {
            if (RaiseRefusals)
                throw EVexadorException(ldError);
            return;
        }
        const int32_t savedRef = ldDataRef;
        bool conflict = false;
        bool joined = false;
        try {
            vx::DialogTransaction tx(*this);
            busy.lockGroupBoxes();
            // Another station's change of the record or of one of its lines refuses the save.
            try {
                if (ldBtr != SettingsFile)
                    writeMainRecord();
                EditSaveInTransaction();
                vx::JoinedSave::RunFor(*this);
            } catch (const EBtrieveException& e) {
                conflict = e.ErrorCode() == vxbtr::kConflict;
                throw;
            }
            joined = tx.Joined();
            tx.Commit();
        } catch (...) {
            ldDataRef = savedRef;
            if (conflict && !RaiseRefusals) {
                showConflict();
                return;
            }
            rereadAfterFailure();
            throw;
        }
        switch (ldBtr->ldPosition) {
        case ldpNONE:
        case ldpEMPTY: ldBtr->ldPosition = ldpFIRST; break;
        case ldpFIRST:
        case ldpLAST: ldBtr->ldPosition = ldpMIDDLE; break;
        case ldpMIDDLE: break;
        }
        if (joined) {
            // A guest's save stands only once its host commits: the others hear of it then.
            const QPointer<TLookupForm> self(this);
            const db_type kind = MainFileKind();
            vx::DialogTransaction::AfterCommit(*this, kind, [self, kind] {
                if (self)
                    self->SendToForms(WM_DBCHANGED, kind, true);
            });
        } else {
            SendToForms(WM_DBCHANGED, MainFileKind(), true);
        }
    }
    SetNavButtons();
    SetMode(ldLOOKUP);
    ChangesPending = false;
}

void TLookupForm::Delete()
{
    if (!ldBtr || ldMode != ldLOOKUP || ldDataRef == 0)
        return;
    CheckLicence(pwEDIT);
    if (ConfirmYesNo(QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")) != vx::mrYes)
        return;
    vx::DialogTransaction::RequireFree(*this);
    {
        BusyScope busy(*this);
        try {
            vx::DialogTransaction tx(*this);
            ldBtr->GetDirect(ldDataRef);
            ldBtr->DeleteRecord();
            DeleteInTransaction();
            tx.Commit();
        } catch (...) {
            // Nothing was deleted: the dialog stays on the record as it is stored.
            try {
                RereadPosition();
                SetData();
            } catch (const std::exception&) {
                // the failure of the delete is the one to show
            }
            throw;
        }
    }
    SendToForms(WM_DBCHANGED, MainFileKind(), true);
    Clear();
    NextAfterDelete();
}

void TLookupForm::NextAfterDelete()
{
    if (ldBtr) {
        bool found = walk(Step::Next, Step::Next);
        if (!found)
            found = walk(Step::Last, Step::Prev);
        if (!found) {
            ldDataRef = 0;
            ldBtr->ldPosition = ldpEMPTY;
            if (ldBtr->Data())
                std::memset(ldBtr->Data(), 0, ldBtr->RecSize());
        }
    }
    SetNavButtons();
    SetMode(ldMode);
    SetData();
}

void TLookupForm::CheckModified(bool& Deleted, bool& Modified)
{
    Deleted = false;
    Modified = false;
    if (!ldBtr)
        return;
    std::vector<uint8_t> kept(ldBtr->RecSize());
    std::memcpy(kept.data(), ldBtr->Data(), kept.size());
    const ld_position_type position = ldBtr->ldPosition;
    auto restore = [&] {
        std::memcpy(ldBtr->Data(), kept.data(), kept.size());
        ldBtr->ldPosition = position;
    };
    for (int attempt = 0;; ++attempt) {
        try {
            ldBtr->GetDirect(ldDataRef);
            break;
        } catch (const EBtrieveException& e) {
            if (e.ErrorCode() == vxbtr::kInvalidAddress) {
                Deleted = true;
                break;
            }
            if (e.ErrorCode() == vxbtr::kLostPosition && attempt == 0)
                continue;  // the engine lost the position: one more read finds it again
            restore();
            throw;
        }
    }
    restore();
}

namespace {

// A link item of a file's field description: byte offset and length (at most 4 bytes).
struct LinkItem {
    int offset;
    int length;
};

LinkItem linkItem(const TVexaBtrieve& file, int item)
{
    const data_descr_type* d = file.DDDPtr.get();
    if (!d || item < 1 || item > data_items_max)
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> item %1").arg(item));
    const data_item_type& it = d->Items[item - 1];
    if (it.Pos < 1 || it.Len < 1 || it.Len > 4 || it.Pos - 1 + it.Len > file.RecSize())
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> item %1").arg(item));
    return {it.Pos - 1, it.Len};
}

bool linkDiffers(const uint8_t* record, const LinkItem& item, int32_t value)
{
    return std::memcmp(record + item.offset, &value, item.length) != 0;  // little-endian records
}

void putLink(uint8_t* record, const LinkItem& item, int32_t value)
{
    std::memcpy(record + item.offset, &value, item.length);
}

// The key that holds a link uniquely, or none for a file without one.
std::optional<TKeyNumber> uniqueLinkKey(db_type db)
{
    switch (db) {
    case dbMPTH: return keys::MPTH::TransNo;
    case dbINVC: return keys::INVC::TransNo;
    case dbFAHD: return keys::FAHD::TransNo;
    default: return std::nullopt;
    }
}

}  // namespace

// The number is held by another record: that record loses its link, the current one is
// positioned and filled again for the next try. False when there is none to take it from.
bool TLookupForm::takeOverLink(int ThNo, int32_t TransNo, int CoNo)
{
    auto& file = dynamic_cast<TVexaBtrieve&>(*ldBtr);
    const std::optional<TKeyNumber> key = uniqueLinkKey(file.ldDb);
    if (!key)
        return false;
    const LinkItem item = linkItem(file, ThNo);
    auto* record = static_cast<uint8_t*>(file.Data());
    const QByteArray current(reinterpret_cast<const char*>(record), file.RecSize());
    std::memset(tmpKey, 0, sizeof tmpKey);
    std::memcpy(tmpKey, &TransNo, sizeof TransNo);
    int32_t other = 0;
    file.FindRecord(*key, tmpKey, other, record);
    if (!file.IsamOK) {
        std::memcpy(record, current.constData(), current.size());
        return false;
    }
    putLink(record, item, 0);
    if (CoNo == kLinkCodeCoNo)
        std::memset(record + kLinkCodeOffset, 0, int(code_type::Size));
    file.UpdateRecord();
    file.GetDirect(ldDataRef);
    std::memcpy(record, current.constData(), current.size());
    return true;
}

void TLookupForm::SaveLink(int ThNo, int32_t TransNo, int DhNo, int32_t DcHdRecNo, int CoNo, const code_type& Code,
                           int MkNo, int32_t Mark)
{
    auto* file = dynamic_cast<TVexaBtrieve*>(ldBtr);
    if (!file || !file->Data() || ldDataRef == 0)
        throw vx::AssertionFailure(QStringLiteral("LOOKUP.SaveLink -> Data=NIL"));
    auto* record = static_cast<uint8_t*>(file->Data());
    const bool withCode = CoNo == kLinkCodeCoNo && kLinkCodeOffset + int(code_type::Size) <= file->RecSize();
    auto differs = [&](const uint8_t* r) {
        return (ThNo != 0 && linkDiffers(r, linkItem(*file, ThNo), TransNo)) ||
               (DhNo != 0 && linkDiffers(r, linkItem(*file, DhNo), DcHdRecNo)) ||
               (MkNo != 0 && linkDiffers(r, linkItem(*file, MkNo), Mark)) ||
               (withCode && std::memcmp(r + kLinkCodeOffset, Code.Chars, int(code_type::Size)) != 0);
    };
    auto apply = [&](uint8_t* r) {
        if (ThNo != 0)
            putLink(r, linkItem(*file, ThNo), TransNo);
        if (DhNo != 0)
            putLink(r, linkItem(*file, DhNo), DcHdRecNo);
        if (MkNo != 0)
            putLink(r, linkItem(*file, MkNo), Mark);
        if (withCode)
            std::memcpy(r + kLinkCodeOffset, Code.Chars, int(code_type::Size));
    };
    if (!differs(record))
        return;
    CheckLicence(pwEDIT);
    vx::DialogTransaction::RequireFree(*this);
    const QByteArray kept(reinterpret_cast<const char*>(record), file->RecSize());
    auto putBack = [&] { std::memcpy(record, kept.constData(), kept.size()); };
    const bool joined = vx::JoinedSave::Running(*this);
    // Every question is asked with the transaction ended: a taken link is taken over in a
    // transaction of its own once the user agreed.
    for (bool takeOver = false;;) {
        try {
            vx::DialogTransaction tx(*this);
            bool deleted = false;
            bool modified = false;
            CheckModified(deleted, modified);
            if (deleted) {
                tx.Abort();
                putBack();
                // Inside another form's save the message waits for the guest's own flow after it.
                if (joined)
                    vx::JoinedSave::Defer();
                else
                    ShowError(QStringLiteral("Šį dokumentą jau ištrynė kitas vartotojas, todėl ryšys neišsaugotas."));
                return;
            }
            // The link goes onto the record as it is stored, so that no other change is overwritten.
            file->GetDirect(ldDataRef);
            apply(record);
            // None to take from: the holder let it go meanwhile, or the duplicate is not a link's.
            const bool tookOver = takeOver && takeOverLink(ThNo, TransNo, CoNo);
            try {
                file->UpdateRecord();
                tx.Commit();
                return;
            } catch (const EBtrieveException& e) {
                if (e.ErrorCode() != vxbtr::kDuplicateKey)
                    throw;
            }
            tx.Abort();
            putBack();
            if (takeOver && !tookOver)
                return;
        } catch (...) {
            putBack();
            throw;
        }
        // Inside another form's save the question is asked by the guest's own flow after it.
        if (joined) {
            vx::JoinedSave::Defer();
            return;
        }
        if (ConfirmYesNo(QStringLiteral("Ankstesnis ryšys bus ištrintas. Ar jūs įsitikinęs")) != vx::mrYes)
            return;
        takeOver = true;
    }
}

void TLookupForm::WMDbChanged(const TWindowMessage& m)
{
    const auto kind = static_cast<uint8_t>(m.WParam & 0xFF);
    if (ldBtr && kind != MainFileKind()) {
        // Another file: search buttons follow its record count, shown texts its records.
        if (ldMode != ldLOOKUP)
            SetMode(ldMode);
        else
            SetData();
    } else {
        const bool own = m.Sender ? m.Sender == this
                                  : (m.LParam & 0xFFFF) == (std::intptr_t(vx::controlTag(this)) & 0xFFFF);
        if (!own && ldMode == ldLOOKUP && ldBtr && ldDataRef != 0 && ldBtr->ldPosition != ldpNONE) {
            try {
                RereadPosition();
            } catch (const EBtrieveException& e) {
                Clear();
                ShowException(e);
                return;
            }
            if (ldDataRef == 0)
                Clear();  // another dialog deleted it
            else
                SetData();
        }
    }
    for (TLookupListView* list : findChildren<TLookupListView*>()) {
        TWindowMessage pass(WM_DBCHANGED, m.WParam, vx::controlTag(this));
        pass.Sender = this;
        QCoreApplication::sendEvent(list, &pass);
    }
}

// ---- Status bar and progress bar ---------------------------------------------------

void TLookupForm::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setEnabled(false);
    StatusBar1->hide();
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    statusTitle_ = new QLabel(StatusBar1);
    statusTitle_->setGeometry(0, 0, kStatusPanelWidth, kStatusBarHeight);
    fPB = new QProgressBar(StatusBar1);
    fPB->setTextVisible(false);
    fPB->setRange(0, 100);
    fPB->setGeometry(kStatusPanelWidth, 2, std::max(0, StatusBar1->width() - kStatusPanelWidth - 2), 17);
}

void TLookupForm::ProgressStart(const QString& aTitle, int aMax)
{
    // A run that starts the bar again for a later pass keeps the state from before its
    // first start: remembering the hidden panel would leave it hidden after the stop.
    if (!progressOn_) {
        oNavEnabled = NavPanel && NavPanel->isEnabled();
        oNavVisible = NavPanel && NavPanel->isVisibleTo(this);
        progressOn_ = true;
    }
    if (aMax <= 0)
        return;
    if (NavPanel) {
        NavPanel->setEnabled(false);
        NavPanel->hide();
    }
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    StatusBar1->setEnabled(true);
    StatusBar1->show();
    StatusBar1->raise();
    fPB->show();
    statusTitle_->setToolTip({});
    const int titleWidth = StatusBar1->fontMetrics().horizontalAdvance(aTitle + QLatin1Char(' '));
    statusTitle_->setGeometry(0, 0, titleWidth, kStatusBarHeight);
    statusTitle_->setText(aTitle);
    fPB->setGeometry(titleWidth, 2, std::max(0, StatusBar1->width() - titleWidth - 2), 17);
    fPB->setRange(0, aMax);
    fPB->setValue(0);
    if (!cursorSet_ && !testAttribute(Qt::WA_SetCursor)) {
        cursorSet_ = true;
        setCursor(Qt::BusyCursor);
    }
}

void TLookupForm::ShowNote(const QString& aText)
{
    note_ = aText;
    if (progressOn_)
        return;  // the run's stop brings it back
    if (aText.isEmpty()) {
        statusTitle_->clear();
        statusTitle_->setToolTip({});
        StatusBar1->setEnabled(false);
        StatusBar1->hide();
        return;
    }
    fPB->hide();
    StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
    StatusBar1->setEnabled(true);
    StatusBar1->show();
    StatusBar1->raise();
    placeNote();
}

QString TLookupForm::Note() const { return note_; }

void TLookupForm::placeNote()
{
    // Left of the buttons when the panel lies on the bar (the bar then ends before the panel,
    // so the two never overlap); cut at its start (the file name and size are its end), the
    // whole text in the hint. A progress bar takes the whole width again.
    int right = width();
    const int top = height() - kStatusBarHeight;
    if (NavPanel && NavPanel->isVisibleTo(this) && NavPanel->geometry().bottom() >= top)
        right = std::max(0, NavPanel->x() - 4);
    StatusBar1->setGeometry(0, top, right, kStatusBarHeight);
    statusTitle_->setGeometry(2, 0, right - 2, kStatusBarHeight);
    statusTitle_->setText(statusTitle_->fontMetrics().elidedText(note_, Qt::ElideLeft, right - 2));
    statusTitle_->setToolTip(note_);
}

void TLookupForm::ProgressStartAnimated(const QString& aTitle)
{
    ProgressStart(aTitle, 999);
    ani = std::make_unique<TAnimationThread>(fPB, fPB->rect(), QApplication::palette().color(QPalette::Button),
                                             QColor(0xCF, 0xEF, 0xFF), 25);
    QCoreApplication::processEvents();
}

void TLookupForm::ProgressStep(int aStep)
{
    fPB->setValue(std::min(fPB->maximum(), fPB->value() + aStep));
    fPB->repaint();
    QCoreApplication::processEvents();
}

void TLookupForm::ProgressStop()
{
    if (ani) {
        ani->Terminate();
        ani.reset();
    }
    QCoreApplication::processEvents();
    if (cursorSet_) {
        unsetCursor();
        cursorSet_ = false;
    }
    fPB->setRange(0, 0);
    fPB->reset();
    statusTitle_->clear();
    StatusBar1->setEnabled(false);
    StatusBar1->hide();
    if (NavPanel && progressOn_) {
        NavPanel->setVisible(oNavVisible);
        NavPanel->setEnabled(oNavEnabled);
    }
    progressOn_ = false;
    if (!note_.isEmpty())
        ShowNote(note_);
    QCoreApplication::processEvents();
}

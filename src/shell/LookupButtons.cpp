/*
 * Builds a record dialog's row of navigation buttons and routes their clicks. A click goes to a
 * handler lent by a record browser if one is set, otherwise to the form's own action. A browser
 * borrows the panel in three steps: the buttons' state and the form's size are saved, the
 * browser's handlers and hints are put in, and both are restored afterwards. Keyboard shortcuts
 * press the same buttons, so they follow the same route. The blink timer and its owner are shared
 * by all the dialogs.
 */
#include "shell/Lookup.h"

#include "data/Utils.h"
#include "shell/ButtonImages.h"
#include "shell/LookupInternal.h"
#include "shell/LookupListView.h"

#include <QApplication>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// A 28-pixel button plus a 3-pixel gap.
constexpr int kButtonStep = 31;
constexpr int kPanelHeight = 4 * 2 + 32;

struct ButtonFace {
    int image;
    const char16_t* hint;
};

// Indexed by the TsbName value, so the rows must stay in that enum's order; a row out of place
// gives wrong images and hints to the buttons after it.
const ButtonFace kButtonFaces[TsbName_count] = {
    {43, u""}, {0, u"Pirmas"}, {1, u"Prieš"}, {2, u"Paieška"}, {3, u"Naujas"}, {11, u""},
    {12, u"Kopijuoti"}, {23, u""}, {4, u"Redaguoti"}, {34, u""}, {39, u""}, {33, u""}, {22, u""},
    {26, u""}, {5, u"Išsaugoti"}, {25, u""}, {37, u""}, {27, u""}, {32, u""}, {7, u"Ištrinti"},
    {8, u"Sekantis"}, {9, u"Paskutinis"}, {28, u""}, {49, u""}, {16, u""}, {20, u""}, {17, u""},
    {42, u""}, {21, u""}, {29, u""}, {30, u""}, {24, u""}, {45, u""}, {46, u""}, {50, u""}, {30, u""},
    {10, u"Neišsaugoti"}, {6, u"Baigti"},
};

}  // namespace

QTimer* vx::lookup::blinkTimer()
{
    // Created on the first call and parented to qApp, so the application object must exist by
    // then.
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setInterval(1000);
        return t;
    }();
    return timer;
}

QPointer<TLookupForm>& vx::lookup::blinkOwner()
{
    // The QPointer turns null when the owning form is destroyed, so comparing it with a form never
    // meets a stale address.
    static QPointer<TLookupForm> owner;
    return owner;
}

using vx::lookup::blinkOwner;
using vx::lookup::blinkTimer;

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
    // Five used buttons give 8 + 31 * 5 = 163 pixels; the last one starts at 4 + 31 * 4 = 128 and
    // ends at 156.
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
    // Enabling the panel makes the exit button usable, while the buttons disabled one by one above
    // stay disabled.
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
        // The form may refuse to close. Blinking then resumes, but only if it was running before
        // and this form still owns the timer.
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
            // The state must be read before the button is disabled. A second save without a
            // restore between them would record the disabled state as the form's own.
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
    // A button the form doesn't have is skipped and gets no handler.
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
    // Exit gets no lent handler, so its click still closes the form through baseClick.
    if (sBtns[_bbiEXIT])
        sBtns[_bbiEXIT]->setEnabled(true);
}

void TLookupForm::RestoreButtonsAndSize()
{
    // With the handlers emptied, clicks fall back to baseClick.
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
        // The limits go back first, because resize is held within the current minimum and maximum.
        setMinimumSize(savedMinimum_);
        setMaximumSize(savedMaximum_);
        resize(savedSize_);
        savedSize_ = QSize();
    }
}

bool TLookupForm::ClickNavButton(TsbName b)
{
    // False tells the key handler that nothing was pressed.
    if (!sBtns[b] || !sBtns[b]->isEnabled())
        return false;
    sBtns[b]->click();
    return true;
}

bool TLookupForm::AddBlinking() const { return blinkOwner() == this && blinkTimer()->isActive(); }

void TLookupForm::BlinkAddButton()
{
    bAdd = !bAdd;
    if (sBtns[bbiADD])
        sBtns[bbiADD]->setAutoRaise(bAdd);
}

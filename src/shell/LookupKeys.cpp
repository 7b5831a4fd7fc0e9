#include "shell/Lookup.h"

#include "shell/Calc.h"
#include "shell/Comps.h"
#include "shell/FieldLimit.h"
#include "shell/LookupListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

namespace {

// The record browser shown inside `form` that holds the focus, or none.
TLookupListView* focusedBrowser(const QWidget* form)
{
    for (QWidget* w = form->focusWidget(); w && w != form; w = w->parentWidget())
        if (auto* list = qobject_cast<TLookupListView*>(w); list && list->isVisible())
            return list;
    return nullptr;
}

}  // namespace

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
    if (e->type() == QEvent::ContextMenu || e->type() == QEvent::MouseButtonRelease)
        return refusesPaste(watched, e);
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) &&
        !vx::pasteFits(qobject_cast<QLineEdit*>(w), QClipboard::Clipboard))
        return true;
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

bool TLookupForm::refusesPaste(QObject* watched, QEvent* e)
{
    // A paste that would not fit is refused whole, by the menu and the middle button too:
    // the edit itself would keep what fits and drop the rest without a word.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || edit->window() != this || edit->isReadOnly() || edit->maxLength() >= 32767)
        return false;
    if (e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        return !vx::pasteFits(edit, QClipboard::Selection);
    }
    if (edit->contextMenuPolicy() != Qt::DefaultContextMenu)
        return false;
    QMenu* menu = edit->createStandardContextMenu();
    for (QAction* action : menu->actions())
        if (action->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText))) {
            QObject::disconnect(action, &QAction::triggered, edit, nullptr);
            connect(action, &QAction::triggered, edit, [edit] {
                if (vx::pasteFits(edit, QClipboard::Clipboard))
                    edit->paste();
            });
        }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
    return true;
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

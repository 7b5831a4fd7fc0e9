/*
 * Holds a form's commands for the lifetime of one object: the constructor notes the old state
 * while it locks, and the destructor stops the progress display and puts that state back. The form
 * must outlive the object, which keeps only a reference to it.
 */
#include "shell/PrintRunLock.h"

#include <QFrame>
#include <QToolButton>

PrintRunLock::PrintRunLock(TLookupForm& aForm, std::initializer_list<TsbName> aButtons) : form_(aForm)
{
    for (const TsbName b : aButtons)
        if (QToolButton* button = form_.Button(b)) {
            buttons_.emplace_back(b, button->isEnabled());
            button->setEnabled(false);
        }
    if (form_.NavPanel) {
        // isVisibleTo gives the panel's own state even while the form itself is hidden.
        navVisible_ = form_.NavPanel->isVisibleTo(&form_);
        form_.NavPanel->setEnabled(false);
    }
    ownCursor_ = form_.testAttribute(Qt::WA_SetCursor);
    oldCursor_ = form_.cursor();
    form_.setCursor(Qt::BusyCursor);
}

PrintRunLock::~PrintRunLock()
{
    form_.ProgressStop();
    if (form_.NavPanel) {
        form_.NavPanel->setEnabled(true);
        form_.NavPanel->setVisible(navVisible_);
    }
    for (const auto& [b, enabled] : buttons_)
        if (QToolButton* button = form_.Button(b))
            button->setEnabled(enabled);
    if (ownCursor_) {
        form_.setCursor(oldCursor_);
    } else {
        form_.unsetCursor();
        form_.setAttribute(Qt::WA_SetCursor, false);  // a window keeps the mark otherwise
    }
}

#pragma once
// A register window that another dialog sends the user to (the chart for an account, the
// notes for a new note): the one open among the main window's children, else one opened as
// the main window's action opens it, shown in front with the focus.
#include "shell/main.h"

#include <QString>
#include <QWidget>

namespace vx {

template <class Form>
Form* registerInFront(QWidget* aMainForm, const QString& aAction)
{
    const auto find = [aMainForm]() -> Form* {
        Form* found = nullptr;
        if (aMainForm)
            for (QObject* c : aMainForm->children())
                if (auto* f = qobject_cast<Form*>(c))
                    found = f;
        return found;
    };
    Form* form = find();
    if (!form) {
        if (auto* main = qobject_cast<TMainForm*>(aMainForm)) {
            main->ExecuteAction(aAction);
            form = find();
        } else {
            form = new Form(aMainForm);
            form->show();
        }
    }
    if (!form)
        return nullptr;
    form->showNormal();
    form->raise();
    form->activateWindow();
    return form;
}

}  // namespace vx

#pragma once
// A step of the user's on the form a document waits on: run once the document's window is
// disabled (it waits then), on the newest Form among the main window's children. A step
// that leaves the wait open has those forms freed after a while, which ends it.
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace vxtest {

template <class Form>
Form* newestForm(const QWidget& aMain)
{
    const auto forms = aMain.findChildren<Form*>(Qt::FindDirectChildrenOnly);
    return forms.isEmpty() ? nullptr : forms.back();
}

template <class Form>
void whenWaiting(QWidget& aMain, QWidget& aDocument, std::function<void(Form&)> aStep)
{
    auto* poll = new QTimer(&aMain);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&aMain, poll, &aDocument, step = std::move(aStep)] {
        if (aDocument.isEnabled())
            return;
        poll->stop();
        poll->deleteLater();
        Form* form = newestForm<Form>(aMain);
        if (!form) {
            ADD_FAILURE() << "no form to act on";
            return;
        }
        step(*form);
    });
    poll->start();
    QTimer::singleShot(20000, &aMain, [&aMain] { qDeleteAll(aMain.findChildren<Form*>(Qt::FindDirectChildrenOnly)); });
}

}  // namespace vxtest

#pragma once
// A step of the user's on the form a document waits on: run once the document's window is
// disabled (it waits then), on the newest Form among the main window's children. A step
// that leaves the wait open has its form freed after a while, which ends it.
#include "data/lBtrErr.h"
#include "shell/Lookup.h"
#include "support/MessageBoxRecorder.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <vector>

namespace vxtest {

template <class Form>
Form* newestForm(const QWidget& aMain)
{
    const auto forms = aMain.findChildren<Form*>(Qt::FindDirectChildrenOnly);
    return forms.isEmpty() ? nullptr : forms.back();
}

// Answers the poll, which a caller whose document never waited may stop.
template <class Form>
QTimer* whenWaiting(QWidget& aMain, QWidget& aDocument, std::function<void(Form&)> aStep)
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
        // Bound to the form acted on: a net over every form of its kind would free forms
        // that later steps open meanwhile (a statement's unseen batch card among them).
        QTimer::singleShot(20000, form, [form] { delete form; });
        step(*form);
    });
    poll->start();
    return poll;
}

// The user's save on the form while a write may fail: true when it saved; a save that raised
// or left the form editing is given up, the form closed and its edit discarded.
inline bool saveOrGiveUp(TLookupForm& aForm, MessageBoxRecorder& aBoxes, const std::function<void()>& aSave)
{
    bool saved = true;
    try {
        aSave();
    } catch (const std::exception&) {
        saved = false;
    }
    if (saved && aForm.ldMode == ldLOOKUP)
        return true;
    aBoxes.queueAnswer(vx::mrYes);
    aForm.close();
    return false;
}

// One run of a document's registration under a fault loop: aRegister starts it, and on the
// Form the document waits on the user does aBeforeSave (when given), then saves through
// saveOrGiveUp. True when the registration ran through and the form saved.
template <class Form>
bool registrationRun(QWidget& aMain, QWidget& aDocument, MessageBoxRecorder& aBoxes,
                     std::function<void(Form&)> aBeforeSave, const std::function<void()>& aRegister)
{
    bool saved = false;
    // A run that failed before its form waited leaves the step unrun: it must not act in the next run.
    const QPointer<QTimer> poll =
        whenWaiting<Form>(aMain, aDocument, [&saved, &aBoxes, &aBeforeSave](Form& form) {
            if (aBeforeSave)
                aBeforeSave(form);
            saved = saveOrGiveUp(form, aBoxes, [&form] { form.EditSave(); });
        });
    bool ran = true;
    try {
        aRegister();
    } catch (const std::exception&) {
        ran = false;
    }
    delete poll.data();
    return ran && saved;
}

// A document's save under a fault loop, as its user makes it: a browsing form is edited first
// (aEdit), an editing one is saved again as it was left. True when it saved; a write failure
// (EBtrieveException) is false.
inline bool faultedSave(TLookupForm& aForm, const std::function<void()>& aEdit)
{
    try {
        if (aForm.ldMode == ldLOOKUP)
            aEdit();
        else
            aForm.EditSave();
    } catch (const EBtrieveException&) {
        return false;
    }
    return aForm.ldMode == ldLOOKUP;
}

// After a failed save: each file's records (aNow, in aBefore's order) as before it, and the
// form still editing.
inline void expectUnsaved(const std::vector<std::vector<QByteArray>>& aNow,
                          const std::vector<std::vector<QByteArray>>& aBefore, const TLookupForm& aForm)
{
    for (std::size_t i = 0; i < aNow.size(); ++i)
        EXPECT_TRUE(i < aBefore.size() && aNow[i] == aBefore[i]) << "file " << i << " changed by a failed save";
    EXPECT_EQ(aForm.ldMode, ldEDIT);
}

}  // namespace vxtest

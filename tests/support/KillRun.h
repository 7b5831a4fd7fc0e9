#pragma once
// A run of documents killed outright (SIGKILL): the test program starts itself again as a
// second program that runs one disabled test of its own (the child) on the test's company,
// and kills it at a chosen moment of the run. The child reports each step on a line of its
// own ("begin" before its first write, "end" after its last, and whatever the run adds), so
// that the parent knows how far it got. The parent then reads the company as the child left
// it. Store files only; the child's company is the parent's installation.
#include "support/FixedClock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vxtest {

// The child's side: opens the company at $VX_KILL_ROOT with its settings loaded and today
// pinned to 15 June 2024, as RunCompany leaves them.
class KillChild {
public:
    // True in a program started by runAndKill.
    static bool active();
    KillChild();
    ~KillChild();
    KillChild(const KillChild&) = delete;
    KillChild& operator=(const KillChild&) = delete;

    // A line to the parent, written out at once.
    static void say(const std::string& aLine);

    QWidget main;  // the main window stand-in the documents are owned by

private:
    FixedClock clock_;
};

// What the parent saw of a child's run.
struct KillTrial {
    std::vector<std::string> Lines;  // every line the child wrote
    std::chrono::microseconds RunTime{0};  // "begin" to "end", when it ended
    bool Ended = false;
};

// Where a trial kills the child.
struct KillPoint {
    std::string After = "begin";  // the line it waits for
    std::chrono::microseconds Delay{0};  // and then this long
    bool Never = false;            // the run goes to its end
};

// Runs the disabled test aChildTest ("Suite.Name" without the DISABLED_ prefix of the
// suite) of this program on the installation at aRoot, kills it at aPoint and waits until
// it is gone.
KillTrial runAndKill(const std::string& aChildTest, const QString& aRoot, const KillPoint& aPoint);

// The user of the registration forms documents open, in a child: whenever the document
// aDocument names is disabled (it waits) and a Form is among aMain's children, aStep runs on
// the newest one, once per form. For the child's whole life.
template <class Form>
void answerForms(QWidget& aMain, std::function<QWidget*()> aDocument, std::function<void(Form&)> aStep)
{
    auto* poll = new QTimer(&aMain);
    poll->setInterval(2);
    auto answered = std::make_shared<QPointer<Form>>();
    QObject::connect(poll, &QTimer::timeout, &aMain, [&aMain, answered, document = std::move(aDocument),
                                                       step = std::move(aStep)] {
        QWidget* d = document();
        if (!d || d->isEnabled())
            return;
        const auto forms = aMain.findChildren<Form*>(Qt::FindDirectChildrenOnly);
        if (forms.isEmpty() || forms.back() == answered->data())
            return;
        *answered = forms.back();
        step(*forms.back());
    });
    poll->start();
}

}  // namespace vxtest

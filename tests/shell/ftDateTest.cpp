// The date-range dialog: shown modally with the caller's pair, "Vykdyti" (and F10) hands
// back the dates as edited, Esc leaves the pair alone; a range turned round is taken as it is.
#include "shell/ftDate.h"

#include "shell/MessageHook.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs aStep on the dialog once it is shown modally.
void whenShown(std::function<void(TftDateForm&)> aStep)
{
    // Call this before the dialog opens: the modal call blocks the test, and the timer fires from
    // the event loop that runs meanwhile. Ticks that find no TftDateForm as the active modal
    // widget just wait for the next one.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step = std::move(aStep)] {
        auto* form = qobject_cast<TftDateForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before the step, so that no later tick can run the step a second time. Deletion
        // is deferred because this lambda, which holds the step, belongs to the timer's own
        // signal.
        poll->stop();
        poll->deleteLater();
        step(*form);
    });
    poll->start();
    // A dialog the step did not close ends the case rather than the run.
    QTimer::singleShot(10000, [] {
        if (auto* form = qobject_cast<TftDateForm*>(QApplication::activeModalWidget()))
            form->EscClick();
    });
}

TEST(ftDate, ShowsThePairUnderItsLabelsAndTheCallersCaption)
{
    // The pair is held as whole numbers, year * 10000 + month * 100 + day, so 20240105 must show
    // as 5 January 2024.
    ft_date_type range{20240105, 20240320};
    TftDateForm form(nullptr, range, QStringLiteral("Parametrai"));
    EXPECT_EQ(form.windowTitle(), "Parametrai");
    EXPECT_EQ(form.lFrDate->text(), "Nuo datos");
    EXPECT_EQ(form.lToDate->text(), "Iki datos");
    EXPECT_EQ(form.dtFrDate->Date(), QDate(2024, 1, 5));
    EXPECT_EQ(form.dtToDate->Date(), QDate(2024, 3, 20));
    ASSERT_NE(form.Button(bbiCOPY), nullptr);
    EXPECT_EQ(form.Button(bbiCOPY)->toolTip(), "Vykdyti");
    EXPECT_TRUE(form.Button(bbiCOPY)->isEnabled());
    // Equal limits mean that the height is fixed.
    EXPECT_EQ(form.minimumHeight(), form.maximumHeight());
}

TEST(ftDate, RunHandsBackTheEditedDatesAndEscLeavesThePair)
{
    // Each case gives the user's action, the result AskDateRange must return and the pair the
    // caller must hold afterwards.
    const struct {
        const char* name;
        std::function<void(TftDateForm&)> act;
        bool taken;
        ft_date_type expected;
    } cases[] = {
        {"the button",
         [](TftDateForm& f) {
             f.dtFrDate->setDate(QDate(2024, 2, 1));
             f.dtToDate->setDate(QDate(2024, 2, 29));
             f.Button(bbiCOPY)->click();
         },
         true, {20240201, 20240229}},
        {"F10, the range turned round",
         [](TftDateForm& f) {
             f.dtFrDate->setDate(QDate(2024, 6, 30));
             f.dtToDate->setDate(QDate(2024, 6, 1));
             // The key goes to the widget with the focus, as a real keystroke would, or to the
             // form when none has it.
             QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_F10);
         },
         true, {20240630, 20240601}},
        {"Esc after an edit",
         [](TftDateForm& f) {
             f.dtFrDate->setDate(QDate(2023, 1, 1));
             QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_Escape);
         },
         false, {20240105, 20240320}},
        {"the window closed",
         [](TftDateForm& f) {
             f.dtToDate->setDate(QDate(2030, 1, 1));
             f.close();
         },
         false, {20240105, 20240320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ft_date_type range{20240105, 20240320};
        // Armed first, since AskDateRange returns only once the action has closed the dialog.
        whenShown(c.act);
        EXPECT_EQ(vx::AskDateRange(nullptr, range, QStringLiteral("Parametrai")), c.taken);
        EXPECT_EQ(range, c.expected);
    }
}

}  // namespace

/*
 * Tests the message boxes, the custom message, the account chooser, the folder question, the
 * animation band and the toolkit's translation. Many dialog calls block until answered, so they
 * are tested in two ways. With a MessageBoxRecorder alive the question goes to it and its record
 * is examined; without one the real window opens, and a check queued beforehand inspects and
 * closes it from inside the dialog's own event loop. Layout is tested on dialogs that are built
 * but not run, and the animation on a visible surface.
 */
#include "shell/MyDlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "shell/MessageHook.h"
#include "shell/MyForms.h"
#include "shell/ToolkitTranslations.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Runs check on the modal window that the next call opens, once it is shown.
void onNextModal(std::function<void(QWidget*)> check)
{
    // The zero timer fires only when an event loop runs, which is the one the blocking call
    // starts, so this must be set up before that call. The check is copied because this function
    // returns first; whatever it captures by reference must live until the call ends. The check
    // also has to close the window, or the call never returns.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        check(modal);
    });
}

QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    for (auto* b : box->findChildren<QPushButton*>())
        texts << b->text();
    // Sorted, because the order of buttons in a box differs between desktops.
    texts.sort();
    return texts;
}

// The text must match with its mnemonic ampersand, "&Ne" and not "Ne". Null means the box has no
// such button.
QPushButton* buttonWithText(QWidget* box, const QString& text)
{
    for (auto* b : box->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

TEST(MessageDialogs, StandardBoxesAskTheHookWithTheirCaptionsAndButtons)
{
    vxtest::MessageBoxRecorder recorder;
    ShowInfo(QStringLiteral("Įrašas išsaugotas"));
    ShowError(QStringLiteral("Nerasta"));
    // Queued only after the two plain messages, which would otherwise use up these answers.
    recorder.queueAnswer(vx::mrNo);
    recorder.queueAnswer(vx::mrCancel);
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("Ištrinti?")), vx::mrNo);
    EXPECT_EQ(ConfirmDiscard(QStringLiteral("Atsisakyti pakeitimų?")), vx::mrCancel);
    ASSERT_EQ(recorder.shown().size(), 4);
    const auto& s = recorder.shown();
    EXPECT_EQ(s[0].kind, QStringLiteral("info"));
    // Information carries the program's display name as caption, while errors and questions have
    // fixed captions.
    EXPECT_EQ(s[0].caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(s[0].buttons, QList<int>{vx::mrOk});
    EXPECT_EQ(s[1].caption, QStringLiteral("KLAIDA"));
    EXPECT_EQ(s[1].kind, QStringLiteral("error"));
    EXPECT_EQ(s[2].caption, QStringLiteral("Patvirtinkite"));
    EXPECT_EQ(s[2].buttons, (QList<int>{vx::mrYes, vx::mrNo}));
    // Discarding is offered as yes or cancel, not yes or no, so callers must compare with mrCancel
    // to detect going back.
    EXPECT_EQ(s[3].buttons, (QList<int>{vx::mrYes, vx::mrCancel}));
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("Įrašas išsaugotas"), QStringLiteral("Nerasta"),
                                             QStringLiteral("Ištrinti?"), QStringLiteral("Atsisakyti pakeitimų?")}));
}

TEST(MessageDialogs, RealYesNoBoxIsLabelledInLithuanian)
{
    QString text;
    onNextModal([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Patvirtinkite"));
        EXPECT_EQ(buttonTexts(box), (QStringList{QStringLiteral("&Ne"), QStringLiteral("&Taip")}));
        // Copied out now, since the box is gone when the call returns. The cast relies on the
        // window being a QMessageBox.
        text = static_cast<QMessageBox*>(box)->text();
        buttonWithText(box, QStringLiteral("&Ne"))->click();
    });
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("Tęsti?")), vx::mrNo);
    // The box shows the question with two spaces added at its end.
    EXPECT_EQ(text, QStringLiteral("Tęsti?  "));
}

TEST(MessageDialogs, RealDiscardBoxOffersDiscardAndGoBack)
{
    onNextModal([](QWidget* box) {
        EXPECT_EQ(buttonTexts(box), (QStringList{QStringLiteral("&Neišsaugoti"), QStringLiteral("Grįžti")}));
        QPushButton* discard = buttonWithText(box, QStringLiteral("&Neišsaugoti"));
        // The button must be at least 10 pixels wider than its text asks for.
        EXPECT_GE(discard->minimumWidth(), discard->sizeHint().width() + 10);
        discard->click();
    });
    EXPECT_EQ(ConfirmDiscard(QStringLiteral("Pakeitimai bus prarasti")), vx::mrYes);
    // Esc must count as going back, so that a hasty key does not throw the changes away.
    onNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ConfirmDiscard(QStringLiteral("Pakeitimai bus prarasti")), vx::mrCancel);
}

TEST(MessageDialogs, RealErrorBoxIsCaptionedKlaidaWithALargerFont)
{
    int pointSize = 0;
    onNextModal([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("KLAIDA"));
        // Taken while the box is open and compared with the application's font afterwards, so the
        // test holds for whatever font size the desktop uses.
        pointSize = box->font().pointSize();
        static_cast<QDialog*>(box)->accept();
    });
    ShowError(QStringLiteral("Klaida 1135"));
    EXPECT_EQ(pointSize, QApplication::font().pointSize() + 1);
}

TEST(CustomMessage, ButtonsFollowTheGivenTexts)
{
    // A third text counts only when there is a second one; alone it is dropped. The kind names the
    // default button: 3 the third, 2 the second, other values the first. It falls back to the
    // first when the button it names is not there, as in the first two cases with kind 3.
    struct Case {
        const char* name;
        QString second, third;
        int kind;
        QStringList expected;
        int defaultButton;
    } cases[] = {
        {"first only, centred, default", {}, {}, 3, {"Gerai"}, 1},
        {"second without third", "Ne", {}, 3, {"Gerai", "Ne"}, 1},
        {"third without second", {}, "Grįžti", 3, {"Gerai"}, 1},
        {"three, kind 3", "Ne", "Grįžti", 3, {"Gerai", "Ne", "Grįžti"}, 3},
        {"three, kind 2", "Ne", "Grįžti", 2, {"Gerai", "Ne", "Grįžti"}, 2},
        {"three, other kind", "Ne", "Grįžti", 7, {"Gerai", "Ne", "Grįžti"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> form(vx::buildCustomMessageDialog(QStringLiteral("Išsaugoti?"),
                                                                   QStringLiteral("Patvirtinkite"),
                                                                   QStringLiteral("Gerai"), c.second, c.third,
                                                                   siQuestion, c.kind, nullptr));
        QStringList texts;
        // Stays 0 if no button is the default, which matches none of the cases.
        int defaultButton = 0;
        // Buttons are found by their object names, numbered from 1 like the results the dialog
        // returns.
        for (int i = 1; i <= 3; ++i)
            if (auto* b = form->findChild<QPushButton*>(QStringLiteral("Button%1").arg(i))) {
                texts << b->text();
                EXPECT_EQ(b->size(), QSize(60, 23));
                if (b->isDefault())
                    defaultButton = i;
            }
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(defaultButton, c.defaultButton);
        const int h = form->width() / 2;
        const int firstLeft = form->findChild<QPushButton*>(QStringLiteral("Button1"))->x();
        // The row is centred, with buttons 60 wide and 8 apart. One starts 30 left of the middle;
        // two take 60 + 8 + 60 = 128 and start 64 left; three take 196 and start 98 left.
        EXPECT_EQ(firstLeft - h, texts.size() == 1 ? -30 : texts.size() == 2 ? -64 : -98);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Patvirtinkite"));
    }
}

TEST(CustomMessage, EscAnswersTheThirdButtonAndTheCloseBoxTwo)
{
    {
        std::unique_ptr<QDialog> form(vx::buildCustomMessageDialog(
            QStringLiteral("Bus prarastas ryšys"), QStringLiteral("Patvirtinkite"), QStringLiteral("&Ne"),
            QStringLiteral("Grįžti"), QStringLiteral("&Taip"), siQuestion, 3, nullptr));
        // Queued before exec, which blocks; the key press arrives once the dialog's loop is
        // running.
        QTimer::singleShot(0, [&] { QTest::keyClick(form.get(), Qt::Key_Escape); });
        // Esc stands for the third button whatever its text says, here "&Taip", so the order in
        // which a caller passes the texts matters.
        EXPECT_EQ(form->exec(), 3);
    }
    std::unique_ptr<QDialog> form(vx::buildCustomMessageDialog(QStringLiteral("Tęsti?"), QStringLiteral("Info"),
                                                               QStringLiteral("Gerai"), {}, {}, siQuestion, 1,
                                                               nullptr));
    QTimer::singleShot(0, [&] {
        QTest::keyClick(form.get(), Qt::Key_Escape);  // no third button: Esc does nothing
        EXPECT_TRUE(form->isVisible());
        form->close();
    });
    // Closing by the window's own button gives 2 even though this dialog has no second button, so
    // a caller must expect 2 from a message with a single button.
    EXPECT_EQ(form->exec(), 2);
}

TEST(CustomMessage, HookSeesTheOfferedResults)
{
    vxtest::MessageBoxRecorder recorder;
    recorder.queueAnswer(3);
    EXPECT_EQ(CustomMessageDialog(QStringLiteral("Išsaugoti?"), QStringLiteral("Patvirtinkite"),
                                  QStringLiteral("&Ne"), QStringLiteral("Grįžti"), QStringLiteral("&Taip"),
                                  siQuestion, 3, nullptr),
              3);
    // The third text is dropped for want of a second, so only result 1 is offered. The queued 3 is
    // already used, and the first offered button answers.
    EXPECT_EQ(CustomMessageDialog(QStringLiteral("x"), QString(), QStringLiteral("A"), QString(),
                                  QStringLiteral("C"), siQuestion, 3, nullptr),
              1);
    ASSERT_EQ(recorder.shown().size(), 2);
    EXPECT_EQ(recorder.shown()[0].buttons, (QList<int>{1, 2, 3}));
    EXPECT_EQ(recorder.shown()[1].buttons, QList<int>{1});
    EXPECT_EQ(recorder.shown()[0].kind, QStringLiteral("custom"));
}

TEST(ControlAccount, CloseBoxGivesTwoAndKeepsTheIndex)
{
    const QStringList accounts{QStringLiteral("2410"), QStringLiteral("2411"), QStringLiteral("4430")};
    int index = 1;
    // Picks another account and then closes the window without confirming, to show that the
    // selection alone changes nothing.
    onNextModal([](QWidget* form) {
        form->findChild<QComboBox*>(QStringLiteral("Accounts"))->setCurrentIndex(2);
        form->close();
    });
    EXPECT_EQ(ChooseControlAccount(nullptr, QStringLiteral("Pirkėjai"), QString(), index, accounts), 2);
    // The index goes in as the starting choice and is written back only on confirmation, so it is
    // still 1 here and the second dialog opens on it.
    EXPECT_EQ(index, 1);
    onNextModal([](QWidget* form) {
        EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("Accounts"))->currentIndex(), 1);
        EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("TextLine")), nullptr);
        form->findChild<QComboBox*>(QStringLiteral("Accounts"))->setCurrentIndex(2);
        // Confirming returns 1 and passes the new choice, 2, back through the index.
        form->findChild<QToolButton*>(QStringLiteral("Vykdyti"))->click();
    });
    EXPECT_EQ(ChooseControlAccount(nullptr, QStringLiteral("Pirkėjai"), QStringLiteral("Skola"), index, accounts), 1);
    EXPECT_EQ(index, 2);
}

TEST(ControlAccount, FormHeightGrowsWithTheTextLine)
{
    std::unique_ptr<TOKForm> plain(vx::buildChooseControlAccount(nullptr, QStringLiteral("Sąskaita"), QString(), 0, {}));
    std::unique_ptr<TOKForm> lined(
        vx::buildChooseControlAccount(nullptr, QStringLiteral("Sąskaita"), QStringLiteral("Eilutė"), 0, {}));
    // An empty text line takes no room; a filled one adds 24 pixels, 104 to 128.
    EXPECT_EQ(plain->height(), 104);
    EXPECT_EQ(lined->height(), 128);
}

TEST(SelectFolderTest, AnswererChoosesOrCancels)
{
    vxtest::MessageBoxRecorder recorder;
    recorder.queueFolder(QStringLiteral("/tmp/archyvas"));
    EXPECT_EQ(SelectFolder(QStringLiteral("Pasirinkite katalogą"), QStringLiteral("/tmp/")),
              QStringLiteral("/tmp/archyvas"));
    // Nothing is queued for the second question, so it counts as cancelled and gives an empty
    // string. Its title is recorded all the same.
    EXPECT_EQ(SelectFolder(QStringLiteral("Kitas"), QString()), QString());
    EXPECT_EQ(recorder.folderTitles(), (QStringList{QStringLiteral("Pasirinkite katalogą"), QStringLiteral("Kitas")}));
}

TEST(Animation, BandRunsOutAndBack)
{
    vx::AnimationBand band(100);  // step 2
    ASSERT_EQ(band.step, 2);
    int frames = 0;
    // The frame limit makes a band that never leaves the first phase fail instead of hanging the
    // test. 1000 is far more than the 50 steps of 2 that cover a width of 100.
    while (band.phase == 0 && frames < 1000) {
        band.advance();
        ++frames;
    }
    EXPECT_EQ(band.right, 100);
    EXPECT_EQ(band.phase, 1);
    // The phases form a cycle: the right edge has run out to 100, now the left edge follows it, in
    // phase 2 the left edge returns to 0, and in phase 3 the right edge does, which leads back to
    // phase 0.
    while (band.phase == 1)
        band.advance();
    EXPECT_EQ(band.left, 100);
    while (band.phase == 2)
        band.advance();
    EXPECT_EQ(band.left, 0);
    while (band.phase == 3)
        band.advance();
    EXPECT_EQ(band.right, 0);
    EXPECT_EQ(band.phase, 0);
}

TEST(Animation, NarrowRectangleShowsOnlyTheBackground)
{
    vx::AnimationBand band(49);
    for (int i = 0; i < 10; ++i)
        band.advance();
    // At width 49 neither edge moves in ten frames. Equal edges make an empty band, so only the
    // background remains to be seen.
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 0);
}

TEST(Animation, PaintsOnTheSurfaceUntilTerminated)
{
    QWidget surface;
    surface.resize(300, 40);
    surface.show();
    auto* animation = new TAnimationThread(&surface, QRect(10, 10, 200, 20), Qt::white, Qt::blue, 5);
    // Guards against using the animation after Terminate, and turns null when the object has been
    // deleted, which is what the wait below looks for.
    QPointer<TAnimationThread> alive(animation);
    // Waits on the band's progress rather than a fixed time; 60000 milliseconds is only the limit
    // for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation->band().right >= 40; }, 60000));
    const QImage image = surface.grab().toImage();
    // The rectangle starts at x 10, so x 12 lies 2 pixels into it, under a band at least 40 wide.
    // x 205 lies 195 into its width of 200, ahead of a band that has just set out.
    EXPECT_EQ(image.pixelColor(12, 15), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(205, 15), QColor(Qt::white));
    animation->Terminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000));
    // The animation must also remove whatever widget it placed on the surface.
    EXPECT_TRUE(surface.findChildren<QWidget*>().isEmpty());
}

TEST(MessageDialogs, SelfClosingInfoIsAnsweredWithoutWaiting)
{
    vxtest::MessageBoxRecorder recorder;
    // The recorder answers at once, so the one second is not waited for, and the message is still
    // recorded with its text.
    ShowInfoForSeconds(QStringLiteral("Nurašyta"), 1);
    ASSERT_EQ(recorder.shown().size(), 1);
    EXPECT_EQ(recorder.shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(recorder.shown()[0].text, QStringLiteral("Nurašyta"));
}

// The toolkit's standard buttons and pickers speak Lithuanian, whatever the desktop's language.
TEST(ToolkitTranslations, AStandardDialogsButtonsReadLithuanian)
{
    QTranslator* translator = vx::installToolkitTranslations();
    ASSERT_NE(translator, nullptr) << "the toolkit's Lithuanian catalogue (qt6-translations-l10n) is missing";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The mnemonic is stripped, since only the word matters here and not which letter the
    // catalogue marks.
    const QString cancel = box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
    const QString yes = box.button(QDialogButtonBox::Yes)->text().remove(u'&');
    const QString no = box.button(QDialogButtonBox::No)->text().remove(u'&');
    QFileDialog picker;
    // A native picker would have none of the toolkit's own labels to look up.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = picker.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    // The kind column of the picker's list, as its model names a folder.
    const QString folderKind = QFileIconProvider().type(QFileInfo(QDir::tempPath()));
    // The translator acts on the whole application, so it is removed before the first check that
    // can end the test early; otherwise later tests would run translated.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(cancel, QStringLiteral("Atsisakyti"));
    EXPECT_EQ(yes, QStringLiteral("Taip"));
    EXPECT_EQ(no, QStringLiteral("Ne"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_EQ(folderKind, QStringLiteral("Aplankas"));
}

/*
 * Builds real main windows and checks them against the action table and ribbon description, then
 * clicks, closes, moves, resizes and minimises them. The fixture redirects the settings and sets
 * up a company first, so a window place kept by one form can be read by the next without touching
 * the user's own. Tests that open dialogs put factories into the global dialog registry before the
 * form is built, and the fixture takes them out again on both sides of a test. TTestDialog plays
 * the part of an open document: it logs that it was asked to close and gives a preset answer. The
 * last test needs no main window and checks the About box and its text helpers.
 */
#include "data/VxError.h"
#include "shell/About.h"
#include "shell/ActionTable.h"
#include "shell/CloseQuery.h"
#include "shell/DialogRegistry.h"
#include "shell/Messages.h"
#include "shell/StartUp.h"
#include "shell/main.h"

#include "data/Gnrl_Dat.h"
#include "support/CompanyFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QToolButton>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

// Window places go to a throw-away settings folder. The dialog classes the tests register start
// and end unregistered, whichever area objects the linker brought into this program.
class MainFormTest : public ::testing::Test {
protected:
    // The settings path is redirected first, because a QSettings object created earlier would keep
    // the old place. The company settings are loaded last, once the folders built by the members
    // exist.
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setDefaultFormat(QSettings::NativeFormat);
        unregisterTestClasses();
        LoadGnrlSettings();  // a company is open: its work is offered
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the settings file is
    // released while its temporary folders still exist.
    void TearDown() override
    {
        vx::freeSettingsFile();
        unregisterTestClasses();
    }
    // The list holds the class names registered by the tests below. A test that registers another
    // class must add its name here, or the registration stays in the process and changes which
    // actions later tests find enabled.
    static void unregisterTestClasses()
    {
        for (const char* cls : {"TCustomerForm", "TOpfForm", "TMsgForm"})
            UnregisterDialog(QString::fromLatin1(cls));
    }
    QTemporaryDir settingsDir;
    // Must stand before folders, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    vxtest::TempInstall install;
    vxtest::CompanyFolders folders{install};  // the program started on it, its SYS folder too
};

// Dialog with a scripted answer to the close question. The order of the names in the shared list
// shows in which order the main window asked.
class TTestDialog : public QDialog, public TCloseQuery {
public:
    // With a null list nothing is logged. The list is borrowed, so it must outlive the dialog, and
    // by default the dialog agrees to close.
    explicit TTestDialog(QWidget* owner, QStringList* asked = nullptr, bool agree = true)
        : QDialog(owner), asked_(asked), agree_(agree)
    {
    }
    // The object name is read when the question comes, so a name set after construction still
    // reaches the log. Refusals are logged as well as consents.
    bool FormCloseQuery() override
    {
        if (asked_)
            asked_->append(objectName());
        return agree_;
    }

private:
    QStringList* asked_;
    bool agree_;
};

// Compares the whole text, mnemonic ampersand included, and passes over a plain item of the same
// text that has no submenu. Null means no such submenu on this level.
QMenu* findMenu(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions)
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

}  // namespace

TEST_F(MainFormTest, RibbonPagesGroupsAndButtons)
{
    TMainForm form;
    const auto& pages = MainRibbonPages();
    // An assertion, since the checks below go by page index and would reach for missing pages if
    // the count differed.
    ASSERT_EQ(form.AdvToolBarPager1->count(), static_cast<int>(pages.size()));
    EXPECT_EQ(form.AdvToolBarPager1->tabText(form.AdvToolBarPager1->currentIndex()), QStringLiteral("Kasdieniai"));
    QStringList pageCaptions;
    for (int i = 0; i < form.AdvToolBarPager1->count(); ++i)
        pageCaptions << form.AdvToolBarPager1->tabText(i);
    EXPECT_EQ(pageCaptions, QStringList({"Servisas", "Paruošimas", "Žinynai", "Filialai", "Kasdieniai", "Periodiniai",
                                         "DU", "Ataskaitos", "Atskaitomybė"}));
    // Groups of one page as they stand on screen.
    QStringList groups;
    // Index 5 counts from 0 and is "Periodiniai", the sixth caption above. The expected list is in
    // order, so moving a group fails the test as much as renaming it.
    for (QGroupBox* box : form.AdvToolBarPager1->widget(5)->findChildren<QGroupBox*>())
        groups << box->title();
    EXPECT_EQ(groups, QStringList({QStringLiteral("Periodiniai ORŽ įrašai"), "Periodinės", "Laikotarpio pabaigimas",
                                   "Ištrinti/sutvarkyti duomenis"}));
    // Every ribbon button stands for an action that names that place, and every ribbon
    // place of the action table is a button.
    int buttons = 0;
    for (const TRibbonPage& page : pages)
        for (const TRibbonGroup& group : page.groups)
            for (const QString& caption : group.buttons) {
                ++buttons;
                EXPECT_TRUE(form.ribbonButton(page.caption, group.caption, caption)) << caption.toStdString();
                EXPECT_TRUE(ActionForRibbonButton(page.caption, group.caption, caption))
                    << page.caption.toStdString() << " / " << caption.toStdString();
            }
    // A lower bound that keeps the loops above from passing on an empty or mostly empty ribbon
    // description.
    EXPECT_GT(buttons, 90);
    for (const TActionEntry& entry : MainActionTable())
        for (const QStringList& place : entry.ribbonPlaces) {
            // A place has three parts, page, group and button, or leaves out the group.
            // {"Atskaitomybė", "i.SAF įkėlimas", "Išrašytos sąsk."} gives the middle part as
            // group; a place of two parts is looked up with an empty group, as "Klientai" on
            // "Žinynai" is further down.
            const QString group = place.size() == 3 ? place[1] : QString();
            EXPECT_TRUE(form.ribbonButton(place.front(), group, place.back())) << entry.name.toStdString();
        }
    EXPECT_EQ(form.AdvShapeButton1->text(), QStringLiteral("Įmonė"));
}

TEST_F(MainFormTest, EveryActionStandsInItsMenuPlaces)
{
    TMainForm form;
    QStringList titles;
    for (QAction* a : form.ActionMainMenuBar1->actions())
        titles << a->text();
    EXPECT_EQ(titles, MainMenuTitles());
    // An exact count: adding or removing an action means changing this number too.
    EXPECT_EQ(MainActionTable().size(), 104u);
    for (const TActionEntry& entry : MainActionTable()) {
        for (const QStringList& path : entry.menuPaths) {
            QList<QAction*> level = form.ActionMainMenuBar1->actions();
            // Every part of the path but the last names a submenu to step into; the last is the
            // item itself. For {"&Atskaitomybė", "i.SAF į&kėlimas", "&Išrašytos sąskaitos"} the
            // loop descends twice and the search below looks for the third text.
            for (int i = 0; i + 1 < path.size(); ++i) {
                QMenu* menu = findMenu(level, path[i]);
                // Ends the whole test, because the next line would follow a null menu.
                ASSERT_TRUE(menu) << entry.name.toStdString() << ": " << path[i].toStdString();
                level = menu->actions();
            }
            bool found = false;
            for (QAction* a : level)
                found = found || a->text() == path.back();
            EXPECT_TRUE(found) << entry.name.toStdString();
        }
    }
    EXPECT_EQ(form.action(QStringLiteral("OpenFile"))->shortcut(), QKeySequence(Qt::Key_F3));
    // No dialog is registered: everything but About is off and says why.
    EXPECT_FALSE(form.action(QStringLiteral("Customers"))->isEnabled());
    // The tooltip must carry the word for "unavailable", so the user learns why the action is off.
    EXPECT_TRUE(form.action(QStringLiteral("Customers"))->toolTip().contains(QStringLiteral("neprieinama")));
    EXPECT_FALSE(form.action(QStringLiteral("PurgeWayBills"))->isEnabled());
    EXPECT_TRUE(form.action(QStringLiteral("AboutActn"))->isEnabled());
    // The ribbon button has to follow the state of its action, not only the menu item.
    EXPECT_FALSE(form.ribbonButton(QStringLiteral("Žinynai"), QString(), QStringLiteral("Klientai"))->isEnabled());
}

// The i.SAF imports stand beside the reporting, on its page and in its menu, not among the
// branches' exchange.
TEST_F(MainFormTest, RegressTheISafImportsStandWithTheReporting)
{
    TMainForm form;
    const struct {
        const char* action;
        const char* button;
        const char* item;
    } cases[] = {{"iSAFImport", "Išrašytos sąsk.", "&Išrašytos sąskaitos"},
                 {"iSAF2Purchases", "Gautos sąsk.", "&Gautos sąskaitos"}};
    for (const auto& c : cases) {
        const TActionEntry* entry = nullptr;
        for (const TActionEntry& e : MainActionTable())
            if (e.name == QLatin1String(c.action))
                entry = &e;
        // Stays null when the table has no action of that name; stopping here keeps the lines
        // below from following it.
        ASSERT_TRUE(entry) << c.action;
        // The whole list is compared, so a second place left on another page would fail even with
        // the right one present. The menu paths below are checked the same way.
        EXPECT_EQ(entry->ribbonPlaces, (QList<QStringList>{{QStringLiteral("Atskaitomybė"), QStringLiteral("i.SAF įkėlimas"),
                                                             QString::fromUtf8(c.button)}}))
            << c.action;
        EXPECT_TRUE(form.ribbonButton(QStringLiteral("Atskaitomybė"), QStringLiteral("i.SAF įkėlimas"), QString::fromUtf8(c.button)));
        EXPECT_EQ(entry->menuPaths, (QList<QStringList>{{QStringLiteral("&Atskaitomybė"), QStringLiteral("i.SAF į&kėlimas"),
                                                          QString::fromUtf8(c.item)}}))
            << c.action;
    }
}

TEST_F(MainFormTest, ActionsOpenRegisteredDialogsOwnedByTheMainWindow)
{
    // The factory captures this local by reference, so it must not stay registered after the test;
    // TearDown removes it.
    int created = 0;
    // Test dialogs stand in for real classes for the length of the test.
    RegisterDialog(QStringLiteral("TCustomerForm"), {[&](QWidget* owner, const TActionEntry&) {
                       ++created;
                       return new TTestDialog(owner);
                   },
                                                  false});
    // The flag is true here and false for TCustomerForm. With false two requests give two dialogs;
    // with true the second request must bring back the one already open.
    RegisterDialog(QStringLiteral("TOpfForm"),
                   {[&](QWidget* owner, const TActionEntry&) { return new TTestDialog(owner); }, true});
    TMainForm form;
    form.show();
    EXPECT_TRUE(form.action(QStringLiteral("Customers"))->isEnabled());
    EXPECT_FALSE(form.action(QStringLiteral("Customers"))->toolTip().contains(QStringLiteral("neprieinama")));

    // The ribbon button and the action are two ways to the same factory, so the count must reach
    // 2.
    form.ribbonButton(QStringLiteral("Žinynai"), QString(), QStringLiteral("Klientai"))->click();
    form.action(QStringLiteral("Customers"))->trigger();
    EXPECT_EQ(created, 2);
    ASSERT_TRUE(form.tmpForm);
    EXPECT_EQ(form.tmpForm->parent(), &form);
    EXPECT_TRUE(form.tmpForm->isVisible());

    form.action(QStringLiteral("OpenFile"))->trigger();
    // Kept to compare with what the company button leaves in tmpForm. Equal pointers show that the
    // second request did not make a new current dialog.
    QWidget* once = form.tmpForm;
    form.AdvShapeButton1->click();
    EXPECT_EQ(form.tmpForm, once);
    // Adds 1 for each direct child marked with this class name, so a second dialog created beside
    // the first would show up as 2 even if tmpForm still pointed to the first.
    int onceCount = 0;
    for (QObject* child : form.children())
        onceCount += child->property("vxDialogClass").toString() == QStringLiteral("TOpfForm");
    EXPECT_EQ(onceCount, 1);
}

TEST_F(MainFormTest, AFailingConstructorIsReportedAndLeavesNoDialog)
{
    // The return type has to be written out: a lambda that only throws would be deduced to return
    // void and would not fit a factory that returns a widget.
    RegisterDialog(QStringLiteral("TMsgForm"), {[](QWidget*, const TActionEntry&) -> QWidget* {
                       throw vx::Error(QStringLiteral("Nėra nei vieno klientų įrašo."));
                   },
                                                    false});
    TMainForm form;
    // Takes the error message in place of a real box, which would wait for a person. It has to
    // exist before the action is triggered.
    vxtest::MessageBoxRecorder boxes;
    form.action(QStringLiteral("Msg"))->trigger();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Nėra nei vieno klientų įrašo.")}));
    // The failed opening must leave no pointer behind, while the action stays enabled so the user
    // can try again.
    EXPECT_FALSE(form.tmpForm);
    EXPECT_TRUE(form.action(QStringLiteral("Msg"))->isEnabled());
}

TEST_F(MainFormTest, ClosingAsksEveryDialogNewestFirstAndARefusalKeepsAllOpen)
{
    QStringList asked;
    auto* form = new TMainForm;
    form->show();
    auto* a = new TTestDialog(form, &asked, true);
    a->setObjectName(QStringLiteral("a"));
    auto* b = new TTestDialog(form, &asked, false);
    b->setObjectName(QStringLiteral("b"));
    auto* c = new TTestDialog(form, &asked, true);
    c->setObjectName(QStringLiteral("c"));
    for (QDialog* d : {static_cast<QDialog*>(a), static_cast<QDialog*>(b), static_cast<QDialog*>(c)})
        d->show();
    EXPECT_FALSE(form->close());
    // c agrees, b refuses, and the asking stops there, so a is not in the log. The first refusal
    // decides for the whole window.
    EXPECT_EQ(asked, QStringList({"c", "b"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(a->isVisible());

    // Deleting the dialog also takes it out of the form's children, so the second close meets only
    // those that agree: c, then a.
    delete b;
    asked.clear();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, QStringList({"c", "a"}));
    // Checked right after close returns, with no event processing in between: the dialogs must be
    // gone by then, not just hidden. The form itself survives the close and is deleted by the
    // test.
    EXPECT_TRUE(form->findChildren<TTestDialog*>().isEmpty());
    delete form;
}

// A card a document opened belongs to that document's window: the close asked only the
// main window's own dialogs and ended the program over the card's edit.
TEST_F(MainFormTest, RegressClosingAsksADialogAnotherDialogOpenedBeforeItsOpener)
{
    QStringList asked;
    auto* form = new TMainForm;
    form->show();
    auto* document = new TTestDialog(form, &asked, true);
    document->setObjectName(QStringLiteral("document"));
    // Owned by the document, so it is a grandchild of the form; a search through the form's direct
    // children would miss it.
    auto* card = new TTestDialog(document, &asked, false);
    card->setObjectName(QStringLiteral("card"));
    document->show();
    card->show();
    // The native window handle exists only once the form has been shown. The card refuses before
    // its opener is reached, which is why the document is not in the log.
    EXPECT_FALSE(form->windowHandle()->close());  // as the window manager asks
    EXPECT_EQ(asked, QStringList({"card"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(card->isVisible());
    delete form;
}

// Dragged off the screen's corner and closed, the main window came back there after a
// restart, its ribbon's tab row out of sight: it opens within the work area.
TEST_F(MainFormTest, RegressTheMainWindowKeptOffTheScreenOpensWithinIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The block destroys the first window before the second is built, so the place can pass
        // between them only through the stored settings.
        TMainForm form;
        form.show();
        QApplication::processEvents();
        form.move(area.left() - 80, area.top() - 60);  // as the user drags it
        QApplication::processEvents();
        ASSERT_TRUE(form.close());
    }
    TMainForm reopened;
    reopened.show();
    QApplication::processEvents();
    // The frame is compared rather than the client area, so the title bar must be in view too. The
    // containment check below adds the right and bottom edges.
    EXPECT_EQ(reopened.frameGeometry().topLeft(), area.topLeft());
    EXPECT_TRUE(area.contains(reopened.frameGeometry()));
    reopened.close();
}

TEST_F(MainFormTest, ClosingTheMainWindowLeavesNoWindowBehind)
{
    auto* form = new TMainForm;
    form->show();
    vx::warnWhenNoPrinter({}, form);  // never answered
    // A guarded pointer, because closing the form may delete the notice; the check after the close
    // accepts a deleted notice as well as a hidden one.
    QPointer<QMessageBox> notice = form->findChild<QMessageBox*>();
    ASSERT_TRUE(notice && notice->isVisible());
    // Has no parent, so it is not found among the form's children and must still be closed with
    // the main window.
    QMessageBox stray(QMessageBox::NoIcon, QStringLiteral("Vexador"), QStringLiteral("Pranešimas"));
    stray.setModal(false);
    stray.show();
    EXPECT_TRUE(form->close());
    QApplication::processEvents();
    EXPECT_FALSE(notice && notice->isVisible());
    EXPECT_FALSE(stray.isVisible());
    delete form;
}

// At the window's first size the pages' groups ran past its right edge ("Operacijų" on
// "Kasdieniai" cut, "Periodiniai" cut even at 1600 pixels) and had to be scrolled to.
TEST_F(MainFormTest, RegressEveryRibbonButtonIsSeenWholeAtTheFirstWindowSizeAndMaximised)
{
    TMainForm form;
    form.show();
    for (const QSize size : {QSize(1184, 460), QSize(1600, 1000), QSize(1024, 700)}) {
        form.resize(size);
        for (int i = 0; i < form.AdvToolBarPager1->count(); ++i) {
            form.AdvToolBarPager1->setCurrentIndex(i);
            // Lets the newly chosen page finish its layout at this size before anything is
            // measured.
            QApplication::processEvents();
            auto* scroller = qobject_cast<QScrollArea*>(form.AdvToolBarPager1->widget(i));
            ASSERT_NE(scroller, nullptr);
            // Read anew for each page, since scroll bars that appear take their room from the
            // viewport.
            const QRect shown = scroller->viewport()->rect();
            for (QToolButton* b : scroller->widget()->findChildren<QToolButton*>()) {
                // Positions are mapped to the viewport because a button's own coordinates are
                // relative to its group. In a viewport 1000 wide, a button at x 960 and 60 wide
                // ends at 1019 and fails as cut off.
                const QRect at(b->mapTo(scroller->viewport(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(shown.contains(at)) << size.width() << "x" << size.height() << " "
                                                << form.AdvToolBarPager1->tabText(i).toStdString() << " / "
                                                << b->text().simplified().toStdString();
            }
        }
    }
}

TEST_F(MainFormTest, RibbonHeightCaptionMessageAndEsc)
{
    EXPECT_EQ(TMainForm::RibbonHeightFor(460, 22, 0), 420);
    EXPECT_EQ(TMainForm::RibbonHeightFor(460, 22, 30), 390);
    // From a height of 460 the result is 420, and 30 in the third argument lowers it to 390. From
    // 248 the same steps would give 178, but 208 is expected, so the third argument does not lower
    // the ribbon there.
    EXPECT_EQ(TMainForm::RibbonHeightFor(248, 22, 30), 208);
    TMainForm form;
    form.show();
    form.resize(800, 300);
    // Called directly, so the layout is current whether or not the resize event has been delivered
    // yet.
    form.Size();
    EXPECT_EQ(form.GetHeight(), 300);
    form.resize(800, 248);
    form.Size();
    EXPECT_EQ(form.AdvToolBarPager1->height(), 208);
    TWindowMessage caption(WM_SETMAINCAPTION, 0, 0, QStringLiteral("UAB Testas"));
    // sendEvent handles the event before it returns, so it may live on the stack and the caption
    // can be checked on the next line.
    QApplication::sendEvent(&form, &caption);
    EXPECT_EQ(form.GetCaption(), QStringLiteral("UAB Testas"));
    // QDialog runs reject when Esc is pressed. The main window must ignore it, or a stray key
    // would close the program.
    QMetaObject::invokeMethod(&form, "reject");
    EXPECT_TRUE(form.isVisible());

    // A screenshot for a person to look at when the test fails.
    form.resize(1184, 460);
    vxtest::saveShot(form, QStringLiteral("main-window"));
}

TEST_F(MainFormTest, MinimisingTakesTheDialogsAlong)
{
    TMainForm form;
    form.show();
    auto* dialog = new TTestDialog(&form);
    dialog->show();
    form.showMinimized();
    // The dialog's own state is checked, not just its visibility, and restoring the form must
    // bring it back as well.
    EXPECT_TRUE(dialog->isMinimized());
    form.showNormal();
    EXPECT_FALSE(dialog->isMinimized());
}

TEST(AboutBox, Texts)
{
    // The trailing space of the system name is dropped and an empty service pack adds no gap
    // before the comma. In the next case the service pack stands between name and version.
    EXPECT_EQ(OperatingSystemLine(QStringLiteral("Debian GNU/Linux 12 "), QString(), QStringLiteral("6.1.0")),
              QStringLiteral("Debian GNU/Linux 12, version 6.1.0"));
    EXPECT_EQ(OperatingSystemLine(QStringLiteral("Windows 7"), QStringLiteral("Service Pack 1"), QStringLiteral("6.1")),
              QStringLiteral("Windows 7 Service Pack 1, version 6.1"));
    EXPECT_EQ(PhysicalMemoryText(1024ull * 1024 * 1024, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,048,576 KB"));
    EXPECT_EQ(PhysicalMemoryText(999 * 1024, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("999 KB"));
    EXPECT_GT(TotalPhysicalMemory(), 0u);
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Apie"));
    // The version text is fixed here, so it has to change together with the one in the About box.
    EXPECT_EQ(box.Version->text(), QStringLiteral("Programos versija 12.220 (2025.01.13)"));
    EXPECT_TRUE(box.OS->text().contains(QStringLiteral(", version ")));
    EXPECT_TRUE(box.PhysMem->text().endsWith(QStringLiteral(" KB")));
    // The program runs on any system: its own captions name none.
    QStringList captions;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label != box.OS)
            captions << label->text();
    // Also proves that labels were collected at all; with an empty list the next check would pass
    // without testing anything.
    EXPECT_TRUE(captions.contains(QStringLiteral("Kompiuterio atmintis:"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.filter(QStringLiteral("Windows")).isEmpty()) << captions.join(u'|').toStdString();
}

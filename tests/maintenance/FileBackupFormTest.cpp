// The backup window as the user meets it: the folder it offers, the run button that follows
// the folder's text and the folder browser, the archive kinds, and the right it asks for.
#include "maintenance/FileBcku.h"

#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "support/LoadedCompany.h"
#include "support/QtPrint.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Opens the real backup window on a loaded company and reads its state through its public widgets.
// Each test gets its window from open(), which also leaves it in form, so the lines after that use
// form directly. The folder browser and the password prompt are replaced by callbacks that outlive
// a test, so whoever sets one has to clear it. No backup is run here; only the window's reactions
// are checked.
class FileBackupForm : public ::testing::Test, public vxtest::LoadedCompany {
protected:
    void TearDown() override
    {
        // Cleared because a test's callback may capture that test's locals by reference, and they
        // are gone by now.
        vx::setFolderAnswerer({});
        // The QPointer is null when a test has deleted its window or never got one, and deleting
        // null does nothing.
        delete form.data();
    }
    TFileBackupForm& open()
    {
        // If the constructor throws, form keeps its old value, so TearDown has no half-made window
        // to delete.
        form = new TFileBackupForm(nullptr);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        return *form;
    }
    bool runEnabled() const { return form->Button(bbiSAVE)->isEnabled(); }

    QPointer<TFileBackupForm> form;
};

TEST_F(FileBackupForm, OffersTheSettingsFolderOrTheArchiveFolderAndAFixedWidth)
{
    EXPECT_EQ(open().elPath->text(), ArchiveFolder);
    EXPECT_EQ(form->minimumWidth(), form->maximumWidth());
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("Katalogas"));
    EXPECT_EQ(form->lFileBeingZipped->text(), QString());
    EXPECT_EQ(form->ProgressBar1->minimum(), 1);
    EXPECT_EQ(form->ProgressBar1->maximum(), 10);
    // open() only overwrites the pointer, so the first window must go before a second one is made.
    delete form.data();

    // The folder is stored as a length byte followed by its text. The replacement removes as many
    // bytes as it inserts, so the fields behind it keep their offsets.
    changeSettings("DEFAULT BACKUP", [](QByteArray& r) {
        const QByteArray folder = String2Kbl(QStringLiteral("/atsargos/Įmonė/"));
        r[vx::gnrl::BackupFolderAt] = char(folder.size());
        r.replace(vx::gnrl::BackupFolderAt + 1, folder.size(), folder);
    });
    EXPECT_EQ(open().elPath->text(), QStringLiteral("/atsargos/Įmonė/"));
}

TEST_F(FileBackupForm, TheRunButtonFollowsTheFolderAndTheFolderBrowser)
{
    open();
    EXPECT_TRUE(runEnabled());
    form->elPath->selectAll();
    QTest::keyClick(form->elPath, Qt::Key_Delete);
    EXPECT_FALSE(runEnabled()) << "no folder, no run";
    QTest::keyClicks(form->elPath, QStringLiteral("/tmp"));
    EXPECT_TRUE(runEnabled());

    // While the browser is open the run, the group and the window's Close are out of reach.
    QStringList titles;
    // The callback runs inside the trigger() call below, so its checks see the window as it is
    // while the browser is open.
    vx::setFolderAnswerer([&](const QString& title, const QString& start) {
        titles << title;
        EXPECT_EQ(start, QStringLiteral("/tmp"));
        EXPECT_FALSE(runEnabled());
        EXPECT_FALSE(form->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isEnabled());
        EXPECT_FALSE(form->close()) << "the window stays while the browser is open";
        return ArchiveFolder + QStringLiteral("Naujas");
    });
    form->elPath->RightButton()->trigger();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Archyvo katalogas")});
    // The browser's answer had no closing slash; the window adds it.
    EXPECT_EQ(form->elPath->text(), ArchiveFolder + QStringLiteral("Naujas/"));
    EXPECT_TRUE(runEnabled()) << "enabled again once the browser is closed";
    EXPECT_TRUE(form->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isEnabled());

    // Cancelled: the folder stays.
    vx::setFolderAnswerer([](const QString&, const QString&) { return QString(); });
    // An empty answer stands for a cancelled browser.
    form->elPath->RightButton()->trigger();
    EXPECT_EQ(form->elPath->text(), ArchiveFolder + QStringLiteral("Naujas/"));
    EXPECT_TRUE(runEnabled());
}

TEST_F(FileBackupForm, DosCannotBeChosenAndAChangeOfKindHidesTheMark)
{
    open();
    QAbstractButton* dos = form->rgDOSItems->button(TFileBackupForm::kDOS);
    QAbstractButton* windows = form->rgDOSItems->button(TFileBackupForm::kWindows);
    EXPECT_EQ(dos->text(), QStringLiteral("DOS"));
    // The click lands on a disabled button, so the choice stays on Windows.
    QTest::mouseClick(dos, Qt::LeftButton);
    EXPECT_EQ(form->rgDOSItems->checkedId(), TFileBackupForm::kWindows);
    EXPECT_FALSE(dos->isEnabled());
    // Shown by hand, since no run has set it. Windows is already the checked kind, so the mark has
    // to go on the click itself, not on a change of the checked button.
    form->im_OK->setVisible(true);
    windows->click();
    EXPECT_FALSE(form->im_OK->isVisible());
}

TEST_F(FileBackupForm, ARefusedRightToAddOpensNoWindow)
{
    // An empty optional is a prompt left without a password.
    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwADD, QStringLiteral("ADD"));
    AccessState[pwADD] = kAskPasswordOnFirstUse;
    try {
        open();
        ADD_FAILURE() << "opened";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    // TearDown clears only the folder callback, so the prompt and the access state are put back
    // here.
    vx::setPasswordPrompt({});
    AccessState[pwADD] = kAskPasswordOnFirstUse;
}

}  // namespace

// The restore window as the user meets it: the archives it lists and the run button that
// follows the choice, a DOS archive refused, the destructive tools' gate (its "Ne" and a
// refused control right change nothing), another company's archive asked about (its "Ne" changes
// nothing), and the other record dialogs asked to close (an
// invoice with an edit not saved among them): one that will not keeps itself and the company,
// one that will goes and the books come back; a close while the archive unpacks stops the restore
// with the company as it was and closes the window.
#include "maintenance/FileRstr.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/KBL.h"
#include "ledger/CompanySwitch.h"
#include "data/Gnrl_Dat.h"
#include "data/GnrlLayout.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "maintenance/BackupArchive.h"
#include "maintenance/RestoreArchive.h"
#include "sales/Inv_Dlg.h"
#include "shell/PathText.h"
#include "shell/AccessGate.h"
#include "shell/BesideRun.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "shell/Report.h"
#include "support/EditedForm.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"
#include "support/StoreDump.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace restore_form_test {


class FileRestoreForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos"});
        company.closeFiles();
        vx::WriteBackup({.Archive = ArchiveFolder + QStringLiteral("FIRMA.001"), .CompanyFolder = CompanyFolder,
                         .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
        archived = dump();
        company.addAccount({.Code = "5000", .Name = "Pardavimai"});
        company.closeFiles();
        changed = dump();
        QFile dos(ArchiveFolder + QStringLiteral("FIRMA.002"));
        ASSERT_TRUE(dos.open(QIODevice::WriteOnly));
        dos.write("\x1a" "DOS");
        main.show();
    }
    void TearDown() override
    {
        vx::setMessageBoxAnswerer({});
        delete form.data();
    }
    static std::string dump() { return vxtest::storeDump(CompanyFolder.toStdString(), {.Changed = false}); }

    TFileRestoreForm& open()
    {
        form = new TFileRestoreForm(&main);
        form->setWindowFlag(Qt::Window);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        return *form;
    }
    bool runEnabled() const { return form->Button(bbiSAVE)->isEnabled(); }
    void choose(int aRow)
    {
        QTreeWidgetItem* item = form->lvFiles->topLevelItem(aRow);
        ASSERT_NE(item, nullptr);
        const QRect r = form->lvFiles->visualItemRect(item);
        QTest::mouseClick(form->lvFiles->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Answers every box: the texts shown, "Taip" or aAnswer to the gate's question.
    void answer(int aGate)
    {
        vx::setMessageBoxAnswerer([this, aGate](const vx::MessageBoxRequest& r) {
            shown << r.text;
            return r.text.startsWith(QStringLiteral("Šis veiksmas")) ? aGate : int(vx::mrOk);
        });
    }
    void run() { QTest::mouseClick(form->Button(bbiSAVE), Qt::LeftButton); }

    vxtest::RunCompany company;
    QWidget main;
    QPointer<TFileRestoreForm> form;
    std::string archived, changed;
    QStringList shown;
};

TEST_F(FileRestoreForm, ListsTheCompanysArchivesAndTheRunFollowsTheChoice)
{
    open();
    EXPECT_EQ(form->elPath->text(), ArchiveFolder);
    EXPECT_EQ(form->eName->text(), QStringLiteral("FIRMA.*"));
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 2);
    EXPECT_EQ(form->lvFiles->topLevelItem(0)->text(TFileRestoreForm::colKind), QStringLiteral("Win"));
    EXPECT_EQ(form->lvFiles->topLevelItem(1)->text(TFileRestoreForm::colKind), QStringLiteral("DOS"));
    EXPECT_FALSE(runEnabled());
    choose(1);
    EXPECT_TRUE(runEnabled());
    EXPECT_EQ(form->sFileName->text(), ArchiveFolder + QStringLiteral("FIRMA.002"));
    EXPECT_EQ(form->rgDOSItems->checkedId(), TFileRestoreForm::kDOS);
    choose(0);
    EXPECT_EQ(form->rgDOSItems->checkedId(), TFileRestoreForm::kWindows);

    // A changed mask empties the choice.
    form->eName->selectAll();
    QTest::keyClicks(form->eName, QStringLiteral("KITA.*"));
    EXPECT_EQ(form->lvFiles->topLevelItemCount(), 0);
    EXPECT_FALSE(runEnabled());
}

// The unpacking held at its first check, however fast the machine, the window shows its bar and
// is closed by its user: the restore stops, the books stay as they were, the window goes.
TEST_F(FileRestoreForm, ACloseWhileTheArchiveUnpacksStopsTheRestoreAndKeepsTheCompany)
{
    open();
    choose(0);
    answer(vx::mrYes);
    struct Unheld {
        ~Unheld() { vx::holdBesideWorkUntilStopped(false); }
    } unheld;
    vx::holdBesideWorkUntilStopped(true);
    bool barShown = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!vx::besideWorkIsHeld() || !form)
            return;
        closer.stop();
        barShown = form->fPB->isVisible();
        vxtest::saveShot(*form, QStringLiteral("unpacking"));
        form->close();
    });
    closer.start();
    run();
    EXPECT_TRUE(barShown) << "the unpacking on the window's bar";
    EXPECT_TRUE(!form || !form->isVisible()) << "the window closed once the run stopped";
    EXPECT_EQ(dump(), changed);
    EXPECT_TRUE(QDir(CompanyFolder).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// At the dialog's own size an archive in a long folder shows its name whole, the folder giving
// way in its middle only.
TEST_F(FileRestoreForm, ALongArchiveFolderKeepsTheArchivesNameInThePathColumn)
{
    const QString folder = ArchiveFolder + QStringLiteral("Labai ilgas atsarginių kopijų aplankas/2026 m. gruodžio kopijos/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(ArchiveFolder + QStringLiteral("FIRMA.001"), folder + QStringLiteral("FIRMA.003")));
    open();
    form->elPath->setText(folder);
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 1);
    const QString full = form->lvFiles->topLevelItem(0)->text(TFileRestoreForm::colFile);
    ASSERT_EQ(full, folder + QStringLiteral("FIRMA.003"));
    const QModelIndex cell = form->lvFiles->model()->index(0, TFileRestoreForm::colFile);
    const QString shown = vx::shownPath(*form->lvFiles, cell);
    vxtest::saveShot(*form, QStringLiteral("restore-long-folder"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/FIRMA.003"))) << qPrintable(shown);
    const qsizetype gap = shown.indexOf(QChar(0x2026));
    if (gap >= 0) {
        EXPECT_TRUE(full.startsWith(shown.left(gap))) << qPrintable(shown);
        EXPECT_TRUE(full.endsWith(shown.mid(gap + 1))) << qPrintable(shown);
    } else {
        EXPECT_EQ(shown, full);
    }
    EXPECT_LE(form->lvFiles->fontMetrics().horizontalAdvance(shown), form->lvFiles->visualRect(cell).width());
}

TEST_F(FileRestoreForm, ADosArchiveIsRefusedWithNothingChanged)
{
    open();
    choose(1);
    answer(vx::mrYes);
    run();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Negalima atstayti duomenų iš DOS versijos archyvo")});
    EXPECT_TRUE(form->imSTOP->isVisible());
    EXPECT_EQ(dump(), changed);
}

TEST_F(FileRestoreForm, TheGatesNoAndARefusedControlRightChangeNothing)
{
    open();
    choose(0);
    answer(vx::mrNo);
    run();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?")});
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_EQ(dump(), changed);

    vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
    vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwCONTROL, QStringLiteral("CTRL"));
    AccessState[pwCONTROL] = kAskPasswordOnFirstUse;
    try {
        form->F10Click();
        ADD_FAILURE() << "restored";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    vx::setPasswordPrompt({});
    AccessState[pwCONTROL] = kAskPasswordOnFirstUse;
    EXPECT_EQ(dump(), changed);
}

TEST_F(FileRestoreForm, AnotherDialogIsAskedToCloseAndOneThatStaysKeepsTheCompany)
{
    QPointer<vxtest::TEditedForm> edited = new vxtest::TEditedForm(&main);
    edited->setWindowFlag(Qt::Window);
    edited->show();
    open();
    choose(0);
    answer(vx::mrYes);
    run();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->asked, 1);
    EXPECT_TRUE(form->imSTOP->isVisible());
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Negalima: uždarykite duomenų langus."));
    // Read where the window shows it.
    EXPECT_EQ(form->lStatus->text(), QStringLiteral("Negalima: uždarykite duomenų langus."));
    EXPECT_TRUE(form->lStatus->isVisible());
    EXPECT_EQ(dump(), changed);

    edited->mayClose = true;
    run();
    EXPECT_FALSE(edited) << "closed once it lets go";
    EXPECT_TRUE(form->im_OK->isVisible());
    EXPECT_TRUE(form->lStatus->text().startsWith(QStringLiteral("Duomenys atstatyti iš archyvo ") +
                                                 QDir::toNativeSeparators(form->sFileName->text()) + u'.'))
        << form->lStatus->text().toStdString();
    EXPECT_FALSE(form->imSTOP->isVisible());
    EXPECT_EQ(dump(), archived);
}

// A real record dialog with an edit not saved: the invoice is asked as closing the main window
// asks it; "Grįžti" keeps it with its edit and the company; "Neišsaugoti" lets it go and the
// books come back.
TEST_F(FileRestoreForm, AnInvoiceWithUnsavedEditsIsAskedAndGoingBackKeepsItAndTheCompany)
{
    QPointer<TInvcForm> invoice = new TInvcForm(&main);
    QCoreApplication::sendPostedEvents(invoice, WM_AFTERCREATE);
    invoice->setWindowFlag(Qt::Window);
    invoice->resize(1000, 700);
    invoice->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(invoice, 60000));
    invoice->AddStart();
    invoice->elPayeeCode->setFocus();
    QTest::keyClicks(invoice->elPayeeCode, QStringLiteral("PIRK"));
    ASSERT_TRUE(invoice->ChangesPending) << "the typed buyer is an edit not saved";
    const std::string before = dump();  // with the files the dialog made

    open();
    choose(0);
    int discard = vx::mrCancel;
    QStringList discardAsked;
    vx::setMessageBoxAnswerer([&](const vx::MessageBoxRequest& r) {
        shown << r.text;
        if (r.text.endsWith(QStringLiteral("Pakeitimai bus neišsaugoti"))) {
            discardAsked << r.text;
            return discard;
        }
        return int(vx::mrYes);
    });
    run();
    ASSERT_TRUE(invoice) << "kept when the user goes back to it";
    EXPECT_EQ(discardAsked, QStringList{invoice->windowTitle() + QStringLiteral(": Pakeitimai bus neišsaugoti")});
    EXPECT_TRUE(invoice->isVisible());
    EXPECT_TRUE(invoice->ChangesPending);
    EXPECT_EQ(invoice->elPayeeCode->text(), QStringLiteral("PIRK"));
    EXPECT_TRUE(form->imSTOP->isVisible());
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Negalima: uždarykite duomenų langus."));
    EXPECT_EQ(dump(), before);

    discard = vx::mrYes;
    run();
    EXPECT_FALSE(invoice) << "let go once its edit may be dropped";
    EXPECT_EQ(discardAsked.size(), 2);
    EXPECT_TRUE(form->im_OK->isVisible());
    // The files the invoice dialog made after the archive are kept beside the archive's books.
    EXPECT_TRUE(vx::btrFileExists(CompanyFolder + QStringLiteral("vexaINVC.DBO")));
    QTemporaryDir books;
    vx::btrSnapshot(CompanyFolder, books.path());
    for (const vx::BtrFileInfo& f : vx::btrListFiles(books.path(), QStringLiteral("*.dbo")))
        vx::btrDeleteFile(books.filePath(f.name));
    EXPECT_EQ(vxtest::storeDump(books.path().toStdString(), {.Changed = false}), archived);
}

TEST_F(FileRestoreForm, AReportWindowStaysOpenThroughTheRestore)
{
    QPointer<TReportForm> report = new TReportForm(&main, 1049);
    report->setWindowFlag(Qt::Window);
    report->show();
    open();
    choose(0);
    answer(vx::mrYes);
    run();
    EXPECT_TRUE(form->im_OK->isVisible());
    EXPECT_EQ(dump(), archived);
    ASSERT_TRUE(report) << "a report holds no record and is not asked to close";
    EXPECT_TRUE(report->isVisible());
    delete report.data();
}

// An archive whose settings name another company: the window asks, naming both; its "Ne" leaves
// the books and the window as they were, its "Taip" restores the other company's books.
TEST_F(FileRestoreForm, AnotherCompanysArchiveIsAskedAndItsNoChangesNothing)
{
    const QByteArray own = CompanyInfo;
    QByteArray other = own;
    vx::setCountedTextAt(other, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax, "Kita UAB");
    PutGnrl(other);
    LoadGnrlSettings();
    vx::WriteBackup({.Archive = ArchiveFolder + QStringLiteral("FIRMA.003"), .CompanyFolder = CompanyFolder,
                     .GeneralFolder = GeneralFolder, .GoOn = {}, .WhileWaiting = {}});
    const std::string otherBooks = dump();
    PutGnrl(own);
    LoadGnrlSettings();
    const QString ownName = Kbl2String(vx::countedTextAt(own, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax));
    ASSERT_FALSE(ownName.trimmed().isEmpty());
    const std::string before = dump();
    ASSERT_NE(before, otherBooks);

    open();
    ASSERT_EQ(form->lvFiles->topLevelItemCount(), 3);
    choose(2);
    ASSERT_EQ(form->sFileName->text(), ArchiveFolder + QStringLiteral("FIRMA.003"));
    const auto answerOther = [this](int aAnswer) {
        shown.clear();
        vx::setMessageBoxAnswerer([this, aAnswer](const vx::MessageBoxRequest& r) {
            shown << r.text;
            if (r.text.startsWith(QStringLiteral("Šis veiksmas")))
                return int(vx::mrYes);
            return r.text.startsWith(QStringLiteral("Archyve")) ? aAnswer : int(vx::mrOk);
        });
    };
    answerOther(vx::mrNo);
    run();
    ASSERT_EQ(shown.size(), 2) << qPrintable(shown.join(u'\n'));
    EXPECT_TRUE(shown.at(1).contains(QStringLiteral("„Kita UAB“"))) << qPrintable(shown.at(1));
    EXPECT_TRUE(shown.at(1).contains(u'„' + ownName + u'“')) << qPrintable(shown.at(1));
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, vx::gnrl::CompanyNameMax)), ownName);

    answerOther(vx::mrYes);
    run();
    EXPECT_EQ(shown.size(), 2) << qPrintable(shown.join(u'\n'));
    EXPECT_TRUE(form->im_OK->isVisible());
    EXPECT_EQ(dump(), otherBooks);
}

// The archive's rates waiting in the company, as a restore ended between its commits leaves them:
// the user asked for them with the restore, so the next opening finishes them before anything
// reads the books, without a question; the restore window alone changes nothing.
TEST_F(FileRestoreForm, RatesAnEarlierRestoreLeftUndoneAreFinishedWhenTheCompanyOpens)
{
    vx::btrCopyFile(CompanyFolder + QStringLiteral("vexaACCT.DB"), CompanyFolder + QStringLiteral("vexaRATE.RST"));
    ASSERT_FALSE(vx::btrFileExists(GeneralFolder + QStringLiteral("vexaRATE.DB")));
    vx::setMessageBoxAnswerer([this](const vx::MessageBoxRequest& r) {
        shown << r.text;
        return int(vx::mrNo);
    });
    open();
    EXPECT_TRUE(vx::RatesRestorePending(CompanyFolder));
    delete form.data();
    open_file_record_type firm{};
    firm.Path.setRaw(String2Kbl(CompanyFolder));
    vx::openCompany(firm);
    EXPECT_EQ(shown, QStringList());
    EXPECT_FALSE(vx::RatesRestorePending(CompanyFolder));
    EXPECT_TRUE(vx::btrFileExists(GeneralFolder + QStringLiteral("vexaRATE.DB")));
}

}  // namespace restore_form_test

// The copy window as the user meets it: the run button follows the two codes of the register
// (unknown, or one folder written two ways) and the ticked sets; "Viską", the data sets and
// "Likučius" follow one another; the source's password is asked (and none for a source without
// one), "Viską" into the open company loads the source's settings; a close request during the
// balance step stops the run with the target as it was and closes the window.
#include "maintenance/FileCopy.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/GnrlLayout.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/Opf_Dat.h"
#include "data/Passwords.h"
#include "maintenance/CompanyCopy.h"
#include "maintenance/ArchivedRecords.h"
#include "shell/AccessGate.h"
#include "shell/Comps.h"
#include "shell/MessageHook.h"
#include "shell/LookupListView.h"
#include "shell/WrittenFile.h"
#include "support/EditedForm.h"
#include "support/PostedWork.h"
#include "support/RunCompany.h"
#include "support/StoreDump.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <utility>

#include <cstring>

namespace file_copy_form_test {

// Drives the copy window from a source company, KITA, into the open company, FIRMA, and judges
// each run by comparing text dumps of the two stores. The fixture builds both companies, records
// their dumps, and answers message boxes and password prompts through callbacks that log what was
// asked. A test opens the window, types the source's code, ticks data sets and starts the run. It
// then expects the target's dump to equal the earlier target or the source, while TearDown checks
// that the source did not change.
std::string dump(const QString& aFolder) { return vxtest::storeDump(aFolder.toStdString(), {.Changed = false}); }

// Read from the settings in memory, not from the store, so it shows whether a run has loaded the
// copied settings.
QString companyName() { return Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, 40)); }

// The source is first built in the open company's own folder and copied away by a snapshot; the
// open company is then altered to differ from it. Members that a test may change before a run,
// such as answer and typed, steer the callbacks.
class FileCopyForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = company.install.root() + QStringLiteral("/KITA/");
        // The open company's folder written another way.
        const QString same = company.install.root() + QStringLiteral("/FIRMA/../FIRMA/");
        // The register holds a folder of 79 characters at most: one cut there would name another.
        if (String2Kbl(same).size() > qsizetype(PathStr::MaxLength))
            GTEST_SKIP() << "the register cannot hold this run's folder " << same.toStdString() << " (more than "
                         << PathStr::MaxLength << " characters): run the test under a shorter TMPDIR";
        ASSERT_TRUE(QDir().mkpath(source));
        // The codes cover the cases of the run button: KITA is a usable source, DU is FIRMA's
        // folder spelled through "..", and TUSCIA has no folder.
        registerCompany("FIRMA", CompanyFolder);
        registerCompany("KITA", source);
        registerCompany("DU", same);
        registerCompany("TUSCIA", QString());
        CurrentCompanyCode.setRaw("FIRMA");

        // The source: a password for reading, its own name and accounts.
        company.putCompanyName(QStringLiteral("Šaltinis"));
        // Changes the passwords in memory only; PutGnrl then stores them, so that the snapshot
        // carries them.
        vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREAD, QStringLiteral("SLAPTAS"));
        PutGnrl(AccessPasswords);
        company.addAccount({.Code = "2410", .Name = "Pirkėjų skolos", .CurrentBal = 5, .BegBal = 3});
        company.closeFiles();
        // Up to here both stores hold the same books; each later change reaches the open company
        // alone.
        vx::btrSnapshot(CompanyFolder, source);
        // The open company: no password, another name, other accounts.
        vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(pwREAD, QString());
        // With the target's password removed, a prompt during a run can only be about the source.
        PutGnrl(AccessPasswords);
        company.putCompanyName(QStringLiteral("Tikslas"));
        // Leaves the target with exactly one account, 5000, which the gate's text and the backup's
        // record count rely on.
        company.clearFile(dbACCT);
        company.addAccount({.Code = "5000", .Name = "Pardavimai"});
        company.closeFiles();
        // Taken once all preparations are stored, as the state that later comparisons start from.
        sourceBefore = dump(source);
        targetBefore = dump(CompanyFolder);
        // A box that offers the wanted answer gets it once, after which answer falls back to
        // mrYes. With mrBackupFirst set, a box without that button gets mrYes and the wanted
        // answer waits for the next box.
        vx::setMessageBoxAnswerer([this](const vx::MessageBoxRequest& r) {
            shown << r.text;
            // The gate's answer once; every other box its first answer.
            if (r.buttons.contains(answer))
                return std::exchange(answer, int(vx::mrYes));
            return int(vx::mrYes);
        });
        vx::setPasswordPrompt([this](const QString& aCaption, QWidget*) -> std::optional<QString> {
            asked << aCaption;
            return typed;
        });
        main.show();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skip in SetUp too, and then there is neither a source
        // dump nor a callback to undo.
        if (IsSkipped())
            return;
        delete form.data();
        vx::setMessageBoxAnswerer({});
        vx::setPasswordPrompt({});
        // Runs after every test that was not skipped, so a test that edits the source itself must
        // take sourceBefore again.
        EXPECT_EQ(dump(source), sourceBefore) << "the source is only read";
    }

    void registerCompany(const char* aCode, const QString& aFolder)
    {
        open_file_record_type r;
        // Zeroed first, so that the fields not set below go into the register with definite bytes.
        std::memset(&r, 0, sizeof r);
        r.Name.setRaw(aCode);
        r.Default = 'N';
        r.Path.setRaw(String2Kbl(aFolder));
        company.insert(dbOPF, r);
    }

    TFileCopyForm& open()
    {
        form = new TFileCopyForm(&main);
        // The form is a child of main, and this flag gives it a window of its own, which can be
        // waited for and closed separately.
        form->setWindowFlag(Qt::Window);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        return *form;
    }
    bool runEnabled() const { return form->Button(bbiCOPY)->isEnabled(); }
    QCheckBox* set(const char* aName) const { return form->findChild<QCheckBox*>(QLatin1String(aName)); }
    // A check box reacts only on its indicator and label, and the centre of a wide one may lie
    // beyond both. The click therefore goes 4 pixels from the left edge at half height, (4, 10)
    // for a box 20 high.
    void click(QCheckBox* aBox) { QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(4, aBox->height() / 2)); }
    int balances() const { return form->rgBalancesItems->checkedId(); }
    // Typed key by key in lower case, so that the field's own handling has to turn the code into
    // upper case.
    void typeFrom(const char* aCode)
    {
        form->elFrCompany->clear();
        QTest::keyClicks(form->elFrCompany, QString::fromLatin1(aCode).toLower());
    }

    vxtest::RunCompany company;
    QWidget main;
    QPointer<TFileCopyForm> form;
    QString source;
    std::string sourceBefore, targetBefore;
    QStringList shown, asked;
    int answer = vx::mrYes;
    std::optional<QString> typed = QStringLiteral("SLAPTAS");
};

TEST_F(FileCopyForm, TheRunButtonFollowsTheCodesAndTheChoice)
{
    open();
    EXPECT_EQ(form->elToCompany->text(), QStringLiteral("FIRMA"));
    EXPECT_EQ(form->elFrCompany->text(), QString());
    EXPECT_TRUE(form->cbAll->isChecked());
    EXPECT_EQ(balances(), TFileCopyForm::kYes);
    EXPECT_FALSE(runEnabled());
    EXPECT_EQ(form->Button(bbiCOPY)->toolTip(), QStringLiteral("Vykdyti"));
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_FALSE(form->Button(bbiCANCEL)->isEnabled());

    // KITA stands first and last, so the button is seen to go off after being on and to come back.
    // NERA is in no register entry.
    const struct {
        const char* code;
        bool enabled;
    } codes[] = {{"KITA", true}, {"DU", false}, {"NERA", false}, {"TUSCIA", false}, {"FIRMA", false}, {"KITA", true}};
    for (const auto& c : codes) {
        typeFrom(c.code);
        EXPECT_EQ(form->elFrCompany->text(), QString::fromLatin1(c.code)) << "upper case";
        EXPECT_EQ(runEnabled(), c.enabled) << c.code;
    }

    // Unticking "Viską" by hand clears every data set and turns the balances off as well.
    click(form->cbAll);
    for (QCheckBox* b : form->dataSetBoxes)
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(balances(), TFileCopyForm::kNo);
    EXPECT_FALSE(runEnabled()) << "nothing chosen";
    click(set("cbCustomers"));
    EXPECT_TRUE(runEnabled());
    EXPECT_FALSE(form->cbAll->isChecked());
    // Only the unticked boxes are clicked, since a click on cbCustomers would clear it again.
    for (QCheckBox* b : form->dataSetBoxes)
        if (!b->isChecked())
            click(b);
    EXPECT_TRUE(form->cbAll->isChecked()) << "the last one ticked ticks it again";
    // "Viską" ticked by the last data set leaves the balances alone; only a click on "Viską"
    // itself turns them on, as the lines below show.
    EXPECT_EQ(balances(), TFileCopyForm::kNo);
    click(set("cbGL"));
    EXPECT_FALSE(form->cbAll->isChecked());
    click(form->cbAll);
    EXPECT_TRUE(set("cbGL")->isChecked());
    EXPECT_EQ(balances(), TFileCopyForm::kYes);
    // Balances depend on the accounts: unticking these turns balances off, and ticking them again
    // does not restore the earlier choice.
    click(set("cbAccounts"));
    EXPECT_EQ(balances(), TFileCopyForm::kNo);
    click(set("cbAccounts"));
    EXPECT_EQ(balances(), TFileCopyForm::kNo) << "kept, so the next run clears the balances";
}

TEST_F(FileCopyForm, EverythingIntoTheOpenCompanyAsksTheSourcesPasswordAndLoadsItsSettings)
{
    open();
    typeFrom("KITA");
    typed = QStringLiteral("NETAS");
    try {
        // Called directly instead of through a mouse click, so that the exception reaches this
        // catch without crossing Qt's event dispatch.
        form->F10Click();
        ADD_FAILURE() << "copied";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    EXPECT_EQ(dump(CompanyFolder), targetBefore);
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_TRUE(form->Button(bbiCOPY)->isEnabled()) << "the window works again";

    // Drops the caption of the refused attempt, so that the count below covers the second run
    // alone.
    asked.clear();
    typed = QStringLiteral("SLAPTAS");
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1) << "the source's read right alone has a password";
    // The texts were not cleared after the refused attempt. One match over both attempts means
    // that the wrong password ended the first before this question came up.
    EXPECT_EQ(shown.filter(QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?")).size(), 1);
    EXPECT_TRUE(form->im_OK->isVisible());
    // A copy of everything includes settings and passwords, so the whole dump equals the source's,
    // not just the chart.
    EXPECT_EQ(dump(CompanyFolder), sourceBefore);
    EXPECT_EQ(companyName(), QStringLiteral("Šaltinis"));
}

TEST_F(FileCopyForm, ASourceWithoutSettingsOrPasswordsIsCopiedWithoutAQuestion)
{
    // The source's passwords record gone, then its whole settings file.
    for (const bool withoutFile : {false, true}) {
        // Both passes work on the same source folder, so the second starts from what the first
        // left there.
        SCOPED_TRACE(withoutFile);
        {
            TBtrieve settings;
            settings.SetName(String2Kbl(source + QStringLiteral("vexaGNRL.DB")));
            settings.Open();
            // The read places the file on the record that DeleteRecord then removes. In the second
            // pass the record is already gone, and the condition skips the deletion.
            if (vx::readStoredGnrlOf(settings, QByteArrayLiteral("PASSWORDS")))
                settings.DeleteRecord();
            settings.Close();
        }
        if (withoutFile)
            vx::btrDeleteFile(source + QStringLiteral("vexaGNRL.DB"));
        // This test has changed the source itself, so the state that TearDown compares with is
        // taken anew.
        sourceBefore = dump(source);
        open();
        typeFrom("KITA");
        // Clears all sets and the balances, so that the next click leaves the accounts as the only
        // choice.
        click(form->cbAll);
        click(set("cbAccounts"));
        asked.clear();
        QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(form->im_OK->isVisible());
        EXPECT_EQ(company.account("2410").Code.text(), QStringLiteral("2410")) << "the source's chart arrived";
        // The source's account holds 5 here; with balances off it arrives as 0.
        EXPECT_EQ(company.account("2410").CurrentBal, 0) << "without its balances";
        // Reading the account opened the target's files, and a run refuses a table that is still
        // held open.
        company.closeFiles();
        delete form.data();
    }
}

TEST_F(FileCopyForm, ACloseRequestInTheBalanceStepStopsTheRunAndClosesTheWindow)
{
    open();
    typeFrom("KITA");
    click(form->cbAll);
    click(set("cbAccounts"));
    ASSERT_EQ(balances(), TFileCopyForm::kNo);
    // The event is only queued here. It is delivered when the run lets Qt process events, which
    // puts the request in the middle of F10Click.
    QCoreApplication::postEvent(form, new QCloseEvent);
    form->F10Click();
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_EQ(dump(CompanyFolder), targetBefore);
    // The window closes after the run has returned, through work that is still queued at this
    // point.
    vxtest::handlePostedWork();
    // Either outcome counts as closed: the form deleted, which empties the QPointer, or merely
    // hidden.
    EXPECT_TRUE(!form || !form->isVisible()) << "closed once the run had ended";
}

}  // namespace file_copy_form_test

namespace file_copy_form_test {

TEST_F(FileCopyForm, TheCompanyBrowserPicksACodeByTheRegistersCodeOrder)
{
    open();
    // The argument is the field that will receive the picked code.
    form->sbFileClick(form->elFrCompany);
    ASSERT_NE(form->LookupFromFile, nullptr);
    // While the browser is open, the buttons that are otherwise disabled serve to pick and to
    // leave, with hints to match.
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
    EXPECT_EQ(form->Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
    const QAbstractItemModel& rows = *form->LookupFromFile->model();
    ASSERT_GE(rows.rowCount(), 4);
    QStringList codes;
    for (int r = 0; r < 4; ++r)
        codes << rows.index(r, 0).data().toString().trimmed();
    // The companies were registered as FIRMA, KITA, DU, TUSCIA, so this order comes from the codes
    // and not from insertion.
    EXPECT_EQ(codes, (QStringList{"DU", "FIRMA", "KITA", "TUSCIA"}));
    EXPECT_EQ(rows.index(2, 2).data().toString().trimmed(), source);
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("T/N"));

    // Leaving changes nothing; picking without a selection takes the top row.
    form->LookupFromFileCancelClick();
    EXPECT_EQ(form->LookupFromFile, nullptr);
    EXPECT_EQ(form->elFrCompany->text(), QString());
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    form->sbFileClick(form->elFrCompany);
    // No row has been selected, so the first one, DU, is taken.
    form->LookupFromFileDblClick();
    EXPECT_EQ(form->LookupFromFile, nullptr);
    EXPECT_EQ(form->elFrCompany->text(), QStringLiteral("DU"));
    EXPECT_FALSE(runEnabled()) << "the open company's folder written another way";
}

}  // namespace file_copy_form_test

namespace file_copy_form_test {


TEST_F(FileCopyForm, OtherDialogsAreAskedToCloseAndATableOneHoldsIsRefused)
{
    // A QPointer, because the dialog is expected to be deleted when it finally agrees to close.
    QPointer<vxtest::TEditedForm> edited = new vxtest::TEditedForm(&main);
    edited->setWindowFlag(Qt::Window);
    edited->show();
    open();
    typeFrom("KITA");
    // Copying everything first asks the other dialogs to close. This one refuses, so the run ends
    // with a status message and no exception.
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->asked, 1);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Negalima: uždarykite duomenų langus."));
    EXPECT_FALSE(form->im_OK->isVisible());
    EXPECT_EQ(dump(CompanyFolder), targetBefore);

    // A data-set copy leaves the other dialogs open, and refuses a table one of them holds.
    click(form->cbAll);
    click(set("cbAccounts"));
    // Holds the target's account table open, as a data window would.
    TVexaBtrieve held(dbACCT);
    held.Open();
    try {
        form->F10Click();
        ADD_FAILURE() << "copied";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 5);
        EXPECT_EQ(form->StatusBar1->currentMessage(), e.message());
    }
    // Still the one request from the first run: copying single data sets did not ask the dialog.
    EXPECT_EQ(edited->asked, 1);
    EXPECT_FALSE(form->im_OK->isVisible());
    // Released before the last run, which replaces this table too.
    held.Close();
    EXPECT_EQ(dump(CompanyFolder), targetBefore);

    edited->mayClose = true;
    // "Viską" was off with only the accounts ticked, so this click selects everything again,
    // balances included.
    click(form->cbAll);
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    EXPECT_FALSE(edited) << "closed once it lets go";
    EXPECT_TRUE(form->im_OK->isVisible());
    EXPECT_EQ(dump(CompanyFolder), sourceBefore);
}

// The gate names the target, its folder and the source, each replaced file with the records
// it gets and those it holds now, and advises a backup; after the run the status line tells
// how many records came.
TEST_F(FileCopyForm, RegressTheGateNamesTheTargetAndWhatItLosesAndTheCountFollows)
{
    // Counted in the source's store and not written as a constant, so the expected texts hold for
    // whatever chart the fixture starts with.
    int32_t sourceAccounts = 0;
    {
        TBtrieve accounts;
        accounts.SetName(String2Kbl(source + QStringLiteral("vexaACCT.DB")));
        accounts.Open();
        sourceAccounts = accounts.RecordCount();
        accounts.Close();
    }
    ASSERT_GT(sourceAccounts, 0);
    open();
    typeFrom("KITA");
    click(form->cbAll);
    click(set("cbAccounts"));
    // Keeps only the boxes of the coming run.
    shown.clear();
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    ASSERT_TRUE(form->im_OK->isVisible());
    // The first arg fills the folder and the second the source's record count. The target's 1,
    // both as its present count and as the records lost, is the single account 5000 from SetUp.
    const QString gate =
        QStringLiteral("Į įmonę „FIRMA“ (%1) bus nukopijuota iš įmonės „KITA“:\n"
                       "  ORŽ sąskaitos: bus %2 įr., dabar 1 įr.\n"
                       "Dabartiniai įmonės „FIRMA“ šių failų įrašai (1) bus prarasti. Jei jų gali prireikti, rinkitės "
                       "„Pirma atsarginė kopija, tada vykdyti“: pirma bus padaryta šios įmonės atsarginė kopija.\n\n"
                       "Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?")
            .arg(QDir::toNativeSeparators(CompanyFolder))
            .arg(sourceAccounts);
    // The list must contain an entry equal to the whole text, so a box with further words would
    // not match.
    EXPECT_TRUE(shown.contains(gate)) << qPrintable(shown.join(u'|'));
    EXPECT_EQ(form->StatusBar1->currentMessage(),
              QStringLiteral("Nukopijuota į įmonę „FIRMA“ įrašų: %1.").arg(sourceAccounts));
    // Read where the window shows it, whole.
    EXPECT_EQ(form->lStatus->text(), form->StatusBar1->currentMessage());
    EXPECT_TRUE(form->lStatus->isVisible());
}

// The gate's third answer backs the target up first: its archive holds the target's records
// as they were, and the copy follows.
TEST_F(FileCopyForm, TheGateBacksTheTargetUpFirstWhenAsked)
{
    const QDir archives(ArchiveFolder);
    // Listed beforehand, so that the new archive can be found as the difference without knowing
    // its name.
    const QStringList before = archives.entryList(QDir::Files);
    open();
    typeFrom("KITA");
    click(form->cbAll);
    click(set("cbAccounts"));
    // Used up by the first box that offers it; later boxes get mrYes.
    answer = vx::mrBackupFirst;
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    ASSERT_TRUE(form->im_OK->isVisible());
    QStringList made = archives.entryList(QDir::Files);
    for (const QString& name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1);
    // Told with the count on the status line, not in a note that would lie under it.
    EXPECT_TRUE(form->Note().isEmpty()) << qPrintable(form->Note());
    // Only the end is compared, since the count of copied records comes before it on the same
    // line.
    EXPECT_TRUE(form->StatusBar1->currentMessage().endsWith(
        QStringLiteral(" Archyvas: %1 (%2).").arg(made[0], FileSizeText(QFileInfo(archives.filePath(made[0])).size()))))
        << qPrintable(form->StatusBar1->currentMessage());
    // The status line gives the archive's bare name, while the hint is built from its full path.
    EXPECT_EQ(form->lStatus->toolTip(), WrittenFileNote(QStringLiteral("Archyvas"), archives.filePath(made[0]), true));
    EXPECT_EQ(vxtest::archivedRecordCount(archives.filePath(made[0]), QStringLiteral("vexaACCT.DB")), 1) << "the target's one account, as it was before the copy";

    // A copy after it without a backup names no archive, in its line or its hint.
    answer = vx::mrYes;
    // Runs again in the same window, so an archive named by the first run would show up if it were
    // not cleared.
    QTest::mouseClick(form->Button(bbiCOPY), Qt::LeftButton);
    ASSERT_TRUE(form->im_OK->isVisible());
    EXPECT_FALSE(form->StatusBar1->currentMessage().contains(QStringLiteral("Archyvas")));
    EXPECT_TRUE(form->lStatus->toolTip().isEmpty()) << qPrintable(form->lStatus->toolTip());
}

}  // namespace file_copy_form_test

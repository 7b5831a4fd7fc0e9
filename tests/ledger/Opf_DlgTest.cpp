// The register of companies driven offscreen: entries through its edit group, the one
// default, the company switch with other record dialogs open, and the start-up that shows
// it when no company could be opened.
#include "ledger/Opf_Dlg.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/NewCompanyMark.h"
#include "data/SysUtils.h"
#include "data/Vexa_DB.h"
#include "ledger/CompanyFixture.h"
#include "ledger/OpfRegister.h"
#include "data/lBtrErr.h"
#include "shell/ActionTable.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/StartUp.h"
#include "shell/main.h"
#include "support/BtrieveFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/PgServer.h"
#include "support/QtPrint.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A record dialog of some other area, with an unsaved edit when asked for one.
class TOtherDialog : public TLookupForm {
public:
    // The base form brings ldMode and ChangesPending; a test sets both by hand to make this window
    // look as if someone were halfway through an edit, so no real record file is needed behind it.
    explicit TOtherDialog(QWidget* owner) : TLookupForm(owner, QStringLiteral("OtherDialog"), {bbiADD, _bbiEXIT})
    {
        // The title is checked later: the company switch puts it before the colon in its question,
        // "Pastabos: Pakeitimai bus neišsaugoti".
        setWindowTitle(QStringLiteral("Pastabos"));
    }
};

// Gives each test a main window with the settings hooks installed, helpers that prepare companies
// behind the form's back, and a recorder standing in for message boxes. Tests work on program
// globals such as CompanyFolder and CurrentCompanyCode, so the order of set-up and teardown
// matters.
class OpfFormTest : public vxtest::CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Qt applies a new settings path only to QSettings objects made afterwards, so this has to
        // come before the main window is constructed. The person's own settings are then left
        // alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        main = std::make_unique<TMainForm>();
        vx::installSettingsHooks(*main);
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up is still there for its
        // destructor and for any dialog it still owns.
        main.reset();
        CompanyFixture::TearDown();
    }

    // An entry written straight into the register.
    void addCompany(const QString& code, const QString& folder, bool isDefault = false)
    {
        // Works without the form: validate turns the edit into a packed record, the record is
        // copied into the file's buffer, and InsertRecord writes that buffer. The fixed day
        // 20260101 is what the date test later expects to read as 2026.01.01. The file is closed
        // again before a test opens the form on it.
        TVexaBtrieve opf(dbOPF);
        opf.Open();
        vx::OpfRegister reg(opf);
        vx::OpfEdit e{code, folder, isDefault, 20260101};
        const open_file_record_type r = reg.validate(e, {}, 0);
        std::memcpy(opf.Data(), &r, sizeof r);
        opf.InsertRecord();
        opf.Close();
    }
    // A company folder whose settings carry aName.
    void makeCompanySettings(const QString& folder, const QString& name)
    {
        // The settings routines work on the global CompanyFolder, so it is pointed at the new
        // folder for the length of this helper and then put back. The settings file is freed at
        // the end, so a test that wants a company loaded has to call LoadGnrlSettings itself, as
        // the failing switch test does.
        const QString saved = CompanyFolder;
        CompanyFolder = folder;
        QDir().mkpath(folder);  // as the register makes it
        // The mark has to be there before the load, because a folder just made holds no settings
        // yet. Only after the load is CompanyInfo filled, so that the name can be set in it and
        // the whole block written back.
        vx::markNewCompany(folder);
        LoadGnrlSettings();
        vx::setCountedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, 40, String2Kbl(name));
        PutGnrl(CompanyInfo);
        CompanyFolder = saved;
        vx::freeSettingsFile();
    }
    // Texts of one column in the order shown, so a comparison checks the sorting too. Column 0 is
    // the code, 1 the folder, 2 the default mark as T or N, and 3 the date.
    QStringList listed(TOpfForm& form, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < form.LvFileLookup->topLevelItemCount(); ++i)
            out << form.LvFileLookup->topLevelItem(i)->text(column);
        return out;
    }
    void select(TOpfForm& form, const QString& code)
    {
        // An exact match in the code column. Requiring one hit also catches an entry listed twice.
        // ASSERT leaves only this helper, not the calling test, so after a failure the test goes
        // on with the old selection.
        const auto found = form.LvFileLookup->findItems(code, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << code.toStdString();
        form.LvFileLookup->setCurrentItem(found.front());
    }
    // As if typed (QTest types ASCII only).
    static void type(QLineEdit* edit, const QString& text)
    {
        // setText clears the modified flag and emits textChanged but not textEdited, so the flag
        // and the signal of a real keystroke are added by hand afterwards, in that order.
        edit->setText(text);
        edit->setModified(true);
        emit edit->textEdited(text);
    }
    // Empty as long as no company has been opened by its code, which the switch test relies on
    // after a cancelled switch.
    static QString code() { return CurrentCompanyCode.text(); }

    // A throwaway home for the user settings; QTemporaryDir removes it together with the fixture.
    QTemporaryDir settingsDir;
    // Records each box's text and answers from a queue. Answers must be queued before the click
    // that raises the question, as the box is answered inside that click. Tests clear it between
    // steps so that they can compare the whole list of texts.
    vxtest::MessageBoxRecorder boxes;
    std::unique_ptr<TMainForm> main;
};

}  // namespace

// Twelve characters are typed, so ten stay and two fall past the limit, yet a single notice is
// recorded. Three more keystrokes into the full field add no second one.
TEST_F(OpfFormTest, ANameTypedPastTheTenCharactersIsToldOnce)
{
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    ASSERT_TRUE(form->elName->isVisible());
    form->elName->setFocus();
    QTest::keyClicks(form->elName, QStringLiteral("UAB Bandymas"));
    EXPECT_EQ(form->elName->text().size(), 10);
    EXPECT_EQ(boxes.texts(), QStringList{TOpfForm::NameLimitNotice()});
    QTest::keyClicks(form->elName, QStringLiteral("xyz"));
    EXPECT_EQ(boxes.texts().size(), 1) << "once a window";
    form->ChangesPending = false;
    delete form;
}

// The edit group's fields keep a caption, as the list's columns do, once they hold a value
// and their placeholder is gone.
TEST_F(OpfFormTest, EveryFieldOfTheEditGroupIsCaptioned)
{
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    ASSERT_TRUE(form->elName->isVisible());
    // Captions are found through the label's buddy, the field it belongs to, and not by position.
    // The ampersand that marks the shortcut letter is dropped, so the plain word is compared.
    QHash<const QWidget*, QString> captions;
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() && label->isVisible())
            captions.insert(label->buddy(), label->text().remove(u'&'));
    const std::pair<const QWidget*, QString> expected[] = {
        {form->elName, QStringLiteral("Vardas")}, {form->ePath, QStringLiteral("Katalogas")}, {form->sDate, QStringLiteral("Data")}};
    // A field without a visible label comes out as "(none)", so the failure message names the
    // field and shows that no caption was found.
    for (const auto& [field, caption] : expected)
        EXPECT_EQ(captions.value(field, QStringLiteral("(none)")), caption) << field->objectName().toStdString();
    form->ChangesPending = false;
    delete form;
}

// The entry's day with its year in four digits, in the list and in the edit group alike.
TEST_F(OpfFormTest, TheEntrysDateShowsItsWholeYear)
{
    addCompany(QStringLiteral("PIRMA"), install.root() + QStringLiteral("/p"));
    auto* form = new TOpfForm(main.get());
    form->show();
    EXPECT_EQ(listed(*form, 3), QStringList{QStringLiteral("2026.01.01")});
    select(*form, QStringLiteral("PIRMA"));
    form->Button(bbiEDIT)->click();
    EXPECT_EQ(form->sDate->text(), QStringLiteral("2026.01.01"));
    form->Button(bbiCANCEL)->click();
    form->close();
}

// One form is taken through an entry's whole life: an empty code refused, a save, a duplicate
// refused, a rename and a deletion. Each stage starts from the list the stage before left behind.
TEST_F(OpfFormTest, EntriesAreAddedEditedAndDeletedThroughTheEditGroup)
{
    auto* form = new TOpfForm(main.get());
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Įmonės"));
    EXPECT_TRUE(form->Button(bbiADD)->isEnabled());
    // In an empty register there is nothing to open, edit or delete, so only adding is offered.
    for (TsbName b : {bbiSAVE, bbiEDIT, bbiDELETE})
        EXPECT_FALSE(form->Button(b)->isEnabled()) << b;
    EXPECT_FALSE(form->elName->isVisible());

    form->Button(bbiADD)->click();
    EXPECT_TRUE(form->elName->isVisible());
    EXPECT_EQ(form->ePath->text(), HomeFolder);
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Išsaugoti"));
    // An empty code: 1087, and the entry stays in edit mode.
    form->tchDefaultClick();
    // click() does nothing on a disabled button, so the notice that follows also shows that Save
    // was enabled by now.
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("<Kodas> laukas turi būti užpildytas.")});
    EXPECT_EQ(form->ldMode, ldADD);

    // Two levels that do not exist yet. The save makes both, and lists the folder with a closing
    // slash although it was typed without one.
    const QString folder = install.root() + QStringLiteral("/duomenys/uab");
    type(form->elName, QStringLiteral("uab"));
    EXPECT_EQ(form->elName->text(), QStringLiteral("UAB"));
    // The offered folder is one of its own under the root, following the code.
    EXPECT_EQ(form->ePath->text(), HomeFolder + QStringLiteral("UAB/"));
    type(form->ePath, folder);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->ldMode, ldLOOKUP);
    EXPECT_EQ(listed(*form), QStringList{QStringLiteral("UAB")});
    EXPECT_EQ(listed(*form, 1), QStringList{folder + QLatin1Char('/')});
    EXPECT_TRUE(QDir(folder).exists());
    // The same button has two jobs: in the edit modes it saves the entry, in lookup mode it opens
    // the selected company. A test that clicks bbiSAVE therefore has to know which mode the form
    // is in.
    EXPECT_EQ(form->Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));

    // A second entry under the same code is refused.
    boxes.clear();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("UAB"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kodas \"UAB\" kartojasi.")});
    // The refused entry is still in the edit group. The flag is lowered first so that the cancel
    // meets no pending change.
    form->ChangesPending = false;
    form->Button(bbiCANCEL)->click();
    type(form->elName, QString());

    // Renamed: listed once, under the new code.
    select(*form, QStringLiteral("UAB"));
    form->Button(bbiEDIT)->click();
    EXPECT_EQ(form->elName->text(), QStringLiteral("UAB"));
    type(form->elName, QStringLiteral("ZETA"));
    form->Button(bbiSAVE)->click();
    // A single line under the new code shows that the rename changed the existing record and did
    // not add one beside it.
    EXPECT_EQ(listed(*form), QStringList{QStringLiteral("ZETA")});

    boxes.queueAnswer(vx::mrYes);
    form->Button(bbiDELETE)->click();
    EXPECT_TRUE(listed(*form).isEmpty());
    // With the last entry gone there is no selection left, so editing is switched off again.
    EXPECT_FALSE(form->Button(bbiEDIT)->isEnabled());
    form->close();
}

// Both companies accept the folder offered for their code, and the two offers differ because each
// is built from the code under HomeFolder. The third entry then claims the first one's folder.
TEST_F(OpfFormTest, ASecondCompanyTakesTheOfferedFolderAndAnotherOnesFolderIsRefused)
{
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("PIRMA"));
    form->Button(bbiSAVE)->click();
    ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("ANTRA"));
    EXPECT_EQ(form->ePath->text(), HomeFolder + QStringLiteral("ANTRA/"));
    form->Button(bbiSAVE)->click();
    ASSERT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    // The list is ordered by code and not by entry: PIRMA was saved first but stands second.
    EXPECT_EQ(listed(*form, 1), (QStringList{HomeFolder + QStringLiteral("ANTRA/"), HomeFolder + QStringLiteral("PIRMA/")}));
    EXPECT_TRUE(QDir(HomeFolder + QStringLiteral("ANTRA")).exists());

    // A folder typed over the offer stays as typed; the first one's folder is refused.
    form->Button(bbiADD)->click();
    // The folder is typed before the code on purpose. An untouched offer follows the code, so
    // typing TRECIA afterwards would replace the path if the form did not remember that it was
    // typed over.
    type(form->ePath, HomeFolder + QStringLiteral("PIRMA"));
    type(form->elName, QStringLiteral("TRECIA"));
    EXPECT_EQ(form->ePath->text(), HomeFolder + QStringLiteral("PIRMA"));
    boxes.clear();
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->ldMode, ldADD);
    // Typed without the closing slash, while the register holds it with one; the two are still
    // recognised as the same folder, and the refusal names the company that has it.
    EXPECT_EQ(boxes.texts(), QStringList{vx::FolderShared(HomeFolder + QStringLiteral("PIRMA/"), QStringLiteral("PIRMA")).message()});
    EXPECT_EQ(form->Btr(dbOPF)->RecordCount(), 2);
    form->ChangesPending = false;
    form->Button(bbiCANCEL)->click();
    form->close();
}

// The program's own folder was taken as a company's, and a folder that could not be made
// was told without a reason: both are refused with what to do, and nothing is written.
TEST_F(OpfFormTest, RegressTheProgramsFolderIsRefusedAndAFolderNotMadeSaysWhy)
{
    // A plain file on which a folder path will be built: no directory can be made beneath it, so
    // creating the company's folder fails on any system.
    QFile blocker(install.root() + QStringLiteral("/failas"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("PIRMA"));
    // Builds the expected refusal with the folder spelled as the form reports it.
    const auto programs = [](const QString& aFolder) {
        return QStringLiteral("Katalogas %1 yra pačios programos katalogas: jame įmonės duomenys nelaikomi. Kiekviena "
                              "įmonė turi turėti savo katalogą: nurodykite kitą (naują arba tuščią) katalogą.")
            .arg(aFolder);
    };
    // Different spellings of places the program itself uses, then a path through the plain file.
    // The root is typed without a slash and reported with one, while "./" after HomeFolder means
    // the same folder and is quoted as typed.
    const struct {
        QString typed;
        QString refusal;
    } cases[] = {
        {ProgramRoot, programs(ProgramRoot + QLatin1Char('/'))},
        {HomeFolder + QStringLiteral("./"), programs(HomeFolder + QStringLiteral("./"))},
        {SysFolder, programs(SysFolder)},
        {GeneralFolder, programs(GeneralFolder)},
        {blocker.fileName() + QStringLiteral("/uab"),
         QStringLiteral("Nepavyko sukurti katalogo %1/uab/: %1 yra failas, ne katalogas. Pervardykite ar pašalinkite tą "
                        "failą arba nurodykite kitą katalogą.")
             .arg(blocker.fileName())},
    };
    // Each refusal leaves the form adding with the code still filled in, so only the path is
    // retyped for the next case. The record count shows that no refused entry reached the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(form->ePath, c.typed);
        boxes.clear();
        form->Button(bbiSAVE)->click();
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(boxes.texts(), QStringList{c.refusal});
        EXPECT_EQ(form->Btr(dbOPF)->RecordCount(), 0);
    }
    // The folder offered for the code is taken.
    type(form->ePath, HomeFolder + QStringLiteral("PIRMA/"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(form->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
    form->close();
    // A second form reads the register afresh, so the entry seen here comes from the file and not
    // from the first form's list.
    form = new TOpfForm(main.get());
    form->show();
    EXPECT_EQ(listed(*form, 1), QStringList{HomeFolder + QStringLiteral("PIRMA/")});
    form->close();
}

// EditSave is called directly where a fault is expected: the exception then reaches the test
// without having to pass through Qt's signal delivery, which is not made to carry exceptions.
TEST_F(OpfFormTest, FailedSaveWritesNothingAndKeepsTheEdit)
{
    addCompany(QStringLiteral("A"), install.root() + QStringLiteral("/a/"));
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("B"));
    type(form->ePath, install.root() + QStringLiteral("/b"));
    // The first fault stops the insert itself. The second lets the insert through and stops the
    // commit, so the record has to be taken back for the count to stay at 1.
    for (const char* fault : {"insert:1:ioerr", "commit:1:ioerr"}) {
        SCOPED_TRACE(fault);
        // The fault lasts as long as this object. It is gone at the end of each round, which is
        // why the save after the loop succeeds with nothing retyped.
        vxtest::BtrieveFault failing(fault);
        EXPECT_THROW(form->EditSave(), EBtrieveException);
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(form->elName->text(), QStringLiteral("B"));
        EXPECT_EQ(form->Btr(dbOPF)->RecordCount(), 1);
    }
    form->EditSave();
    EXPECT_EQ(listed(*form), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    select(*form, QStringLiteral("B"));
    form->Button(bbiEDIT)->click();
    type(form->elName, QStringLiteral("C"));
    {
        vxtest::BtrieveFault failing("update:1:ioerr");
        EXPECT_THROW(form->EditSave(), EBtrieveException);
    }
    // The failed update leaves the form in edit mode with C still typed, while the list goes on
    // showing B, the code that is in the file. The next EditSave finishes the same edit.
    EXPECT_EQ(form->ldMode, ldEDIT);
    EXPECT_EQ(listed(*form), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    form->EditSave();
    EXPECT_EQ(listed(*form), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(form->Btr(dbOPF)->RecordCount(), 2);
    form->close();
}

TEST_F(OpfFormTest, DeletingTheOpenCompanyKeepsItOpen)
{
    // The entry points at the folder the fixture already has open, and the code is set by hand, so
    // the register takes this entry for the open company and preselects it.
    addCompany(QStringLiteral("ATVIRA"), CompanyFolder);
    CurrentCompanyCode = String2Code(QStringLiteral("ATVIRA"));
    auto* form = new TOpfForm(main.get());
    form->show();
    EXPECT_EQ(form->LvFileLookup->currentItem()->text(0), QStringLiteral("ATVIRA"));  // the open one
    boxes.queueAnswer(vx::mrYes);
    form->Button(bbiDELETE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?")});
    EXPECT_TRUE(listed(*form).isEmpty());
    // Deleting removes the register's entry only; the company being worked in keeps its code. The
    // open button goes off because the list is now empty.
    EXPECT_EQ(code(), QStringLiteral("ATVIRA"));
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    form->close();
}

TEST_F(OpfFormTest, OnlyOneDefaultCanBeMarked)
{
    addCompany(QStringLiteral("PIRMA"), install.root() + QStringLiteral("/p"), true);
    addCompany(QStringLiteral("ANTRA"), install.root() + QStringLiteral("/a"));
    auto* form = new TOpfForm(main.get());
    form->show();
    // Nothing open: the default entry is preselected, and it may be opened or edited.
    EXPECT_EQ(form->LvFileLookup->currentItem()->text(0), QStringLiteral("PIRMA"));
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_TRUE(form->Button(bbiEDIT)->isEnabled());

    // As long as PIRMA holds the mark, the box is both unticked and disabled for a new entry and
    // for ANTRA. The one entry where it can be changed is the holder itself.
    form->Button(bbiADD)->click();
    EXPECT_FALSE(form->tchDefault->isChecked());
    EXPECT_FALSE(form->tchDefault->isEnabled());
    form->Button(bbiCANCEL)->click();

    select(*form, QStringLiteral("ANTRA"));
    form->Button(bbiEDIT)->click();
    EXPECT_FALSE(form->tchDefault->isChecked());
    EXPECT_FALSE(form->tchDefault->isEnabled());
    form->Button(bbiCANCEL)->click();

    // The default entry itself can give the mark up; then another entry can take it.
    select(*form, QStringLiteral("PIRMA"));
    form->Button(bbiEDIT)->click();
    EXPECT_TRUE(form->tchDefault->isChecked());
    EXPECT_TRUE(form->tchDefault->isEnabled());
    form->tchDefault->click();
    form->Button(bbiSAVE)->click();
    select(*form, QStringLiteral("ANTRA"));
    form->Button(bbiEDIT)->click();
    EXPECT_TRUE(form->tchDefault->isEnabled());
    form->tchDefault->click();
    form->Button(bbiSAVE)->click();
    // In code order ANTRA comes first, so T then N means the mark has moved from PIRMA to ANTRA.
    EXPECT_EQ(listed(*form, 2), (QStringList{QStringLiteral("T"), QStringLiteral("N")}));
    form->close();
}

TEST_F(OpfFormTest, SwitchingAsksTheOpenDialogsAndLoadsTheNewCompany)
{
    const QString folder = install.root() + QStringLiteral("/kita/");
    makeCompanySettings(folder, QStringLiteral("UAB Kita įmonė"));
    addCompany(QStringLiteral("KITA"), folder);
    // Set to a value other than the expected one, so the check after the switch proves that the
    // states were reset by it and did not merely start out that way.
    std::fill(std::begin(AccessState), std::end(AccessState), 0);  // all given before

    // The switch closes this dialog and the register closes itself, so both are held by QPointer,
    // which turns null when its object is destroyed and can be tested without touching freed
    // memory.
    QPointer<TOtherDialog> other = new TOtherDialog(main.get());
    other->show();
    other->ldMode = ldEDIT;
    other->ChangesPending = true;
    QPointer<TOpfForm> form = new TOpfForm(main.get());
    form->show();
    select(*form, QStringLiteral("KITA"));

    // "Grįžti": the dialog keeps its edit, and the old company stays.
    boxes.queueAnswer(vx::mrCancel);
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Pastabos: Pakeitimai bus neišsaugoti")});
    ASSERT_FALSE(other.isNull());
    EXPECT_EQ(code(), QString());
    EXPECT_EQ(CompanyFolder, install.company() + QLatin1Char('/'));

    // The same click again, now with consent: the other dialog goes with its edit, and the code,
    // the folder, the caption and the access states all change to the new company.
    boxes.queueAnswer(vx::mrYes);
    form->Button(bbiSAVE)->click();
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(code(), QStringLiteral("KITA"));
    EXPECT_EQ(CompanyFolder, folder);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Kita įmonė"));
    for (uint8_t state : AccessState)
        EXPECT_EQ(state, kAskPasswordOnFirstUse);
    // The form is destroyed only once the event loop runs, so the test has to wait for it. The
    // minute is an upper bound; the wait ends as soon as the pointer is null.
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 60000);  // the register closes itself
}

// A company kept on a server is registered by its folder, which holds only the connection
// file; opening it reads and writes its books on the server, nothing in the folder.
TEST_F(OpfFormTest, ACompanyOnAServerIsRegisteredAndOpenedByItsFolder)
{
    const QString folder = install.root() + QStringLiteral("/serveryje/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const vxtest::PgServer& server = vxtest::PgServer::instance();
    // A schema of its own, so whatever is counted in it below was put there by this test.
    const std::string schema = server.freshSchema();
    server.makeServerFolder(folder.toStdString(), schema);
    // Comes after the connection file is in place, so that the settings written here go to the
    // server. Otherwise they would land in the folder, which is expected to hold a single file at
    // the end.
    makeCompanySettings(folder, QStringLiteral("UAB Serverio įmonė"));
    addCompany(QStringLiteral("SERV"), folder);

    QPointer<TOpfForm> form = new TOpfForm(main.get());
    form->show();
    select(*form, QStringLiteral("SERV"));
    form->Button(bbiSAVE)->click();
    EXPECT_EQ(code(), QStringLiteral("SERV"));
    EXPECT_EQ(CompanyFolder, folder);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Serverio įmonė"));
    EXPECT_NE(server.query("SELECT count(*) FROM \"" + schema + "\".vx_catalogue"), "0");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("vexador.server")});
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 60000);
}

TEST_F(OpfFormTest, FailingSwitchLeavesTheOldCompanyOpen)
{
    // The old company gets a name and is loaded again, since the helper frees the settings file.
    // This gives the checks below a known code, folder, name and caption to find unchanged.
    makeCompanySettings(CompanyFolder, QStringLiteral("Senoji"));
    LoadGnrlSettings();
    CurrentCompanyCode = String2Code(QStringLiteral("SENA"));
    QFile blocker(install.root() + QStringLiteral("/failas"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString oldFolder = CompanyFolder;
    TVexaBtrieve opf(dbOPF);
    opf.Open();
    // The record is filled in field by field and inserted as it is, so none of the register's
    // checks on a folder is applied to it. Its path runs through a plain file, so the company
    // cannot be opened.
    open_file_record_type bad{};
    bad.Name = String2Code(QStringLiteral("BLOGA"));
    bad.Path.setRaw(String2Kbl(blocker.fileName() + QStringLiteral("/bloga/")));
    std::memcpy(opf.Data(), &bad, sizeof bad);
    opf.InsertRecord();
    opf.Close();

    auto* form = new TOpfForm(main.get());
    form->show();
    select(*form, QStringLiteral("BLOGA"));
    // In lookup mode EditSave opens the selected company. The throw comes partway through the
    // switch, and all four things checked next must be back at the old company's values.
    EXPECT_ANY_THROW(form->EditSave());
    EXPECT_EQ(code(), QStringLiteral("SENA"));
    EXPECT_EQ(CompanyFolder, oldFolder);
    EXPECT_EQ(Kbl2String(vx::countedTextAt(CompanyInfo, vx::gnrl::CompanyNameAt, 40)), QStringLiteral("Senoji"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Senoji"));
    EXPECT_TRUE(form->isVisible());  // the register stays open
    form->close();
}

namespace {

// Tests of the program's start-up. runStartUp may show the register modally and then does not
// return until it closes, so whatever works the form has to be planted beforehand and run from
// inside the event loop.
class StartUpRegister : public OpfFormTest {
protected:
    void TearDown() override
    {
        // The timer goes first so that no late tick can run while the rest is taken down; the
        // description file is closed before the base fixture clears up.
        poll.reset();
        vx::closeDescriptionFile();
        OpfFormTest::TearDown();
    }
    // Runs aDrive on the register once it is shown modally (the start-up may process
    // events before that, while its worker runs).
    void whenRegisterShown(std::function<void(TOpfForm&)> aDrive)
    {
        poll = std::make_unique<QTimer>();
        poll->setInterval(5);
        // The drive is copied into the lambda because it runs long after this call has returned.
        // What a drive itself captures by reference stays valid, as runStartUp is called from the
        // test that owns it.
        QObject::connect(poll.get(), &QTimer::timeout, [this, aDrive] {
            // Null while nothing is modal, and null too when the modal window is some other
            // dialog; in both cases the next tick looks again.
            auto* form = dynamic_cast<TOpfForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            // Stopped before the drive runs: clicks in it may process events, and another tick
            // would start the drive a second time on the same form.
            poll->stop();
            shownModally = true;
            aDrive(*form);
        });
        poll->start();
    }
    std::unique_ptr<QTimer> poll;
    // Tells whether the drive was run. Tests that expect no register check that it stayed false.
    bool shownModally = false;
};

}  // namespace

TEST_F(StartUpRegister, FailingSettingsFileShowsTheRegisterModally)
{
    addCompany(QStringLiteral("BLOGA"), install.root() + QStringLiteral("/b"), true);
    {
        // A file stands where the company's folder should be.
        QFile stray(install.root() + QStringLiteral("/b"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    whenRegisterShown([](TOpfForm& form) {
        EXPECT_EQ(form.LvFileLookup->currentItem()->text(0), QStringLiteral("BLOGA"));
        form.close();
    });
    // The start-up still reports success: a default company that fails to open is no reason to
    // quit, since the register lets the user choose another. The reason is told in one box, with
    // the same text as StartUpError.
    ASSERT_TRUE(vx::runStartUp(*main, true));
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(StartUpError.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{StartUpError});
}

// A register that cannot be read is told once with what to do; its window, which could
// not read it either, is not shown, and the ribbon offers only what works without a company.
TEST_F(StartUpRegister, ADamagedRegisterIsToldOnceAndTheRibbonOffersOnlyWhatWorksWithoutACompany)
{
    addCompany(QStringLiteral("PIRMA"), install.root() + QStringLiteral("/p"), true);
    // Lets go of the open settings file before it is overwritten underneath.
    vx::freeSettingsFile();
    QFile store(install.general() + QStringLiteral("/vexador.sqlite"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An SQLite file starts with a fixed header; a page full of the letter x has none, so the file
    // is refused as no database.
    store.write(QByteArray(4096, 'x'));
    store.close();
    // Not expected to run. If the register did come up, it would be closed at once and the test
    // would fail on shownModally instead of hanging in the modal loop.
    whenRegisterShown([](TOpfForm& form) { form.close(); });
    ASSERT_TRUE(vx::runStartUp(*main, true));
    EXPECT_FALSE(shownModally);
    const QString general = QDir::toNativeSeparators(QDir(install.general()).absolutePath());
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Nepavyko perskaityti įmonių sąrašo. Failas \"") + general +
                          QStringLiteral("/vexador.sqlite\" sugadintas, tai ne duomenų failas arba jį padarė naujesnė "
                                         "programos versija. Jei įmonę jau atidarė naujesnė programos versija, dirbkite "
                                         "ja; kitaip atkurkite katalogą \"") +
                          general +
                          QStringLiteral("\" iš atsarginės kopijos. Kol sąrašas neatkurtas, įmonės atidaryti negalima: "
                                         "uždarykite programą.")});
    EXPECT_TRUE(CompanyFolder.isEmpty());
    for (const TActionEntry& entry : MainActionTable()) {
        SCOPED_TRACE(entry.name.toStdString());
        if (!TMainForm::WorksWithoutCompany(entry.name)) {
            EXPECT_FALSE(main->action(entry.name)->isEnabled());
        }
    }
    EXPECT_TRUE(main->action(QStringLiteral("OpenFile"))->isEnabled());
    EXPECT_EQ(main->windowTitle(), QGuiApplication::applicationDisplayName());  // the notice is no caption
}

// A new user on a fresh installation: an empty register is shown, a company is made in
// it and opened, and its name becomes the caption.
TEST_F(StartUpRegister, CompanyWhoseFolderIsGoneIsNamedAndTheRegisterShown)
{
    // The company is made properly and then loses its folder, while its entry stays in the
    // register as the default that the start-up will try to open.
    const QString folder = install.root() + QStringLiteral("/buhalterija/");
    makeCompanySettings(folder, QStringLiteral("UAB Knygos"));
    ASSERT_TRUE(QDir(folder).removeRecursively());  // renamed or removed behind the program's back
    addCompany(QStringLiteral("KNYGOS"), folder, true);
    // A notice the user has not answered yet goes in front of the modal register with it.
    QPointer<QMessageBox> notice = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Vexador"),
                                                   QStringLiteral("Pranešimas"), QMessageBox::Ok, main.get());
    // An open, non-modal box belonging to the main window. A modal register would block it, so the
    // register takes it over as its own child while it is shown.
    notice->setModal(false);
    notice->show();
    whenRegisterShown([&notice](TOpfForm& form) {
        EXPECT_EQ(form.LvFileLookup->currentItem()->text(0), QStringLiteral("KNYGOS"));
        EXPECT_TRUE(notice && notice->parentWidget() == &form && notice->isVisible());
        form.close();
    });
    ASSERT_TRUE(vx::runStartUp(*main, true));
    EXPECT_TRUE(shownModally);
    ASSERT_TRUE(notice);  // the register's close hands it back
    EXPECT_EQ(notice->parentWidget(), main.get());
    delete notice.data();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Katalogas %1 nerastas.").arg(QDir::toNativeSeparators(folder))});
    // The start-up only reports the folder; it does not make an empty one in its place, which
    // would look like a company without books.
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(StartUpRegister, NewUserMakesAndOpensTheFirstCompany)
{
    const QString folder = install.root() + QStringLiteral("/Mano");  // short: the register holds 79 characters
    // The whole first session runs in here: the first click on bbiSAVE stores the entry, the
    // second, back in lookup mode, opens it and lets runStartUp return.
    whenRegisterShown([&](TOpfForm& form) {
        EXPECT_TRUE(listed(form).isEmpty());
        form.Button(bbiADD)->click();
        type(form.elName, QStringLiteral("MANO"));
        type(form.ePath, folder);
        form.Button(bbiSAVE)->click();
        if (form.ldMode != ldLOOKUP) {
            // Refused (a run's folder too deep for the register): the start-up is let go, not kept waiting.
            ADD_FAILURE() << boxes.texts().join(u'|').toStdString();
            form.ChangesPending = false;
            form.close();
            return;
        }
        vxtest::saveShot(form, QStringLiteral("company-register"));
        form.Button(bbiSAVE)->click();  // "Pasirinkti"
    });
    ASSERT_TRUE(vx::runStartUp(*main, true));
    EXPECT_TRUE(shownModally);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(code(), QStringLiteral("MANO"));
    EXPECT_FALSE(QDir(folder).isEmpty());  // its settings were made on the first opening
    // Nobody has typed a company name yet, so the caption is the one that new settings start with.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Nauja įmonė"));
    // A screenshot for a person to look at, beside the test program's other output.
    main->show();
    vxtest::saveShot(*main, QStringLiteral("new-company-main-window"));
}

TEST_F(OpfFormTest, MainWindowActionsOpenTheRegisterAndThePeriods)
{
    // No company open: the register is offered, the company's work says why it is not.
    vx::freeSettingsFile();
    // Refreshed by hand here because the settings were freed directly. After the load further down
    // no such call is made: the installed hooks do it.
    main->UpdateActions();
    EXPECT_TRUE(main->action(QStringLiteral("OpenFile"))->isEnabled());
    EXPECT_TRUE(main->action(QStringLiteral("AboutActn"))->isEnabled());
    for (const char* action : {"Periods", "Customers", "GeneralLedger", "ChartOfAccounts"}) {
        SCOPED_TRACE(action);
        EXPECT_FALSE(main->action(QString::fromLatin1(action))->isEnabled());
        EXPECT_EQ(main->action(QString::fromLatin1(action))->toolTip(), TMainForm::NoCompanyNotice());
    }
    // ExecuteAction does not go through the greyed-out button, so it has to refuse by itself: it
    // gives the notice and opens no dialog.
    main->ExecuteAction(QStringLiteral("Periods"));
    EXPECT_EQ(boxes.texts(), QStringList{TMainForm::NoCompanyNotice()});
    EXPECT_EQ(main->findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size(), 0);
    boxes.clear();
    LoadGnrlSettings();
    EXPECT_TRUE(main->action(QStringLiteral("Periods"))->isEnabled()) << "the load's hooks turn the work on";
    for (const char* action : {"OpenFile", "Periods"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(main->action(QString::fromLatin1(action))->isEnabled());
    }
    main->ExecuteAction(QStringLiteral("OpenFile"));
    auto* form = qobject_cast<TOpfForm*>(main->tmpForm.data());
    ASSERT_NE(form, nullptr);
    // Run again while the register is open, it must not make a second window; the count of the
    // main window's direct children shows that.
    main->ExecuteAction(QStringLiteral("OpenFile"));  // one register at a time
    EXPECT_EQ(main->findChildren<TOpfForm*>(Qt::FindDirectChildrenOnly).size(), 1);
    form->close();
}

TEST_F(OpfFormTest, LoadedDebtsFlagSwitchesTheRecurringRevaluation)
{
    // The action's own dialog comes from a later area; here a stand-in registers it.
    RegisterDialog(QStringLiteral("TCurrencyRecurringForm"), {[](QWidget*, const TActionEntry&) { return nullptr; }});
    // The dialog was registered after the main window was built, so the actions have to look at
    // the registry again.
    main->UpdateActions();
    QAction* recurring = main->action(QStringLiteral("DrCrCurrencyRecurring"));
    // Each round loads, changes the one flag, writes the block and loads again. The first load
    // makes sure the block written back is the current one; the second is what passes the flag on
    // to the action, without a call to UpdateActions.
    for (char flag : {'T', 'N'}) {
        SCOPED_TRACE(flag);
        LoadGnrlSettings();
        DefaultCredit[vx::gnrl::CurrencyRecurringAt] = flag;
        PutGnrl(DefaultCredit);
        LoadGnrlSettings();
        EXPECT_EQ(recurring->isEnabled(), flag == 'T');
    }
    // Leaves the shared registry as it was, and sets up the last check: the flag is T once more,
    // yet the action stays off, so it needs both the flag and a registered dialog.
    UnregisterDialog(QStringLiteral("TCurrencyRecurringForm"));
    LoadGnrlSettings();
    DefaultCredit[vx::gnrl::CurrencyRecurringAt] = 'T';
    PutGnrl(DefaultCredit);
    LoadGnrlSettings();
    EXPECT_FALSE(recurring->isEnabled());  // no dialog to open yet
}

TEST_F(OpfFormTest, FolderChooserTakesTheChosenFolderWithItsSeparator)
{
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("UAB"));
    // Typing the code has raised the flag already. It is lowered so that the check below shows the
    // chooser raising it by itself.
    form->ChangesPending = false;
    boxes.queueFolder(install.root() + QStringLiteral("/pasirinktas"));
    form->elName->RightButton()->trigger();
    EXPECT_EQ(boxes.folderTitles(), QStringList{QStringLiteral("UAB katalogas")});
    EXPECT_EQ(form->ePath->text(), install.root() + QStringLiteral("/pasirinktas/"));
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_TRUE(form->Button(bbiSAVE)->isEnabled());
    // A cancelled chooser changes nothing.
    form->ChangesPending = false;
    // No folder is queued this time, which the recorder treats as a cancelled chooser.
    form->elName->RightButton()->trigger();
    EXPECT_EQ(form->ePath->text(), install.root() + QStringLiteral("/pasirinktas/"));
    EXPECT_FALSE(form->ChangesPending);
    form->ChangesPending = false;
    form->close();
}

// A folder longer than the register's field was cut by the edit to 78 characters and saved
// as that other folder: it is kept whole in the edit and refused, and nothing is made.
TEST_F(OpfFormTest, RegressALongFolderIsRefusedWholeInsteadOfCut)
{
    // The last part alone has 80 characters, more than the register can hold, so the path is too
    // long wherever the test's own folder happens to lie.
    const QString deep = install.root() + QStringLiteral("/serveris/") + QString(80, QLatin1Char('k'));
    // The length is counted in the register's own encoding, plus one for the closing slash that
    // the form adds before it checks.
    const QString refusal = vx::FolderTooLong(deep + QLatin1Char('/'), String2Kbl(deep).size() + 1).message();
    auto* form = new TOpfForm(main.get());
    form->show();
    form->Button(bbiADD)->click();
    type(form->elName, QStringLiteral("GILI"));
    // Both ways into the field are tried, since the chooser and the keyboard set the text by
    // different routes and neither may shorten it.
    const struct {
        const char* how;
        std::function<void()> enter;
    } ways[] = {
        {"chosen", [&] {
             boxes.queueFolder(deep);
             form->elName->RightButton()->trigger();
         }},
        {"typed", [&] { type(form->ePath, deep); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Emptied before each way, so the text checked next cannot be a leftover from the round
        // before.
        type(form->ePath, QString());
        way.enter();
        EXPECT_TRUE(form->ePath->text().startsWith(deep)) << form->ePath->text().toStdString();
        boxes.clear();
        form->Button(bbiSAVE)->click();
        EXPECT_EQ(form->ldMode, ldADD);
        EXPECT_EQ(boxes.texts(), QStringList{refusal});
        EXPECT_EQ(form->Btr(dbOPF)->RecordCount(), 0);
        // Not even the parent folder exists, so the length is checked before anything is created
        // on disk.
        EXPECT_FALSE(QDir(install.root() + QStringLiteral("/serveris")).exists());
    }
    form->ChangesPending = false;
    form->Button(bbiCANCEL)->click();
    form->close();
}

TEST_F(StartUpRegister, DefaultCompanyOpensWithoutTheRegister)
{
    const QString folder = install.root() + QStringLiteral("/pagrindine/");
    makeCompanySettings(folder, QStringLiteral("UAB Pradžia"));
    // KITA is listed before PAGR but is not the default, so a start-up that simply took the first
    // entry would be caught by the checks on code and folder.
    addCompany(QStringLiteral("KITA"), install.root() + QStringLiteral("/kita/"));
    addCompany(QStringLiteral("PAGR"), folder, true);
    // Not expected to run: it keeps the test from hanging if the register is shown after all.
    whenRegisterShown([](TOpfForm& form) { form.close(); });
    ASSERT_TRUE(vx::runStartUp(*main, true));
    EXPECT_FALSE(shownModally);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(code(), QStringLiteral("PAGR"));
    EXPECT_EQ(CompanyFolder, folder);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("UAB Pradžia"));
}

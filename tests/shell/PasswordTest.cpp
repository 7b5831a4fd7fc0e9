// The access-password form and the gate's storing of upgraded entries, over a company
// whose settings file is made from the SYS template.
#include "shell/Password.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "shell/AccessGate.h"
#include "shell/MessageHook.h"
#include "support/ProgramStarted.h"
#include "support/ProgramFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The number of entries in the two password records, from which their sizes are computed. Together
// they make 14, matching the form's edits 0 to 13.
constexpr int kOps = 8;
constexpr int kAreas = 6;

class PasswordFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both records are globals that LoadGnrlSettings fills, so they are copied before it runs
        // and put back in TearDown.
        passwords_ = AccessPasswords;
        dbPasswords_ = DbAccessPasswords;
        vxtest::startProgramOn(install_.root());
        // The folder has to be set before LoadGnrlSettings, which loads the company's settings.
        CompanyFolder = install_.root() + QStringLiteral("/FIRMA/");
        LoadGnrlSettings();
        // Takes the place of the password dialog. It notes each caption and hands out the queued
        // answers in order; with the queue empty it returns nullopt, so an unexpected question
        // does not block the run.
        vx::setPasswordPrompt([this](const QString& caption, QWidget*) -> std::optional<QString> {
            asked << caption;
            if (answers.empty())
                return std::nullopt;
            const QString a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The prompt captures this, so it has to be removed before the fixture is destroyed.
        vx::setPasswordPrompt({});
        vx::freeSettingsFile();
        AccessPasswords = passwords_;
        DbAccessPasswords = dbPasswords_;
        // The access states are global as well. Resetting every entry keeps a right answered in
        // one test from counting as answered in the next.
        std::fill(std::begin(AccessState), std::end(AccessState), 2);
        std::fill(std::begin(DbAccessState), std::end(DbAccessState), 2);
    }

    // Reads the record through GetGnrl on each call and not from AccessPasswords, so a test can
    // tell what was stored from what is merely loaded.
    static QByteArray storedPasswords()
    {
        QByteArray r;
        GetGnrl("PASSWORDS", uint16_t(vx::PasswordTable::recordSize(kOps)), r);
        return r;
    }
    static QByteArray storedDbPasswords()
    {
        QByteArray r;
        GetGnrl("DB PASSWORDS", uint16_t(vx::PasswordTable::recordSize(kAreas)), r);
        return r;
    }
    // A password set in the file and in the loaded record, as the form would find it.
    static void presetPassword(access_type i, const QString& password)
    {
        // The table works directly on the bytes of AccessPasswords, so the change is already in
        // the loaded record when PutGnrl stores it.
        vx::PasswordTable(AccessPasswords, kOps).setPassword(i, password);
        PutGnrl(AccessPasswords);
    }
    // Imitates typing. setText clears the edit's modified flag and does not emit textEdited, so
    // the flag is set afterwards and the form's handler is called by hand.
    static void type(TPasswordForm& form, int edit, const QString& text)
    {
        QLineEdit* e = form.Edit(edit);
        e->setText(text);
        e->setModified(true);
        form.AnyEditChanged(e);
    }
    // Without a running event loop, objects given to deleteLater() stay alive. Sending these
    // events by hand lets a QPointer show whether the form has closed itself.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    vxtest::TempInstall install_;
    vxtest::MessageBoxRecorder boxes_;
    std::deque<QString> answers;
    QStringList asked;

private:
    vxtest::ProgramFolders folders_;
    QByteArray passwords_, dbPasswords_;
};

const QString kSure = QStringLiteral("Ar jūs įsitikinęs ?");

}  // namespace

TEST_F(PasswordFormTest, EditsShowOnlyWhetherAPasswordIsSet)
{
    presetPassword(pwADD, QStringLiteral("SENAS"));
    auto* form = new TPasswordForm(nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Slaptažodžiai"));
    EXPECT_EQ(form->ldMode, ldEDIT);
    EXPECT_EQ(form->Edit(0)->objectName(), QStringLiteral("eRead"));
    EXPECT_EQ(form->Edit(13)->objectName(), QStringLiteral("ePers"));
    EXPECT_TRUE(form->Edit(pwREAD)->text().isEmpty());
    // An entry with a password is shown as some non-empty text that is not the password, so the
    // user sees that one exists but not what it is.
    EXPECT_FALSE(form->Edit(pwADD)->text().isEmpty());
    EXPECT_NE(form->Edit(pwADD)->text().toUpper(), QStringLiteral("SENAS"));
    EXPECT_EQ(form->Edit(pwADD)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->Button(bbiSAVE)->isEnabled());
    EXPECT_TRUE(form->Button(bbiCANCEL)->isEnabled());

    form->show();
    form->Edit(pwREPORT)->setFocus();
    // Nine characters are typed and eight are kept.
    QTest::keyClicks(form->Edit(pwREPORT), QStringLiteral("123456789"));
    EXPECT_EQ(form->Edit(pwREPORT)->text(), QStringLiteral("12345678"));
    EXPECT_TRUE(form->ChangesPending);
    delete form;
}

TEST_F(PasswordFormTest, TypedPasswordIsStoredHashedAndMatchesInAnyCase)
{
    const QByteArray dbBefore = storedDbPasswords();
    QPointer<TPasswordForm> form = new TPasswordForm(nullptr);
    type(*form, pwREPORT, QStringLiteral("ąžuolas"));
    // The answer is queued before EditSave, because the confirmation is asked and answered inside
    // that call.
    boxes_.queueAnswer(vx::mrYes);
    form->EditSave();
    EXPECT_EQ(boxes_.texts(), QStringList{kSure});
    flushDeletes();
    EXPECT_TRUE(form.isNull());  // stored and closed

    QByteArray stored = storedPasswords();
    // The search is for the plain ASCII tail in capitals, as the bytes of Ą and Ž would depend on
    // the encoding.
    EXPECT_FALSE(stored.contains(QByteArray("UOLAS")));  // no clear text anywhere
    vx::PasswordTable table(stored, kOps);
    EXPECT_TRUE(table.hasPassword(pwREPORT));
    EXPECT_TRUE(table.checkPassword(pwREPORT, QStringLiteral("ĄŽUOLAS")));
    EXPECT_FALSE(table.hasPassword(pwADD));
    // A change to an operation password leaves the other record byte for byte as it was.
    EXPECT_EQ(storedDbPasswords(), dbBefore);
    EXPECT_TRUE(vx::PasswordTable(AccessPasswords, kOps).hasPassword(pwREPORT));  // loaded record too
}

TEST_F(PasswordFormTest, ClearedEditRemovesThePassword)
{
    presetPassword(pwADD, QStringLiteral("SENAS"));
    QPointer<TPasswordForm> form = new TPasswordForm(nullptr);
    type(*form, pwADD, QString());
    boxes_.queueAnswer(vx::mrYes);
    form->EditSave();
    flushDeletes();
    QByteArray stored = storedPasswords();
    EXPECT_FALSE(vx::PasswordTable(stored, kOps).hasPassword(pwADD));

    // With the company opened again, the right is never asked.
    LoadGnrlSettings();
    // Any form with rights can serve as the probe. The prompt has no answers queued, and the empty
    // list of captions proves that CheckLicence did not ask.
    TLookupForm probe(nullptr, QStringLiteral("Probe"), {});
    EXPECT_TRUE(probe.CheckLicence(pwADD));
    EXPECT_TRUE(asked.isEmpty());
}

// Edits marked as changed are still compared with the stored entries. The typed password matches
// in any case and the emptied one had nothing to remove, so there is nothing to confirm and the
// form closes at once.
TEST_F(PasswordFormTest, NoDifferenceWritesNothingAndAsksNothing)
{
    presetPassword(pwADD, QStringLiteral("SENAS"));
    const QByteArray before = storedPasswords();
    QPointer<TPasswordForm> form = new TPasswordForm(nullptr);
    type(*form, pwADD, QStringLiteral("senas"));  // the same password, other case
    type(*form, pwEDIT, QString());               // cleared, but it had none
    form->EditSave();
    EXPECT_TRUE(boxes_.shown().isEmpty());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(storedPasswords(), before);
}

TEST_F(PasswordFormTest, AnsweringNoKeepsTheFormAndTheStoredRecords)
{
    const QByteArray before = storedPasswords();
    QPointer<TPasswordForm> form = new TPasswordForm(nullptr);
    // Copied after the form is made, so the comparison covers just what EditSave does. A
    // QByteArray copy keeps its bytes when the global is changed later.
    const QByteArray loaded = AccessPasswords;
    type(*form, pwPOSTING, QStringLiteral("naujas"));
    boxes_.queueAnswer(vx::mrNo);
    form->EditSave();
    flushDeletes();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->ChangesPending);
    EXPECT_EQ(form->Edit(pwPOSTING)->text(), QStringLiteral("naujas"));
    // The form is not shown here, so isVisible() would be false regardless; isVisibleTo asks
    // whether the panel would appear with its form.
    EXPECT_TRUE(form->NavPanel->isVisibleTo(form));
    EXPECT_EQ(storedPasswords(), before);
    EXPECT_EQ(AccessPasswords, loaded);
    delete form;
}

// The control right is checked inside the constructor, which throws on refusal, so no half-made
// form is left to delete. The prompt is captioned with the form's own title.
TEST_F(PasswordFormTest, RefusedControlRightMakesNoForm)
{
    presetPassword(pwCONTROL, QStringLiteral("VALDAU"));
    answers = {QString()};
    try {
        TPasswordForm form(nullptr);
        ADD_FAILURE() << "the form was made";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1025);
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("Slaptažodžiai")});
}

TEST_F(PasswordFormTest, RightAnswerToAnOldEntryStoresItsHash)
{
    // An entry of an earlier version: length byte, then the scrambled form.
    const QByteArray scrambled = ScramblePassword(QByteArray("SENAS"));
    // Entries have a fixed size after a header, so the entry's offset is the header plus pwEDIT
    // whole entries.
    const int at = vx::PasswordTable::HeaderSize + pwEDIT * vx::PasswordTable::EntrySize;
    AccessPasswords[at] = char(scrambled.size());
    // Replaces as many bytes as it inserts, so the record keeps its length and the later entries
    // do not shift.
    AccessPasswords.replace(at + 1, scrambled.size(), scrambled);
    PutGnrl(AccessPasswords);

    answers = {QStringLiteral("senas")};
    TLookupForm probe(nullptr, QStringLiteral("Probe"), {});
    // Besides granting the right, CheckLicence rewrites the entry in its hashed form and stores
    // the record. The password still matches afterwards, so the user notices nothing.
    EXPECT_TRUE(probe.CheckLicence(pwEDIT));
    QByteArray stored = storedPasswords();
    EXPECT_EQ(stored[at], char(1));  // the hashed form's mark
    EXPECT_TRUE(vx::PasswordTable(stored, kOps).checkPassword(pwEDIT, QStringLiteral("SENAS")));
}

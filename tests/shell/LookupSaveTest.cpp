// The record-dialog base's save, delete, refresh and link layer over real catalogue
// files (notes as the main file, customers as a dependent file, invoices for links).
#include "shell/DialogTransaction.h"
#include "shell/Lookup.h"

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "data/lBtrErr.h"
#include "shell/AccessGate.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "support/BtrieveFault.h"
#include "support/CompanyFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"
#include "support/PackedField.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shared by both dialog classes here. The tests fetch bbiEDIT and bbiDELETE through Button() and
// read their enabled state, so those two must stay in the set.
const sb_set_type kButtons{bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiSAVE, bbiDELETE, bbiNEXT, bbiLAST, bbiCANCEL,
                           _bbiEXIT};

QString noteText(const message_record_type& r) { return r.Description[0].text(); }

// A notes dialog: the code and the first description line.
class TNoteForm : public TLookupForm {
public:
    // The order matters: both line edits exist before ControlsBuilt() runs, and the files are open
    // before Btr(dbMSG) is taken as the main file. The log is borrowed and may be null; when
    // given, it must outlive the dialog, because change messages are appended to it for as long as
    // the dialog receives them.
    explicit TNoteForm(QWidget* owner = nullptr, std::vector<QString>* log = nullptr)
        : TLookupForm(owner, QStringLiteral("TestNoteSave"), kButtons), log_(log)
    {
        setWindowTitle(QStringLiteral("Pastabos"));
        resize(400, 200);
        code = new QLineEdit(this);
        vx::setControlTag(code, 1);
        note = new QLineEdit(this);
        note->move(0, 30);
        ControlsBuilt();
        OpenBtrs({dbMSG, dbCUST});
        ldBtr = Btr(dbMSG);
    }

    // Typed view of the dialog's notes buffer. Text typed into the line edits reaches it through
    // GetData(), so between typing and saving the buffer and the edits can differ; several tests
    // compare the two.
    message_record_type* rec() const { return Cur<message_record_type>(dbMSG); }
    // Stands in for a user typing. QLineEdit::setText() clears the modified flag, so the flag has
    // to be set after it, and AnyEditChanged() is called by hand to report the change to the base.
    void type(const QString& text)
    {
        note->setText(text);
        note->setModified(true);
        AnyEditChanged(note);
    }

    // Copies the edits into the record. The failure hook runs before the first field is copied, so
    // a throw from it leaves Code, Warning and Description[0] untouched by this override. The
    // other description lines are not written here, which is what lets another station's change to
    // Description[1] survive a save.
    void GetData() override
    {
        TLookupForm::GetData();
        if (getDataFailure)
            getDataFailure();
        rec()->Code.setText(code->text());
        rec()->Warning = 'N';
        rec()->Description[0].setText(note->text());
    }
    void SetData() override
    {
        // Counts how often the record is put on screen. Tests take the value before an event and
        // compare it afterwards, to tell a dialog that was shown again from one that was left
        // alone.
        ++setDatas;
        code->setText(rec()->Code.text());
        note->setText(noteText(*rec()));
    }
    // Runs the test's action inside the save's transaction. An exception from it is not caught
    // here, so it travels into EditSave() and makes the save fail. An unset hook does nothing.
    void EditSaveInTransaction() override
    {
        if (inSave)
            inSave();
    }
    void DeleteInTransaction() override
    {
        if (inDelete)
            inDelete();
    }
    // Records the message before the base handles it, as "name:file:tag". With dbMSG as the file
    // and a sender tagged 7, the dialog named "a" logs "a:" plus the file number plus ":7".
    void WMDbChanged(const TWindowMessage& m) override
    {
        if (log_)
            log_->push_back(objectName() + QStringLiteral(":%1:%2").arg(m.WParam).arg(m.LParam));
        TLookupForm::WMDbChanged(m);
    }

    QLineEdit* code;
    QLineEdit* note;
    // Actions a test plugs in: getDataFailure throws while the record is being collected, inSave
    // and inDelete run within the open transaction. They usually capture test locals by reference,
    // so those locals must be alive whenever a save or delete is started.
    std::function<void()> getDataFailure;
    std::function<void()> inSave;
    std::function<void()> inDelete;
    int setDatas = 0;

private:
    // Not owned; null turns logging off.
    std::vector<QString>* log_;
};

// Gives each test its own installation and company folders. folders_ is constructed from install_,
// so install_ has to be declared first; the reverse order of destruction then also takes the
// folders down before the installation they refer to.
class LookupSaveTest : public ::testing::Test {
protected:
    // Notes with the given codes, the note text "<code> text".
    static void fill(TxBtrieve* file, std::initializer_list<const char*> codes)
    {
        for (const char* c : codes) {
            // Builds the record in the wrapper's own buffer and clears it first, so nothing of the
            // previous record is carried into the next. When the wrapper is a dialog's ldBtr, this
            // overwrites the record the dialog was on, so callers move with FirstItem() or
            // LastItem() afterwards.
            auto* rec = static_cast<message_record_type*>(file->Data());
            std::memset(rec, 0, sizeof *rec);
            rec->Code.setRaw(QByteArray(c));
            rec->Warning = 'N';
            rec->Description[0].setText(QString::fromLatin1(c) + QStringLiteral(" text"));
            file->InsertRecord();
        }
    }
    // The stored notes as "code=text", read through a wrapper of their own.
    static QStringList stored()
    {
        // A separate wrapper keeps its own cursor and buffer, so reading the file back does not
        // disturb the record the dialog under test is on.
        TVexaBtrieve file(dbMSG);
        file.Open();
        QStringList out;
        for (bool found = file.FirstRecord(); found; found = file.NextRecord()) {
            const auto* r = static_cast<const message_record_type*>(file.Data());
            out << r->Code.text() + QLatin1Char('=') + noteText(*r);
        }
        return out;
    }
    static int customers()
    {
        TVexaBtrieve file(dbCUST);
        file.Open();
        return file.RecordCount();
    }
    // Inserts through the dialog's own customer wrapper, so an insert made from a hook belongs to
    // the dialog's transaction and is undone with it. The code is copied without its terminator
    // into a zeroed buffer, so it must fit the leading code field.
    static void addCustomer(TLookupForm& d, const char* code)
    {
        TVexaBtrieve* c = d.Btr(dbCUST);
        std::memset(c->Data(), 0, c->RecSize());
        std::memcpy(c->Data(), code, std::strlen(code));
        c->InsertRecord();
    }

    vxtest::TempInstall install_;
    vxtest::CompanyFolders folders_{install_};
    vxtest::MessageBoxRecorder boxes_;
};

}  // namespace

TEST_F(LookupSaveTest, SaveWithoutChangesWritesNothingAndReturnsToBrowsing)
{
    std::vector<QString> log;
    TNoteForm d(nullptr, &log);
    fill(d.ldBtr, {"A1"});
    ASSERT_TRUE(d.FirstItem());
    d.EditStart();
    vxtest::BtrieveFault anyWrite("update:1:ioerr");  // a write would fail the test
    d.EditSave();
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    EXPECT_FALSE(d.ChangesPending);
    // Nothing was written, so the other dialogs are sent no change message either.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=A1 text")});
}

TEST_F(LookupSaveTest, AddAndEditAreWrittenAndTheCursorStateAdvances)
{
    TNoteForm d;
    // The cursor state is followed through the test: empty file, then ldpFIRST once the first
    // record has been added, then ldpMIDDLE after that same record is edited and saved.
    EXPECT_EQ(d.ldBtr->ldPosition, ldpEMPTY);
    d.AddStart();
    d.code->setText(QStringLiteral("N1"));
    d.type(QStringLiteral("pirmas"));
    d.EditSave();
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    EXPECT_EQ(d.ldBtr->ldPosition, ldpFIRST);
    EXPECT_NE(d.ldDataRef, 0);
    EXPECT_FALSE(d.AddBlinking());
    EXPECT_TRUE(d.Button(bbiEDIT)->isEnabled());
    EXPECT_EQ(stored(), QStringList{QStringLiteral("N1=pirmas")});

    d.EditStart();
    d.type(QStringLiteral("pakeistas"));
    d.EditSave();
    EXPECT_EQ(d.ldBtr->ldPosition, ldpMIDDLE);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("N1=pakeistas")});
    EXPECT_FALSE(d.inTransaction);
    // The transaction must have no owner left after a save; a remaining one would make the saves
    // of other dialogs be refused.
    EXPECT_EQ(vx::DialogTransaction::Owner(), nullptr);
}

TEST_F(LookupSaveTest, FailuresInsideTheTransactionRollEverythingBack)
{
    struct Case {
        const char* name;
        const char* fault;       // a record-manager fault, or none
        bool hookThrows;         // the descendant's hook fails after its own write
    };
    // Three points at which a save can break: the write of the main record, the descendant's own
    // work, and the commit, when both files have already been written. The checks below are the
    // same for each, since the outcome must not depend on how far the save got.
    const Case cases[] = {
        {"main update fails", "update:1:ioerr", false},
        {"hook fails after writing a customer", nullptr, true},
        {"commit fails", "commit:1:ioerr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with a successful save that stores "naujas", so every round needs fresh
        // files to start again from "A1 text" and no customers.
        vxtest::TempInstall install;
        vxtest::CompanyFolders folders(install);
        TNoteForm d;
        fill(d.ldBtr, {"A1"});
        ASSERT_TRUE(d.FirstItem());
        // The customer is inserted before the throw, so the hook case has a completed write in a
        // second file that must be rolled back as well.
        d.inSave = [&] {
            addCustomer(d, "C1");
            if (c.hookThrows)
                throw EVexadorException(1025);
        };
        d.EditStart();
        d.type(QStringLiteral("naujas"));
        // The fault lasts as long as its object. It is created after fill(), so the setup is not
        // hit, and reset right after the failed save, so that reading back and the second save run
        // without it.
        std::optional<vxtest::BtrieveFault> fault;
        if (c.fault)
            fault.emplace(c.fault);
        EXPECT_ANY_THROW(d.EditSave());
        fault.reset();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=A1 text")});
        EXPECT_EQ(customers(), 0);
        // The user loses nothing by a failed save: the dialog stays in edit mode with the change
        // pending and the typed text on screen, while the record buffer is back to what is stored.
        EXPECT_EQ(d.ldMode, ldEDIT);
        EXPECT_TRUE(d.ChangesPending);
        EXPECT_EQ(d.note->text(), QStringLiteral("naujas"));
        EXPECT_FALSE(d.inTransaction);
        EXPECT_TRUE(d.NavPanel->isVisibleTo(&d));
        EXPECT_TRUE(d.NavPanel->isEnabled());
        EXPECT_EQ(noteText(*d.rec()), QStringLiteral("A1 text"));  // the stored version again

        // Nothing of the failed try is left in the way: the next save goes through.
        d.inSave = nullptr;
        d.EditSave();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=naujas")});
    }
}

TEST_F(LookupSaveTest, FailedGetDataAbandonsTheSave)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        QString shown;
    };
    // The numbered error has a known text to compare with. The second case leaves the text empty,
    // which checks that a box appeared without fixing its wording.
    const Case cases[] = {
        {"numbered error", [] { throw EVexadorException(1023); }, vx::numberedErrorMessage(1023, {}, {}, {}, 0)},
        {"other failure", [] { throw EBtrieveException("vexaMSG.DB", 43); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteForm d;
        // Both rounds share the fixture's files, and a refused save leaves A1 as it was, so the
        // second round finds the record already there; inserting it again would add a second one.
        if (d.ldBtr->RecordCount() == 0)
            fill(d.ldBtr, {"A1"});
        ASSERT_TRUE(d.FirstItem());
        d.EditStart();
        d.type(QStringLiteral("naujas"));
        d.getDataFailure = c.failure;
        boxes_.clear();
        bool panelShownWithTheMessage = false;
        // Checked from inside the message box, because looking after EditSave() returns could not
        // tell whether the panel was already back while the box was up.
        boxes_.whileShown = [&] { panelShownWithTheMessage = d.NavPanel->isVisibleTo(&d) && d.NavPanel->isEnabled(); };
        d.EditSave();
        // The callback captures locals of this round by reference, so it is removed before they go
        // out of scope.
        boxes_.whileShown = nullptr;
        ASSERT_EQ(boxes_.shown().size(), 1);
        EXPECT_TRUE(panelShownWithTheMessage);  // the buttons never vanish behind a refusal
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(boxes_.texts().front(), c.shown);
        }
        EXPECT_EQ(d.ldMode, ldEDIT);
        EXPECT_TRUE(d.ChangesPending);
        EXPECT_TRUE(d.NavPanel->isVisibleTo(&d));
        EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=A1 text")});
    }
}

TEST_F(LookupSaveTest, ChangedKeyIsReplacedOnlyWhenTheDialogToleratesStatus10)
{
    TNoteForm d;
    fill(d.ldBtr, {"A1"});
    ASSERT_TRUE(d.FirstItem());
    d.EditStart();
    d.code->setText(QStringLiteral("B2"));
    d.type(QStringLiteral("kitas"));
    // The code is a key of the file, and changing A1 to B2 asks the record manager to modify it.
    // It answers with status 10, which by default reaches the caller as an exception and leaves
    // the stored record alone.
    try {
        d.EditSave();
        ADD_FAILURE() << "a key that may not change was written";
    } catch (const EBtrieveException& e) {
        EXPECT_EQ(e.ErrorCode(), 10);
    }
    EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=A1 text")});

    // With this status tolerated, the edit still pending from the failed attempt goes through. The
    // old record is replaced: the file ends with B2 alone, not with A1 beside it.
    static_cast<TVexaBtrieve*>(d.ldBtr)->IsamIgnore.Include(vxbtr::kModifiableKey);
    d.EditSave();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("B2=kitas")});
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    // Rereading shows that the dialog's position followed the record to its new key and does not
    // point at the A1 that is gone.
    d.RereadPosition();
    EXPECT_EQ(d.rec()->Code.text(), QStringLiteral("B2"));
}

// Another station (another client of the record manager) changes the record between the
// dialog's read and its save.
TEST_F(LookupSaveTest, ConflictWithAnotherStationOverwritesNothing)
{
    TNoteForm d;
    fill(d.ldBtr, {"A1"});
    ASSERT_TRUE(d.FirstItem());
    d.EditStart();

    // A client id of its own makes the record manager treat this wrapper as a different user. Its
    // update therefore conflicts with the dialog's earlier read instead of counting as the
    // dialog's own change.
    TBtrieve station(TBtrieve::CreateClientID{4242});
    station.SetName(vx::dataFilePath(dbMSG));
    station.Open();
    ASSERT_TRUE(station.FirstRecord());
    auto* theirs = static_cast<message_record_type*>(station.Data());
    // The station changes fields other than the one the dialog edits. That shows the conflict is
    // detected for the record as a whole, and lets the final check see both changes side by side.
    theirs->Warning = 'A';
    theirs->Description[1].setText(QStringLiteral("jų eilutė"));
    station.UpdateRecord();

    d.type(QStringLiteral("mano"));
    d.EditSave();
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_TRUE(boxes_.texts().front().contains(QStringLiteral("pakeitė kitas vartotojas")));
    EXPECT_EQ(d.ldMode, ldEDIT);
    // Unlike a failed write, a conflict drops the typed text: the stored version is loaded into
    // the edits, so nothing is pending although the dialog remains in edit mode.
    EXPECT_FALSE(d.ChangesPending);
    EXPECT_EQ(d.rec()->Warning, 'A');  // the stored version is shown
    EXPECT_EQ(d.note->text(), QStringLiteral("A1 text"));
    {
        ASSERT_TRUE(station.FirstRecord());
        const auto* now = static_cast<const message_record_type*>(station.Data());
        EXPECT_EQ(now->Warning, 'A');
        EXPECT_EQ(now->Description[1].text(), QStringLiteral("jų eilutė"));
        EXPECT_EQ(noteText(*now), QStringLiteral("A1 text"));
    }

    // Typed again over the stored version, the change joins the other station's.
    d.type(QStringLiteral("mano"));
    d.EditSave();
    EXPECT_EQ(d.ldMode, ldLOOKUP);
    ASSERT_TRUE(station.FirstRecord());
    // Warning is not compared here because GetData() sets it to 'N' on each save; the station's
    // Description[1] is the part that must survive.
    const auto* both = static_cast<const message_record_type*>(station.Data());
    EXPECT_EQ(noteText(*both), QStringLiteral("mano"));
    EXPECT_EQ(both->Description[1].text(), QStringLiteral("jų eilutė"));
}

TEST_F(LookupSaveTest, DbChangedReachesEveryFormInOrderAndOthersRefresh)
{
    // Declared before the dialogs so that it is destroyed after them. A QWidget deletes the
    // children it still has, and these children live on the stack, so they must be gone first. The
    // log precedes them for a similar reason: they write to it.
    QWidget owner;
    std::vector<QString> log;
    TNoteForm a(&owner, &log);
    TNoteForm b(&owner, &log);
    TNoteForm c(&owner, &log);
    a.setObjectName(QStringLiteral("a"));
    b.setObjectName(QStringLiteral("b"));
    c.setObjectName(QStringLiteral("c"));
    // The tag travels as the second number of the message, so the log entries below end in 7 for
    // all receivers.
    vx::setControlTag(&b, 7);
    fill(a.ldBtr, {"A1"});
    for (TNoteForm* d : {&a, &b, &c})
        ASSERT_TRUE(d->FirstItem());
    a.EditStart();  // a is editing: it is not re-read under its user
    a.type(QStringLiteral("senas"));
    // Taken after the edit began, so that any later increase would mean a was shown again under
    // its user.
    const int aShown = a.setDatas;

    b.EditStart();
    b.type(QStringLiteral("naujas"));
    b.EditSave();
    const QString kind = QString::number(dbMSG);
    // The sender is told too: b appears between a and c, each exactly once.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("a:") + kind + QStringLiteral(":7"),
                                         QStringLiteral("b:") + kind + QStringLiteral(":7"),
                                         QStringLiteral("c:") + kind + QStringLiteral(":7")}));
    EXPECT_EQ(c.note->text(), QStringLiteral("naujas"));
    EXPECT_EQ(a.note->text(), QStringLiteral("senas"));
    EXPECT_EQ(a.setDatas, aShown);

    // The same tag on two dialogs: each still tells its own message from another's.
    vx::setControlTag(&c, 7);
    b.EditStart();
    b.type(QStringLiteral("trečias"));
    b.EditSave();
    // c refreshes although its tag equals the sender's, so a dialog cannot take a message for its
    // own by comparing tags alone.
    EXPECT_EQ(c.note->text(), QStringLiteral("trečias"));

    // A record another dialog deleted is no longer shown.
    boxes_.queueAnswer(vx::mrYes);
    b.Delete();
    EXPECT_TRUE(c.note->text().isEmpty());
    EXPECT_EQ(c.ldDataRef, 0);
    // The delete emptied the file, so c needs a new record to stand on before its reaction to
    // another file's message can be counted.
    fill(c.ldBtr, {"A2"});
    ASSERT_TRUE(c.FirstItem());

    // A message about another file re-shows a browsing dialog and re-modes an editing one.
    const int cShown = c.setDatas;
    addCustomer(c, "C1");
    // Sent straight to c with sendEvent(), which is synchronous, so the count can be read on the
    // next line. c is browsing at this point and is shown again exactly once.
    TWindowMessage other(WM_DBCHANGED, dbCUST, 0);
    QCoreApplication::sendEvent(&c, &other);
    EXPECT_EQ(c.setDatas, cShown + 1);
}

TEST_F(LookupSaveTest, RecordBrowsersOfTheDialogRepaintWithTheDialogsTag)
{
    TNoteForm d;
    vx::setControlTag(&d, 5);
    fill(d.ldBtr, {"A1"});
    ASSERT_TRUE(d.FirstItem());
    auto* list = new TLookupListView(&d);
    struct Watch : QObject {
        // Keeps the file number and tag of every change message the list receives. The filter
        // returns false, so the list still handles each event as usual.
        std::vector<std::pair<std::intptr_t, std::intptr_t>> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Type(WM_DBCHANGED)) {
                const auto* m = static_cast<TWindowMessage*>(e);
                seen.emplace_back(m->WParam, m->LParam);
            }
            return false;
        }
    } watch;
    list->installEventFilter(&watch);
    // The message comes in with tag 9 and must go on to the list with 5, the dialog's own tag,
    // while the file number stays the same.
    TWindowMessage m(WM_DBCHANGED, dbMSG, 9);
    QCoreApplication::sendEvent(&d, &m);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0], (std::pair<std::intptr_t, std::intptr_t>(dbMSG, 5)));
}

TEST_F(LookupSaveTest, DeleteMovesToANeighbourAndTheOnlyRecordLeavesTheFileEmpty)
{
    TNoteForm d;
    fill(d.ldBtr, {"A1", "A2", "A3"});
    ASSERT_TRUE(d.FirstItem());
    // Starting on A2 gives a neighbour on both sides. The confirmed deletes then go A2 to the
    // following A3, A3 back to A1 as nothing follows it, and A1 to an empty file.
    ASSERT_TRUE(d.NextItem());

    boxes_.queueAnswer(vx::mrNo);
    d.Delete();
    EXPECT_EQ(stored().size(), 3);

    boxes_.queueAnswer(vx::mrYes);
    d.Delete();
    EXPECT_EQ(boxes_.texts().back(), QStringLiteral("Įrašas bus ištrintas. Ar Jūs įsitikinęs?"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=A1 text"), QStringLiteral("A3=A3 text")}));
    EXPECT_EQ(d.code->text(), QStringLiteral("A3"));

    boxes_.queueAnswer(vx::mrYes);
    d.Delete();  // the last record: back to the previous one
    EXPECT_EQ(d.code->text(), QStringLiteral("A1"));
    EXPECT_NE(d.ldDataRef, 0);

    boxes_.queueAnswer(vx::mrYes);
    d.Delete();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(d.ldBtr->ldPosition, ldpEMPTY);
    EXPECT_EQ(d.ldDataRef, 0);
    // With no record left the whole buffer must be zero, so that no field of the deleted record
    // can show up again or be saved into a new one.
    EXPECT_EQ(QByteArray(static_cast<const char*>(d.ldBtr->Data()), d.ldBtr->RecSize()),
              QByteArray(d.ldBtr->RecSize(), '\0'));
    EXPECT_TRUE(d.AddBlinking());
    EXPECT_FALSE(d.Button(bbiDELETE)->isEnabled());
}

TEST_F(LookupSaveTest, DeleteWhoseCommitFailsIsReportedAndTheRecordStays)
{
    TNoteForm d;
    fill(d.ldBtr, {"A1", "A2"});
    ASSERT_TRUE(d.FirstItem());
    // Adds a write in a second file, so the failed commit has more to undo than the deletion
    // itself.
    d.inDelete = [&] { addCustomer(d, "C1"); };
    boxes_.queueAnswer(vx::mrYes);
    {
        // The inner block ends the fault before the checks below reopen the files.
        vxtest::BtrieveFault fault("commit:1:ioerr");
        EXPECT_THROW(d.Delete(), EBtrieveException);
    }
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(customers(), 0);
    EXPECT_EQ(d.code->text(), QStringLiteral("A1"));
    EXPECT_EQ(d.rec()->Code.text(), QStringLiteral("A1"));
    EXPECT_FALSE(d.inTransaction);
    EXPECT_TRUE(d.NavPanel->isVisibleTo(&d));
}

TEST_F(LookupSaveTest, OtherDialogsMayNotWriteWhileOnesTransactionIsOpen)
{
    QWidget owner;
    TNoteForm a(&owner);
    TNoteForm b(&owner);
    // Filled through a, but both dialogs work on the same file: a edits A1 and b edits B1, so a
    // refusal cannot come from two edits of one record.
    fill(a.ldBtr, {"A1", "B1"});
    ASSERT_TRUE(a.FirstItem());
    b.LastItem();
    b.EditStart();
    b.type(QStringLiteral("b rašo"));

    QString refusal;
    // b tries to save while a's transaction is open. The error is caught inside the hook, so a's
    // own save carries on and commits, and b keeps its edit mode and pending text for a later try.
    a.inSave = [&] {
        try {
            b.EditSave();
        } catch (const vx::TransactionError& e) {
            refusal = e.message();
        }
    };
    a.EditStart();
    a.type(QStringLiteral("a rašo"));
    a.EditSave();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Kitame lange dabar vyksta duomenų pakeitimai.")));
    EXPECT_EQ(b.ldMode, ldEDIT);
    EXPECT_TRUE(b.ChangesPending);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a rašo"), QStringLiteral("B1=B1 text")}));

    // Admitted as a guest, b's write joins a's transaction and falls with it.
    a.inSave = [&] {
        // b is admitted for the lifetime of this object. The throw comes after b's save has
        // returned normally, so b's write was made within a's transaction and has to disappear
        // with it.
        vx::TransactionGuest guest(a, b);
        b.EditSave();
        throw EVexadorException(1025);
    };
    a.EditStart();
    a.type(QStringLiteral("a vėl"));
    EXPECT_THROW(a.EditSave(), EVexadorException);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a rašo"), QStringLiteral("B1=B1 text")}));

    // Once a's transaction is over, b (re-read: its write went with a's) saves as usual.
    b.LastItem();
    EXPECT_EQ(b.note->text(), QStringLiteral("B1 text"));
    b.EditStart();
    b.type(QStringLiteral("b rašo"));
    b.EditSave();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a rašo"), QStringLiteral("B1=b rašo")}));
}

TEST_F(LookupSaveTest, GuestSaveIsAnnouncedAfterTheHostCommitsAndARefusalIsRaised)
{
    QWidget owner;
    std::vector<QString> log;
    TNoteForm a(&owner, &log);
    TNoteForm b(&owner, &log);
    TNoteForm c(&owner, &log);
    c.setObjectName(QStringLiteral("c"));
    fill(a.ldBtr, {"A1", "B1"});
    ASSERT_TRUE(a.FirstItem());
    b.LastItem();
    // With this set, a refusal in b's GetData() is thrown to the caller instead of being shown in
    // a box, so the hosting dialog can abandon its own save.
    b.RaiseRefusals = true;

    // b's saves, joined to a's transaction, are told to the others once a has committed:
    // once for all of them, beside a's own notice.
    std::size_t heardDuring = 0;
    a.inSave = [&] {
        vx::TransactionGuest guest(a, b);
        for (const char* text : {"b pirmas", "b svečias"}) {
            b.EditStart();
            b.type(QString::fromUtf8(text));
            b.EditSave();
        }
        // Measured after both of b's saves but before a commits. Other dialogs would otherwise
        // reread records that may yet be rolled back.
        heardDuring = log.size();
    };
    a.EditStart();
    a.type(QStringLiteral("a šeimininkas"));
    log.clear();
    a.EditSave();
    EXPECT_EQ(heardDuring, 0u);
    // Two notices reach c for three saves: one from a and one for both of b's. The tag part is 0
    // because no dialog here was given one.
    EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("c:%1:0").arg(dbMSG)), 2);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a šeimininkas"), QStringLiteral("B1=b svečias")}));

    // A guest's refusal reaches the host, which writes nothing; no box is shown and the
    // notice of an aborted transaction is dropped.
    b.getDataFailure = [] { throw EVexadorException(1087, QStringLiteral("Pastaba")); };
    a.EditStart();
    a.type(QStringLiteral("a vėl"));
    boxes_.clear();
    log.clear();
    try {
        a.EditSave();
        ADD_FAILURE() << "saved";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.ErrorCode(), 1087);
    }
    EXPECT_TRUE(boxes_.texts().isEmpty());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a šeimininkas"), QStringLiteral("B1=b svečias")}));

    // The next transaction tells b's save again.
    b.getDataFailure = nullptr;
    // Shows that dropping the notices of the aborted transaction did not stop later ones: c again
    // hears one from a and one from b.
    a.inSave = [&] {
        vx::TransactionGuest guest(a, b);
        b.EditStart();
        b.type(QStringLiteral("b trečias"));
        b.EditSave();
    };
    a.EditStart();
    a.type(QStringLiteral("a trečias"));
    log.clear();
    a.EditSave();
    EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("c:%1:0").arg(dbMSG)), 2);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A1=a trečias"), QStringLiteral("B1=b trečias")}));
}

TEST_F(LookupSaveTest, ClosingDuringTheTransactionAbortsItAndTheSaveFails)
{
    TNoteForm d;
    fill(d.ldBtr, {"A1"});
    ASSERT_TRUE(d.FirstItem());
    // The dialog is asked to close from within its own save. The queued answers are used in order,
    // No and then Yes, and the close is allowed. The hook itself returns normally, yet EditSave()
    // must throw, because its transaction was aborted underneath it.
    d.inSave = [&] {
        boxes_.queueAnswer(vx::mrNo);
        boxes_.queueAnswer(vx::mrYes);
        EXPECT_TRUE(d.FormCloseQuery());
    };
    d.EditStart();
    d.type(QStringLiteral("x"));
    EXPECT_THROW(d.EditSave(), vx::TransactionError);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("A1=A1 text")});
    EXPECT_EQ(vx::DialogTransaction::Owner(), nullptr);
}

TEST_F(LookupSaveTest, ProgressBarTakesThePanelsPlaceWhileATaskRuns)
{
    TNoteForm d;
    // isVisible() is true only when the window itself is shown, so the panel checks here need a
    // shown dialog; elsewhere isVisibleTo() does without.
    d.show();
    ASSERT_TRUE(d.NavPanel->isVisible());
    d.ProgressStart(QStringLiteral("Skaičiuojama"), 10);
    EXPECT_FALSE(d.NavPanel->isVisible());
    EXPECT_TRUE(d.StatusBar1->isVisible());
    EXPECT_EQ(d.StatusBar1->findChild<QLabel*>()->text(), QStringLiteral("Skaičiuojama"));
    EXPECT_EQ(d.fPB->maximum(), 10);
    // The bar fills the status bar up to two pixels from its right edge.
    EXPECT_EQ(d.fPB->x() + d.fPB->width(), d.StatusBar1->width() - 2);
    // Steps add up: 3 and then 4 give a value of 7 out of 10.
    d.ProgressStep(3);
    d.ProgressStep(4);
    EXPECT_EQ(d.fPB->value(), 7);
    d.ProgressStop();
    EXPECT_FALSE(d.StatusBar1->isVisible());
    EXPECT_TRUE(d.NavPanel->isVisible());
    EXPECT_TRUE(d.NavPanel->isEnabled());

    d.ProgressStartAnimated(QStringLiteral("Palaukite"));
    EXPECT_EQ(d.fPB->maximum(), 999);
    d.ProgressStop();
    EXPECT_TRUE(d.NavPanel->isVisible());
}

// A run that starts its bar again for a later pass gets its panel and cursor back at the
// one stop, not the state the first start left.
TEST_F(LookupSaveTest, ProgressStartedTwiceRestoresThePanelAndCursorOnce)
{
    TNoteForm d;
    d.show();
    ASSERT_TRUE(d.NavPanel->isVisible());
    d.ProgressStart(QStringLiteral("minutėlę..."), 5);
    // The second start finds the panel already hidden. If it saved that state as the one to
    // restore, the single stop below would leave the panel hidden; it must just reset the bar,
    // here to 0 of 8.
    d.ProgressStart(QStringLiteral("minutėlę..."), 8);
    EXPECT_FALSE(d.NavPanel->isVisible());
    EXPECT_EQ(d.fPB->maximum(), 8);
    EXPECT_EQ(d.fPB->value(), 0);
    d.ProgressStop();
    EXPECT_TRUE(d.NavPanel->isVisible());
    EXPECT_TRUE(d.NavPanel->isEnabled());
    EXPECT_NE(d.cursor().shape(), Qt::BusyCursor);

    // A later run of the same dialog starts from the restored state again.
    d.ProgressStart(QStringLiteral("minutėlę..."), 3);
    d.ProgressStop();
    EXPECT_TRUE(d.NavPanel->isVisible());
}

// ---- SaveLink over invoices: item 3 is the journal link, unique on key 3 -------------

namespace {

class TInvoiceLinkForm : public TLookupForm {
public:
    TInvoiceLinkForm() : TLookupForm(nullptr, QStringLiteral("TestInvoiceLink"), kButtons)
    {
        OpenBtrs({dbINVC});
        ldBtr = Btr(dbINVC);
    }
    invoice_header_record_type* rec() const { return Cur<invoice_header_record_type>(dbINVC); }
};

// Adds an edit password to the fixture and counts how often it is asked for. The prompt types it
// in a different letter case, and the links are still stored.
class SaveLinkTest : public LookupSaveTest {
protected:
    void SetUp() override
    {
        vx::PasswordTable(AccessPasswords, 8).setPassword(pwEDIT, QStringLiteral("RED"));
        AccessState[pwEDIT] = 2;
        vx::setPasswordPrompt([this](const QString&, QWidget*) {
            ++prompts;
            return std::optional<QString>(QStringLiteral("red"));
        });
    }
    void TearDown() override
    {
        // The prompt captures this fixture, and the password table and AccessState are globals
        // that outlive it, so all three are put back here to keep later tests independent.
        vx::setPasswordPrompt({});
        vx::PasswordTable(AccessPasswords, 8).setPassword(pwEDIT, QString());
        AccessState[pwEDIT] = 2;
    }
    // Clears and fills the record through rec() and inserts it through ldBtr, which work on the
    // same buffer. The dialog's position is not meaningful afterwards, so tests call FirstItem()
    // before linking.
    static void addInvoice(TInvoiceLinkForm& d, const char* code, int32_t transNo)
    {
        std::memset(d.rec(), 0, sizeof *d.rec());
        d.rec()->InvCode.setRaw(QByteArray(code));
        d.rec()->TransNo = transNo;
        d.ldBtr->InsertRecord();
    }
    // code=TransNo of every stored invoice, in code order.
    static QStringList links()
    {
        TVexaBtrieve file(dbINVC);
        file.Open();
        QStringList out;
        for (bool found = file.FirstRecord(); found; found = file.NextRecord()) {
            const auto* r = static_cast<const invoice_header_record_type*>(file.Data());
            out << r->InvCode.text() + QLatin1Char('=') + QString::number(r->TransNo);
        }
        return out;
    }
    void linkFirst(TInvoiceLinkForm& d, int32_t transNo) { d.SaveLink(3, transNo, 0, 0, 0, code_type{}); }

    int prompts = 0;
};

}  // namespace

TEST_F(SaveLinkTest, SameNumberWritesNothingAndAsksNothing)
{
    TInvoiceLinkForm d;
    addInvoice(d, "A-1", 15);
    ASSERT_TRUE(d.FirstItem());
    // Storing 15 over 15 must be recognised before the write and before the password question; an
    // update would run into this fault.
    vxtest::BtrieveFault anyWrite("update:1:ioerr");
    linkFirst(d, 15);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(links(), QStringList{QStringLiteral("A-1=15")});
}

TEST_F(SaveLinkTest, NewNumberIsStoredAndZeroRemovesTheLink)
{
    TInvoiceLinkForm d;
    addInvoice(d, "A-1", 0);
    addInvoice(d, "A-2", 0);
    ASSERT_TRUE(d.FirstItem());
    linkFirst(d, 21);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(links(), (QStringList{QStringLiteral("A-1=21"), QStringLiteral("A-2=0")}));
    // The number is copied out of the packed record first, because EXPECT_EQ takes its arguments
    // by reference.
    EXPECT_EQ(vxtest::fieldCopy(d.rec()->TransNo), 21);
    linkFirst(d, 0);
    EXPECT_EQ(links(), (QStringList{QStringLiteral("A-1=0"), QStringLiteral("A-2=0")}));
    ASSERT_TRUE(d.NextItem());
    linkFirst(d, 0);  // a second zero on the unique key is no duplicate
    // Still the one prompt from storing 21: neither removing the link nor the repeated zero asked
    // again.
    EXPECT_EQ(prompts, 1);
}

TEST_F(SaveLinkTest, NumberHeldByAnotherInvoiceMovesOnlyWhenConfirmed)
{
    TInvoiceLinkForm d;
    addInvoice(d, "A-1", 0);
    addInvoice(d, "A-2", 30);
    ASSERT_TRUE(d.FirstItem());

    boxes_.queueAnswer(vx::mrNo);
    linkFirst(d, 30);
    EXPECT_EQ(boxes_.texts(), QStringList{QStringLiteral("Ankstesnis ryšys bus ištrintas. Ar jūs įsitikinęs")});
    EXPECT_EQ(links(), (QStringList{QStringLiteral("A-1=0"), QStringLiteral("A-2=30")}));
    EXPECT_EQ(vxtest::fieldCopy(d.rec()->TransNo), 0);  // the dialog does not show a link that was not stored

    // Key 3 is unique, so A-1 and A-2 cannot both hold 30. On Yes, A-2 drops to 0 and A-1 takes
    // the number; the dialog must then be back on A-1, although the previous holder had to be
    // changed too.
    boxes_.queueAnswer(vx::mrYes);
    linkFirst(d, 30);
    EXPECT_EQ(links(), (QStringList{QStringLiteral("A-1=30"), QStringLiteral("A-2=0")}));
    EXPECT_EQ(d.rec()->InvCode.text(), QStringLiteral("A-1"));
    EXPECT_EQ(vxtest::fieldCopy(d.rec()->TransNo), 30);
}

TEST_F(SaveLinkTest, InvoiceDeletedByAnotherUserIsNotWrittenAgain)
{
    TInvoiceLinkForm d;
    addInvoice(d, "A-1", 0);
    addInvoice(d, "A-2", 0);
    ASSERT_TRUE(d.FirstItem());
    {
        // Removes A-1 behind the dialog's back through a second wrapper, while the dialog still
        // has the record in its buffer.
        TVexaBtrieve other(dbINVC);
        other.Open();
        ASSERT_TRUE(other.FirstRecord());
        other.DeleteRecord();
    }
    linkFirst(d, 40);
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_TRUE(boxes_.texts().front().contains(QStringLiteral("ištrynė kitas vartotojas")));
    EXPECT_EQ(links(), QStringList{QStringLiteral("A-2=0")});
    // The refused number is taken out of the buffer again, so the dialog does not show 40 for an
    // invoice that was not written.
    EXPECT_EQ(vxtest::fieldCopy(d.rec()->TransNo), 0);
    EXPECT_FALSE(d.inTransaction);
}

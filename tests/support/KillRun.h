#pragma once
// A run of documents killed outright (SIGKILL): the test program starts itself again as a
// second program that runs one disabled test of its own (the child) on the test's company,
// and kills it at a chosen moment of the run. The child reports each step on a line of its
// own ("begin" before its first write, "end" after its last, and whatever the run adds), so
// that the parent knows how far it got. The parent then reads the company as the child left
// it. The child's company is the parent's installation, on a store file or on the tests'
// server; killTrials is the whole test: the books as set up, the whole run, then kills at
// seeded moments.
#include "data/Vexa_Dat.h"
#include "shell/Lookup.h"
#include "shell/MessageHook.h"
#include "shell/Messages.h"
#include "support/FixedClock.h"
#include "support/MessageBoxRecorder.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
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
    // In a child the parent kills held (KillPoint::Held): says "held" and waits for its kill.
    static void holdWhenAsked();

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
    bool Held = false;             // the child holds before its first write (KillChild::held)
};

// Runs the disabled test aChildTest ("Suite.Name" without the DISABLED_ prefix of the
// suite) of this program on the installation at aRoot, kills it at aPoint and waits until
// it is gone, and on a server until the server has ended its session.
KillTrial runAndKill(const std::string& aChildTest, const QString& aRoot, const KillPoint& aPoint);

class PeerProgram;

// The disabled test aChildTest run as runAndKill runs it, on the installation at aRoot, left
// running for the caller to talk to (a child held at a pause hook waits for a line); killed when
// the object goes.
std::unique_ptr<PeerProgram> startChild(const std::string& aChildTest, const QString& aRoot);

// The steps of the store's replacement at which the engine's kill hook ends the program
// (vxbtrieve_replace_store), in order, and whether the new books are committed at each.
struct ReplaceStep {
    const char* Name;
    bool Committed;
};
inline constexpr ReplaceStep kReplaceSteps[] = {{"replace-claimed", false}, {"replace-dropped", false},
                                                {"replace-copied", false},  {"replace-commit", false},
                                                {"replace-committed", true}};

// Runs the disabled test aChildTest ("Suite.Name" without the DISABLED_ prefix) on the
// installation at aRoot with the engine killing it at aStep; it must say "begin" and die before
// "end". Returns once it is gone.
void killAtReplaceStep(const std::string& aChildTest, const QString& aRoot, const ReplaceStep& aStep);

// A run of documents, each saved and registered by the child, to be killed.
struct KillPlan {
    std::string Child;       // the child test, as runAndKill takes it
    uint32_t Seed = 0;
    int Documents = 0;       // the child says "registered N" after the N-th (from 0) form's save
    bool AtDocument = false; // one kill more, as a document's save began ("doc N")
    int Waits = 0;           // with it, three kills more while a registering form waits: the
                             // child says "form N" as its N-th (from 0) form opens
};

// Where the plan's trials kill the child of a whole run that took aRunTime: three times just
// after a registration, four times at any moment of the run, and with AtDocument once as a
// document's save began, and with Waits three times while a form waits. The same seed gives
// the same points for the same run time.
std::vector<KillPoint> seededKillPoints(const KillPlan& aPlan, std::chrono::microseconds aRunTime);

// The kill test over Books, a company with the plan's documents made anew for each trial,
// whose expectWhole() checks what a kill must never leave: the books as set up (what a kill
// before the first write leaves), the whole run (then aWholeRun checks what it made), then a
// kill at each seeded point.
template <class Books>
void killTrials(const KillPlan& aPlan, const std::function<void(Books&)>& aWholeRun)
{
    {
        Books untouched;
        untouched.expectWhole();
    }
    std::chrono::microseconds runTime{0};
    {
        Books books;
        const KillTrial whole = runAndKill(aPlan.Child, books.install.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        books.expectWhole();
        aWholeRun(books);
    }
    for (const KillPoint& point : seededKillPoints(aPlan, runTime)) {
        SCOPED_TRACE(point.After + " and " + std::to_string(point.Delay.count()) + " us");
        Books books;
        runAndKill(aPlan.Child, books.install.root(), point);
        books.expectWhole();
    }
}

// Before a child's run on the company this program set up: its settings file and the engine let
// go, the engine's stores too (it keeps a store a moment after its last file closed).
void letGoOfCompany();

// After a kill: the company at CompanyFolder opened as the program opens it, which finishes
// what a killed run left to be finished.
void openCompanyAfterKill();

// The kill test of a run that is one step to its user (a backup, a restore): Books(aSetup) made
// anew for each trial (its root() the installation), the whole run, which must end, checked by
// aWhole, then aKills kills at moments of it drawn by aSeed, each checked by Books::expectWhole().
template <class Books, class Setup>
void killAtSeededMoments(const std::string& aChild, const Setup& aSetup, uint32_t aSeed, int aKills,
                         const std::function<void(Books&)>& aWhole)
{
    std::chrono::microseconds runTime{0};
    {
        Books books(aSetup);
        const KillTrial whole = runAndKill(aChild, books.root(), {.Never = true});
        ASSERT_TRUE(whole.Ended);
        runTime = whole.RunTime;
        aWhole(books);
    }
    std::mt19937 random(aSeed);
    for (int i = 0; i < aKills; ++i) {
        const auto delay = std::chrono::microseconds(random() % uint64_t(runTime.count() + 1));
        SCOPED_TRACE(delay.count());
        Books books(aSetup);
        runAndKill(aChild, books.root(), {.After = "begin", .Delay = delay});
        books.expectWhole();
    }
}

// A trial's Books (made with Books(bool aOnServer)) on the tests' server.
template <class Books>
class OnServer : public Books {
public:
    OnServer() : Books(true) {}
};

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

// The user of the debt cards a child's documents wait on, for the child's whole life: each
// card says "form N" (N from 0) as it opens and, after a moment in which its document stands
// saved while the card waits, is left (its changes given up) when aLeftUnsaved(N), else saved
// by its line page's Save.
template <class Form>
void answerCards(QWidget& aMain, std::function<QWidget*()> aDocument, MessageBoxRecorder& aBoxes,
                 std::function<bool(int)> aLeftUnsaved)
{
    auto forms = std::make_shared<int>(0);
    answerForms<Form>(aMain, std::move(aDocument),
                      [forms, &aBoxes, leftUnsaved = std::move(aLeftUnsaved)](Form& aCard) {
                          const int form = (*forms)++;
                          KillChild::say("form " + std::to_string(form));
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          if (leftUnsaved(form)) {
                              aBoxes.queueAnswer(vx::mrYes);  // "Pakeitimai bus neišsaugoti": left so
                              aCard.close();
                          } else {
                              aCard.EditSave();
                          }
                      });
}

// The files of a company's store that a run does not write, as they stood when made: after
// a kill each is as it was, and a file the run's dialogs made is empty.
class UntouchedFiles {
public:
    // aWritten: the file names the run writes, in lower case ("vexainvc.db").
    UntouchedFiles(const QString& aFolder, std::set<std::string> aWritten);
    void expectAsBefore() const;

private:
    std::map<std::string, std::string> now() const;

    std::string folder_;
    std::set<std::string> written_;
    std::map<std::string, std::string> before_;
};

// The positions of aDb's records in the file's order, read under a wrapper of their own.
std::vector<int32_t> recordPositions(db_type aDb);

// The child's run over every record of aDb as its user would save each: shown in a new Form
// (aCurrent follows it), edited, changed by aEdit (its index given; a status set, answers
// queued), "doc N" said, saved, and once saved "registered N" said and a moment waited.
template <class Form>
void saveEachRecord(KillChild& aChild, db_type aDb, QPointer<Form>& aCurrent, MessageBoxRecorder& aBoxes,
                    const std::function<void(Form&, int)>& aEdit)
{
    KillChild::say("begin");
    int index = 0;
    for (const int32_t at : recordPositions(aDb)) {
        auto* f = new Form(&aChild.main);
        aCurrent = f;
        QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
        ASSERT_TRUE(f->ShowRecordAt(at));
        f->EditStart();
        aEdit(*f, index);
        f->ChangesPending = true;
        KillChild::say("doc " + std::to_string(index));
        f->EditSave();
        ASSERT_EQ(f->ldMode, ldLOOKUP) << aBoxes.texts().join(u'|').toStdString();
        KillChild::say("registered " + std::to_string(index));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        delete f;
        ++index;
    }
    KillChild::say("end");
}

// A child's run of Document forms whose registration opens forms of its own (a debt card, a
// journal entry) that wait on the document: the child, its message boxes, and the document form
// in use, which the opened forms are answered against.
template <class Document>
class DocumentKillChild {
public:
    KillChild child;
    MessageBoxRecorder boxes;
    QPointer<Document> current;

    // The debt cards the documents wait on, answered as answerCards does.
    template <class Card>
    void answerCards(std::function<bool(int)> aLeftUnsaved)
    {
        vxtest::answerCards<Card>(child.main, document(), boxes, std::move(aLeftUnsaved));
    }
    // Every record of aDb saved as saveEachRecord does.
    void saveEachRecord(db_type aDb, const std::function<void(Document&, int)>& aEdit)
    {
        vxtest::saveEachRecord<Document>(child, aDb, current, boxes, aEdit);
    }
    // Every record of aDb shown in a new Document, "doc N" said and registered by aRegister (N from
    // 0); each Form the registration opens is answered by aAnswer, then "registered N" said and a
    // moment waited.
    template <class Form>
    void registerEachRecord(db_type aDb, std::function<void(Form&)> aAnswer,
                            const std::function<void(Document&)>& aRegister)
    {
        answerForms<Form>(child.main, document(), [this, answer = std::move(aAnswer)](Form& aForm) {
            answer(aForm);
            KillChild::say("registered " + std::to_string(index_));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        const std::vector<int32_t> positions = recordPositions(aDb);
        KillChild::say("begin");
        for (const int32_t at : positions) {
            auto* f = new Document(&child.main);
            current = f;
            QCoreApplication::sendPostedEvents(f, WM_AFTERCREATE);
            ASSERT_TRUE(f->ShowRecordAt(at));
            KillChild::say("doc " + std::to_string(index_));
            aRegister(*f);
            if (::testing::Test::HasFatalFailure())
                return;
            delete f;
            ++index_;
        }
        KillChild::say("end");
    }

private:
    std::function<QWidget*()> document()
    {
        return [this] { return current.data(); };
    }

    int index_ = 0;
};

}  // namespace vxtest

// The bank and cash document purge as its user works it: all six kinds ticked run as one pass
// ending in the all-kinds text also when nothing went; the all-kinds box following the six;
// a ticked kind with no document at all stopping the run with 1052 before anything goes;
// the date's own documents deleted and the next day's kept, other kinds untouched, 1097 for a
// ticked kind with nothing up to the date; every failing write over several kinds undoing the
// whole run; and another dialog's write refused while the run holds its transaction.
#include "maintenance/MP_Purge.h"
#include "shell/ExceptionReport.h"

#include "data/DUtils.h"
#include "data/FolderList.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/MP_Dat.h"
#include "data/MyErrors.h"
#include "shell/DialogRegistry.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "maintenance/ToolRuns.h"
#include "maintenance/ArchivedRecords.h"
#include "shell/MessageHook.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace money_purge_test {

using Doc = std::pair<char, std::string>;  // kind and number

class MoneyPurge : public vxtest::RunCompanyTest {
protected:
    void SetUp() override { main_.setWindowTitle(QStringLiteral("UAB Bandymas")); }
    void TearDown() override { delete form.data(); }

    void document(char aKind, const char* aCode, std::int32_t aDate)
    {
        mp_trans_header_record_type d{};
        d.OrderType = aKind;
        d.Code.setRaw(aCode);
        d.Date = aDate;
        insert(dbMPTH, d);
    }
    // Two documents of each kind, on 31 March and on 1 April.
    void eachKind()
    {
        for (const char k : {'C', 'R', 'P', 'U', 'B', 'D'}) {
            document(k, (std::string(1, k) + "1").c_str(), 20240331);
            document(k, (std::string(1, k) + "2").c_str(), 20240401);
        }
    }
    std::set<Doc> documents()
    {
        std::set<Doc> out;
        for (const QByteArray& r : records(dbMPTH)) {
            const auto* d = reinterpret_cast<const mp_trans_header_record_type*>(r.constData());
            out.emplace(d->OrderType, d->Code.raw().toStdString());
        }
        return out;
    }
    // Made in one transaction: on a server folder each insert alone would be a commit.
    template <class Docs>
    void walkBooks(const Docs& aDocs)
    {
        clearFile(dbMPTH);
        file(dbMPTH).BeginTransaction();
        for (const auto& d : aDocs)
            document(d.kind, d.number.c_str(), d.date);
        file(dbMPTH).EndTransaction();
    }
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }
    static QString gate(std::int32_t aDate, int aCount)
    {
        return QStringLiteral("Įmonė „%1“: Banko ir kasos dokumentų ištrynimas iki %2. Bus ištrinta dokumentų: %3.\n\n")
                   .arg(CurrentCompanyCode.text().trimmed(), IntDate2Str4(aDate))
                   .arg(aCount) +
               vxtest::destructiveGateQuestion();
    }
    TMPPurgeForm& open()
    {
        form = new TMPPurgeForm(&main_);
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static QCheckBox* box(TMPPurgeForm& f, char aKind)
    {
        const std::string kinds = "CRPUBD";
        return f.cbKinds[kinds.find(aKind)];
    }
    // Only the kinds given ticked.
    static void tick(TMPPurgeForm& f, const std::string& aKinds)
    {
        for (const char k : std::string("CRPUBD"))
            if (box(f, k)->isChecked() != (aKinds.find(k) != std::string::npos))
                click(box(f, k));
    }
    static void run(TMPPurgeForm& f, std::int32_t aDate)
    {
        f.dtToDate->setDate(IntDate2DateTime(aDate));
        if (!f.BackupConfirmed())
            click(f.rbArchiveYes);
        ASSERT_TRUE(f.ExecuteButton()->isEnabled());
        QTest::mouseClick(f.ExecuteButton(), Qt::LeftButton);
    }

    QWidget main_;
    QPointer<TMPPurgeForm> form;
};

TEST_F(MoneyPurge, IsRegisteredAndOpensWithEveryKindTickedAndNe)
{
    EXPECT_NE(RegisteredDialog(QStringLiteral("TMPPurgeForm")), nullptr);
    eachKind();
    TMPPurgeForm& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Banko ir kasos dokumentų ištrynimas"));
    EXPECT_TRUE(f.cbCash->isChecked());
    for (QCheckBox* c : f.cbKinds)
        EXPECT_TRUE(c->isChecked()) << qPrintable(c->text());
    EXPECT_EQ(f.CheckArchive->objectName(), QStringLiteral("gbCheckArchive"));
    EXPECT_TRUE(f.rbArchiveNo->isChecked());
    // The answers say what they are beside their pictures.
    EXPECT_EQ(f.rbArchiveNo->text(), QStringLiteral("Ne"));
    EXPECT_EQ(f.rbArchiveYes->text(), QStringLiteral("Taip"));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_TRUE(f.Button(_bbiEXIT));
    clearFile(dbMPTH);
    try {
        TMPPurgeForm none(&main_);
        ADD_FAILURE() << "made over an empty file";
    } catch (const EVexadorNotice& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno Banko/kasos įrašo."));
        // Nothing to purge is told, not reported as an error.
        boxes.clear();
        ShowException(e);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].kind, QStringLiteral("info"));
    }
}

TEST_F(MoneyPurge, TheAllKindsBoxFollowsTheSix)
{
    eachKind();
    TMPPurgeForm& f = open();
    click(box(f, 'P'));
    EXPECT_FALSE(f.cbCash->isChecked());
    click(box(f, 'D'));
    click(box(f, 'P'));
    EXPECT_FALSE(f.cbCash->isChecked()) << "D is still off";
    click(box(f, 'D'));
    EXPECT_TRUE(f.cbCash->isChecked());
    tick(f, "C");
    click(f.cbCash);
    for (QCheckBox* c : f.cbKinds)
        EXPECT_TRUE(c->isChecked()) << qPrintable(c->text());
}

TEST_F(MoneyPurge, AllKindsRunAsOnePassEndingInItsTextAlsoWhenNothingWent)
{
    eachKind();
    TMPPurgeForm& f = open();
    run(f, 20240101);
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(f.StatusText(), QStringLiteral("Bankas/kasa ištrinti sėkmingai. Ištrinta dokumentų: 0."));
    // The gate names the company, what goes and how many.
    EXPECT_TRUE(boxes.texts().contains(gate(20240101, 0))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(documents().size(), 12u);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Banko/kasos dokumentų ištrynimas (UAB Bandymas)"));

    boxes.clear();
    run(f, 20240331);
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_TRUE(boxes.texts().contains(gate(20240331, 6))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(f.StatusText(), QStringLiteral("Bankas/kasa ištrinti sėkmingai. Ištrinta dokumentų: 6."));
    std::set<Doc> left;
    for (const char k : std::string("CRPUBD"))
        left.emplace(k, std::string(1, k) + "2");
    EXPECT_EQ(documents(), left) << "the date's own went, the next day's stayed";
}

// Also when the missing kind comes after one that has documents to delete: every kind is
// looked for before the run's transaction begins.
TEST_F(MoneyPurge, AKindWithNoDocumentStopsTheRunWith1052BeforeAnythingGoes)
{
    document('B', "B1", 20240110);
    document('R', "R1", 20240110);
    const std::set<Doc> before = documents();
    const struct {
        const char* kinds;
        const char* shown;
    } cases[] = {{"CB", "Kasos išlaidų orderio  nėra duomenų bazėje."}, {"BD", "Debeto pavedimo  nėra duomenų bazėje."}};
    TMPPurgeForm& f = open();
    for (const auto& c : cases) {
        boxes.clear();
        tick(f, c.kinds);
        run(f, 20241231);
        EXPECT_EQ(shown(), QStringList{QString::fromUtf8(c.shown)}) << c.kinds;
        EXPECT_EQ(documents(), before) << c.kinds;
        EXPECT_TRUE(f.StatusText().isEmpty()) << c.kinds;
        EXPECT_TRUE(f.GroupBox1->isEnabled()) << c.kinds;
    }
}

// The ticked kinds up to the date; the last kind's text stays, a kind without a document up
// to the date is told by 1097 and leaves no text of its own.
TEST_F(MoneyPurge, TheTickedKindsUpToTheDate)
{
    eachKind();
    document('U', "U3", 20240501);
    TMPPurgeForm& f = open();
    tick(f, "RB");
    run(f, 20240331);
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(f.StatusText(), QStringLiteral("Mokėjimo nurodymai ištrinti sėkmingai. Ištrinta dokumentų: 2."));
    std::set<Doc> expected = documents();
    EXPECT_FALSE(expected.contains({'R', "R1"}));
    EXPECT_FALSE(expected.contains({'B', "B1"}));
    EXPECT_EQ(expected.size(), 11u);

    tick(f, "CU");
    run(f, 20240331);
    expected.erase({'C', "C1"});
    expected.erase({'U', "U1"});
    EXPECT_EQ(documents(), expected);
    EXPECT_EQ(f.StatusText(), QStringLiteral("Gauti pinigų priėmimo kvitai ištrinti sėkmingai. Ištrinta dokumentų: 2."));

    boxes.clear();
    tick(f, "UR");
    run(f, 20240331);
    EXPECT_EQ(shown(), (QStringList{EVexadorException(1097, QStringLiteral("Kasos pajamų orderio")).message(),
                                    EVexadorException(1097, QStringLiteral("Gautų pinigų priėmimo kvito")).message()}));
    EXPECT_TRUE(f.StatusText().isEmpty()) << qPrintable(f.StatusText());
    EXPECT_EQ(documents(), expected);
}

TEST_F(MoneyPurge, AFailingWriteOverSeveralKindsUndoesTheWholeRun)
{
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] {
            delete form.data();
            clearFile(dbMPTH);
            eachKind();
            TMPPurgeForm& f = open();
            tick(f, "CPD");
            return &f;
        },
        [](vx::TMaintenanceToolForm& f) { run(static_cast<TMPPurgeForm&>(f), 20240331); },
        [&] { EXPECT_EQ(documents().size(), 9u); });
    EXPECT_EQ(failures, 3 + 1) << "three deletes and the commit";
}

// Documents of every kind on a few dates, many on one date, made out of date order and more of
// them than the store reads ahead at a time; a kind's documents each come to one number.
struct MoneyPurgeWalkDoc {
    char kind;
    std::string number;
    std::int32_t date;
    int made;  // the order it was made in: equal dates and kinds go by it
};

std::vector<MoneyPurgeWalkDoc> moneyPurgeWalkBooks()
{
    std::vector<MoneyPurgeWalkDoc> docs;
    const std::string kinds = "CRPUBD";
    for (int i = 0; i < 420; ++i) {
        const char kind = kinds[std::size_t((i + i / 7) % 6)];
        docs.push_back({kind, std::string(1, kind) + std::to_string(i), 20240301 + (i * 5) % 9, i});
    }
    return docs;
}

// The gate tells how many documents the run will delete, counted before it asks and with
// nothing yet gone while it asks; the run then deletes that many and says so.
TEST_F(MoneyPurge, TheGateCountsWhatTheRunThenDeletes)
{
    const std::vector<MoneyPurgeWalkDoc> docs = moneyPurgeWalkBooks();
    const struct {
        const char* kinds;
        std::int32_t toDate;
    } cases[] = {{"B", 20240305}, {"CU", 20240309}, {"CRPUBD", 20240304}, {"RPD", 20240228}, {"D", 20240301}};
    for (const auto& c : cases) {
        const std::string kinds = c.kinds;
        int expected = 0;
        for (const MoneyPurgeWalkDoc& d : docs)
            expected += d.date <= c.toDate && kinds.find(d.kind) != std::string::npos;
        walkBooks(docs);
        const std::set<Doc> before = documents();
        delete form.data();
        TMPPurgeForm& f = open();
        tick(f, kinds);
        std::size_t whileAsked = 0;
        boxes.whileShown = [&] { whileAsked = documents().size(); };
        boxes.clear();
        run(f, c.toDate);
        boxes.whileShown = nullptr;
        EXPECT_TRUE(boxes.texts().contains(gate(c.toDate, expected)))
            << c.kinds << ": " << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(whileAsked, before.size()) << c.kinds << ": nothing gone while the gate asks";
        EXPECT_EQ(documents().size(), before.size() - std::size_t(expected)) << c.kinds;
        if (expected > 0) {
            EXPECT_TRUE(f.StatusText().endsWith(QStringLiteral(" Ištrinta dokumentų: %1.").arg(expected)))
                << c.kinds << ": " << qPrintable(f.StatusText());
        }
    }
}

// The gate's third answer writes the company's archive before anything goes, tells where it
// went, and then runs the purge; "Ne" writes neither.
TEST_F(MoneyPurge, TheGateBacksTheCompanyUpFirstWhenAsked)
{
    eachKind();
    const QDir archives(ArchiveFolder);
    const auto archiveNames = [&] { return archives.entryList(QDir::Files); };
    const QStringList before = archiveNames();
    TMPPurgeForm& f = open();
    boxes.queueAnswer(vx::mrNo);
    run(f, 20240331);
    EXPECT_EQ(documents().size(), 12u);
    EXPECT_EQ(archiveNames(), before);

    boxes.queueAnswer(vx::mrBackupFirst);
    run(f, 20240331);
    EXPECT_EQ(documents().size(), 6u);
    QStringList made = archiveNames();
    for (const QString& name : before)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1) << qPrintable(archiveNames().join(u'|'));
    const QString archive = archives.filePath(made[0]);
    EXPECT_TRUE(f.Note().startsWith(QStringLiteral("Archyvas: ") + QDir::toNativeSeparators(archive)))
        << qPrintable(f.Note());
    EXPECT_EQ(f.StatusText(), QStringLiteral("Bankas/kasa ištrinti sėkmingai. Ištrinta dokumentų: 6."));
    // The result is shown whole: the window widened to it.
    EXPECT_GE(f.StatusLine->width(), f.StatusLine->fontMetrics().horizontalAdvance(f.StatusText()));
    // The archive holds the documents as they were before the purge.
    EXPECT_EQ(vxtest::archivedRecordCount(archive, QStringLiteral("vexaMPTH.DB")), 12);
}

// The backup first takes the next archive name; "000", following "999", may stand already, and
// is overwritten only when the user says so.
TEST_F(MoneyPurge, TheBackupFirstAsksBeforeOverwritingAnArchive)
{
    eachKind();
    const QString stem = QDir(ArchiveFolder).filePath(ArchiveBaseName(CompanyFolder)) + u'.';
    ASSERT_TRUE(QDir().mkpath(ArchiveFolder));
    for (const QString& suffix : {QStringLiteral("999"), QStringLiteral("000")}) {
        QFile file(stem + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older archive");
    }
    const auto older = [&] {
        QFile file(stem + QStringLiteral("000"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    TMPPurgeForm& f = open();
    boxes.queueAnswer(vx::mrBackupFirst);
    boxes.queueAnswer(vx::mrNo);
    run(f, 20240331);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Archyvas %1 jau yra. Ar jį perrašyti?").arg(stem + QStringLiteral("000"))))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(documents().size(), 12u);
    EXPECT_EQ(older(), QByteArray("an older archive"));

    boxes.queueAnswer(vx::mrBackupFirst);
    boxes.queueAnswer(vx::mrYes);
    run(f, 20240331);
    EXPECT_EQ(documents().size(), 6u);
    EXPECT_EQ(vxtest::archivedRecordCount(stem + QStringLiteral("000"), QStringLiteral("vexaMPTH.DB")), 12);
}

// A purge of one kind reads the date key alone and fetches its own documents by their place;
// of every kind it reads the records. Either way: one progress step for every document passed
// along the date key (the first one past the date too), a stop asked after each step and before
// the document is taken, the status naming each document taken in date order, and exactly the
// documents named gone.
TEST_F(MoneyPurge, EachKindGoesInDateOrderWithItsStepsStatusAndStop)
{
    const std::vector<MoneyPurgeWalkDoc> docs = moneyPurgeWalkBooks();
    std::vector<MoneyPurgeWalkDoc> byDate = docs;
    std::stable_sort(byDate.begin(), byDate.end(), [](const MoneyPurgeWalkDoc& a, const MoneyPurgeWalkDoc& b) {
        return std::tie(a.date, a.kind, a.made) < std::tie(b.date, b.kind, b.made);
    });
    const struct {
        char kind;
        std::int32_t toDate;
        int stopAfter;  // steps; 0: never
    } cases[] = {
        {'B', 20240305, 0}, {'U', 20240309, 0}, {'C', 20240228, 0}, {'P', 20240306, 150},
        {'D', 20240309, 1},  {'R', 20240309, 419}, {'A', 20240304, 0}, {'A', 20240307, 90},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(1, c.kind) + " to " + std::to_string(c.toDate);
        walkBooks(docs);
        std::set<Doc> left = documents();
        QStringList expectedStatus{QString::fromUtf8(vx::moneyDocumentKind(c.kind).Status)};
        int expectedSteps = 0;
        bool expectedStop = false;
        for (const MoneyPurgeWalkDoc& d : byDate) {
            ++expectedSteps;
            if (c.stopAfter != 0 && expectedSteps >= c.stopAfter) {
                expectedStop = true;
                break;
            }
            if (d.date > c.toDate)
                break;
            if (c.kind != 'A' && d.kind != c.kind)
                continue;
            expectedStatus << QStringLiteral("Ištrinam #") + QString::fromStdString(d.number) + QStringLiteral(": ") +
                                  IntDate2Str(d.date);
            left.erase({d.kind, d.number});
        }
        expectedStatus << QString();

        int steps = 0;
        QStringList status;
        vx::RunHooks hooks;
        hooks.progressStep = [&] { ++steps; };
        hooks.stopRequested = [&] { return c.stopAfter != 0 && steps >= c.stopAfter; };
        hooks.status = [&](const QString& aText) { status << aText; };
        const std::vector<vx::MoneyPurgeCount> counts = vx::purgeMoneyDocuments(file(dbMPTH), {c.kind}, c.toDate, hooks);
        ASSERT_EQ(counts.size(), 1u) << label;
        EXPECT_EQ(counts[0].Deleted, expectedStatus.size() - 2) << label;
        EXPECT_EQ(counts[0].Stopped, expectedStop) << label;
        EXPECT_EQ(steps, expectedSteps) << label;
        EXPECT_EQ(status, expectedStatus) << label;
        EXPECT_EQ(documents(), left) << label;
    }
}

TEST_F(MoneyPurge, AFailingWriteAmongManyDocumentsOfOneKindUndoesTheWholeRun)
{
    const std::vector<MoneyPurgeWalkDoc> docs = moneyPurgeWalkBooks();
    std::set<Doc> left;
    int taken = 0;
    for (const MoneyPurgeWalkDoc& d : docs) {
        if (d.kind == 'D' && d.date <= 20240301)
            ++taken;
        else
            left.emplace(d.kind, d.number);
    }
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] { walkBooks(docs); },
        [&] {
            delete form.data();
            TMPPurgeForm& f = open();
            tick(f, "D");
            return &f;
        },
        [](vx::TMaintenanceToolForm& f) { run(static_cast<TMPPurgeForm&>(f), 20240301); },
        [&] { EXPECT_EQ(documents(), left); });
    EXPECT_EQ(failures, taken + 1) << "a delete for every document taken and the commit";
}

TEST_F(MoneyPurge, AnotherDialogsWriteIsRefusedDuringTheRun)
{
    eachKind();
    TMPPurgeForm& f = open();
    vxtest::WriteDuringRun other(&main_, dbMPTH);
    run(f, 20241231);
    EXPECT_TRUE(other.Refused()) << qPrintable(other.Refusal);
    EXPECT_TRUE(documents().empty());
}

}  // namespace money_purge_test

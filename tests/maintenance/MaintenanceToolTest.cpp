// The maintenance tools' frame through a small member of its own that deletes the chart of
// accounts, one account a document: the answer "Ne" in light red with Execute and F10 off,
// "Taip" turning both on; the default date with and without periods; 1020 at creation; a
// refused right and a "Ne" to the gate changing nothing; every failing write undoing the
// whole run; a close during the run stopping it after the document in hand; another dialog's
// write refused while the run's transaction is open; and the range test.
#include "maintenance/MaintenanceTool.h"

#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Gnrl_Dat.h"
#include "data/Globals.h"
#include "data/MyErrors.h"
#include "data/Passwords.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRunForm.h"
#include "shell/AccessGate.h"
#include "shell/DialogTransaction.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/mmDropDownPanel.h"
#include "maintenance/ToolRuns.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace maintenance_tool_test {

// The gate's question names the company and what the tool does up to its date.
QString gate()
{
    return QStringLiteral("Įmonė „%1“: Sąskaitų plano ištrynimas iki %2.\n\n")
               .arg(CurrentCompanyCode.text().trimmed(), IntDate2Str4(20241231)) +
           vxtest::destructiveGateQuestion();
}

// Deletes every account in code order; CloseAt asks the window to close once that many went.
class TChartPurgeForm : public vx::TMaintenanceToolForm {
public:
    explicit TChartPurgeForm(QWidget* aOwner)
        : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TChartPurgeForm"),
                                        .Caption = QStringLiteral("Sąskaitų plano ištrynimas"),
                                        .Buttons = {bbiCOPY, _bbiEXIT},
                                        .Files = {dbACCT},
                                        .MainFile = dbACCT,
                                        .Word = QStringLiteral("sąskaitos"),
                                        .Right = pwPERIODIC,
                                        .RunTitle = QStringLiteral("Plano ištrynimas")})
    {
        ToolReady(vx::ToolSizing::Resizable, false);
    }
    int CloseAt = -1;
    int ProgressMaximum = -1;  // the accounts' count when below 0
    int Runs = 0;

protected:
    vx::ToolOutcome RunTool(const vx::RunHooks& aHooks) override
    {
        ++Runs;
        TVexaBtrieve& accounts = *Btr(dbACCT);
        aHooks.startProgress(ProgressMaximum < 0 ? accounts.RecordCount() : ProgressMaximum, QString());
        const std::unique_ptr<vx::RunTransaction> transaction = aHooks.begin(accounts);
        int n = 0;
        for (bool found = vx::firstByKey(accounts, TKeyNumber{1}); found; found = vx::firstByKey(accounts, TKeyNumber{1})) {
            aHooks.step();
            if (aHooks.stopRequested())
                break;
            accounts.DeleteRecord();
            if (++n == CloseAt)
                close();
        }
        transaction->Commit();
        vx::ToolOutcome outcome;
        if (n == 0)
            outcome.NothingMatched << QStringLiteral("sąskaitos");
        else
            outcome.Result = QStringLiteral("Sąskaitos ištrintos.");
        return outcome;
    }
};

class MaintenanceTool : public vxtest::RunCompanyTest {
protected:
    void SetUp() override
    {
        for (const char* code : {"1000", "2000", "3000", "4000"})
            addAccount({.Code = code});
        main_.setWindowTitle(QStringLiteral("UAB Bandymas"));
    }
    void TearDown() override
    {
        delete form.data();
        vx::setPasswordPrompt({});
        AccessState[pwPERIODIC] = kAskPasswordOnFirstUse;
        AccessState[pwCONTROL] = kAskPasswordOnFirstUse;
    }
    std::string dump() { return vxtest::companyDump(*this); }
    TChartPurgeForm& open()
    {
        form = new TChartPurgeForm(&main_);
        form->setWindowFlag(Qt::Window);
        form->show();
        return *form;
    }
    // What was shown beside the gate's question.
    QStringList shown() const { return vxtest::shownBesideGate(boxes); }
    static void pressF10(TChartPurgeForm& f)
    {
        QTest::keyClick(f.focusWidget() ? f.focusWidget() : static_cast<QWidget*>(&f), Qt::Key_F10);
    }
    static void refuse(access_type aRight)
    {
        vx::setPasswordPrompt([](const QString&, QWidget*) { return std::optional<QString>(); });
        vx::PasswordTable(AccessPasswords, kAccessTypeCount).setPassword(aRight, QStringLiteral("SLAPTA"));
        AccessState[aRight] = kAskPasswordOnFirstUse;
    }
    void usable()
    {
        EXPECT_FALSE(form->inProgress);
        EXPECT_TRUE(form->GroupBox1->isEnabled());
        EXPECT_TRUE(form->ExecuteButton()->isEnabled());
        EXPECT_TRUE(form->NavPanel->isVisibleTo(form));
    }

    QWidget main_;
    QPointer<TChartPurgeForm> form;
};

TEST_F(MaintenanceTool, NeIsLightRedWithExecuteAndF10OffTaipTurnsThemOn)
{
    TChartPurgeForm& f = open();
    EXPECT_TRUE(f.rbArchiveNo->isChecked());
    EXPECT_EQ(f.CheckArchive->palette().color(QPalette::Window), QColor(250, 224, 224));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    EXPECT_EQ(f.ExecuteButton()->toolTip(), QStringLiteral("Vykdyti"));
    pressF10(f);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(records(dbACCT).size(), 4u);

    QTest::mouseClick(f.rbArchiveYes, Qt::LeftButton, {}, QPoint(6, f.rbArchiveYes->height() / 2));
    EXPECT_EQ(f.CheckArchive->palette().color(QPalette::Window), QApplication::palette().button().color());
    EXPECT_TRUE(f.ExecuteButton()->isEnabled());
    pressF10(f);
    EXPECT_EQ(boxes.texts(), QStringList{gate()});
    EXPECT_TRUE(records(dbACCT).empty());
    EXPECT_EQ(f.StatusText(), QStringLiteral("Sąskaitos ištrintos."));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Plano ištrynimas (UAB Bandymas)"));
    usable();

    QTest::mouseClick(f.rbArchiveNo, Qt::LeftButton, {}, QPoint(6, f.rbArchiveNo->height() / 2));
    EXPECT_FALSE(f.ExecuteButton()->isEnabled());
    // The answer is never kept: a new dialog starts at "Ne".
    addAccount({.Code = "5000"});
    delete form.data();
    EXPECT_FALSE(open().BackupConfirmed());
}

TEST_F(MaintenanceTool, TheDateIsTheFirstYearsLastPeriodEndOrTodayWithoutPeriods)
{
    EXPECT_EQ(DateTime2IntDate(open().dtToDate->Date()), 20241231);
    delete form.data();
    setPeriods(0);
    EXPECT_EQ(DateTime2IntDate(open().dtToDate->Date()), 20240615) << "the fixture's clock";
}

TEST_F(MaintenanceTool, AnEmptyMainFileIs1020AtCreation)
{
    clearFile(dbACCT);
    try {
        TChartPurgeForm f(&main_);
        ADD_FAILURE() << "made over an empty file";
    } catch (const EVexadorException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nėra nei vieno sąskaitos įrašo."));
    }
}

TEST_F(MaintenanceTool, ARefusedRightOrANeToTheGateChangesNothing)
{
    const std::string before = dump();
    TChartPurgeForm& f = open();
    f.SetBackupConfirmed(true);
    for (access_type right : {pwPERIODIC, pwCONTROL}) {
        boxes.clear();
        refuse(right);
        f.F10Click();
        EXPECT_EQ(boxes.texts(), QStringList{EVexadorException(1025).message()}) << int(right);
        EXPECT_EQ(dump(), before) << int(right);
        usable();
        vx::setPasswordPrompt({});
        AccessState[right] = 0;  // given, so that the next right is the one refused
    }
    boxes.clear();
    boxes.queueAnswer(vx::mrNo);
    f.F10Click();
    EXPECT_EQ(boxes.texts(), QStringList{gate()});
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(f.StatusText().isEmpty());
    usable();
}

TEST_F(MaintenanceTool, AFailingWriteLeavesTheStoreAsItWasAndShowsTheError)
{
    const int failures = vxtest::toolFaultLoop(
        *this,
        [&] {
            delete form.data();
            clearFile(dbACCT);
            for (const char* code : {"1000", "2000", "3000"})
                addAccount({.Code = code});
            TChartPurgeForm& f = open();
            f.SetBackupConfirmed(true);
            return &f;
        },
        [](vx::TMaintenanceToolForm& f) { f.F10Click(); },
        [&] { EXPECT_TRUE(records(dbACCT).empty()); });
    EXPECT_EQ(failures, 3 + 1) << "three deletes and the commit";
}

TEST_F(MaintenanceTool, ACloseDuringTheRunStopsAfterTheDocumentInHandAndThenCloses)
{
    TChartPurgeForm& f = open();
    f.setAttribute(Qt::WA_DeleteOnClose, true);
    f.CloseAt = 2;
    f.SetBackupConfirmed(true);
    f.F10Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the window closed once the run ended";
    std::vector<QByteArray> left = records(dbACCT);
    ASSERT_EQ(left.size(), 2u) << "two went, the rest stayed";
    EXPECT_EQ(shown(), QStringList{});
}

// The only way into a run is the window's events at a step: the panel is hidden then, also
// with a progress maximum of 0, and Execute clicked or F10 pressed there runs nothing again.
TEST_F(MaintenanceTool, ExecuteIsOutOfReachDuringARun)
{
    TChartPurgeForm& f = open();
    f.ProgressMaximum = 0;
    f.SetBackupConfirmed(true);
    bool panelShown = true;
    QTimer::singleShot(0, &f, [&] {
        panelShown = f.NavPanel->isVisibleTo(&f);
        f.ExecuteButton()->click();
        pressF10(f);
    });
    f.F10Click();
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(f.Runs, 1);
    EXPECT_TRUE(records(dbACCT).empty());
    usable();
}

TEST_F(MaintenanceTool, AnotherDialogsWriteIsRefusedWhileTheRunsTransactionIsOpen)
{
    TChartPurgeForm& f = open();
    vxtest::WriteDuringRun other(&main_, dbACCT);
    f.SetBackupConfirmed(true);
    f.F10Click();
    EXPECT_TRUE(other.Refused()) << qPrintable(other.Refusal);
    EXPECT_TRUE(records(dbACCT).empty());
}

// Ends typed as texts, the value a stored code: both ends count, a prefix lies before the
// longer code, letters compare upper-cased, and only the field's width is compared.
TEST_F(MaintenanceTool, TheRangeTestComparesSortStringsCutToTheFieldsWidth)
{
    TVexaBtrieve& accounts = file(dbACCT);
    const TKeyNumber key{1};
    const int width = ItemWidth(accounts, 1);
    const auto sortOf = [&](const char* aCode) {
        account_record_type a{};
        a.Code.setRaw(aCode);
        QByteArray s;
        Item2SortString(accounts, &a, 1, s);
        return s;
    };
    const struct {
        const char* from;
        const char* to;
        const char* value;
        bool in;
    } cases[] = {
        {"2000", "3000", "2000", true},   {"2000", "3000", "3000", true},  {"2000", "3000", "1999", false},
        {"2000", "3000", "3001", false},  {"20", "20", "20", true},        {"201", "3000", "20", false},
        {"20", "3000", "201", true},      {"a", "b", "A1", true},          {"A", "Az", "B", false},
    };
    for (const auto& c : cases) {
        const vx::SortRange r = vx::sortRange(dbACCT, key, QString::fromUtf8(c.from), QString::fromUtf8(c.to), width);
        EXPECT_EQ(vx::inSortRange(r, sortOf(c.value), width), c.in) << c.from << ".." << c.to << " " << c.value;
    }
    // Codes equal in the field's width are equal, whatever the key holds after it.
    const vx::SortRange cut = vx::sortRange(dbACCT, key, QStringLiteral("12"), QStringLiteral("12"), 2);
    EXPECT_TRUE(vx::inSortRange(cut, sortOf("129"), 2));
}

}  // namespace maintenance_tool_test

// A new user's first month on a fresh installation, walked through the real windows as a
// person would (the company and its folder, its name, the periods, the chart, a customer
// and a supplier, the sale's journal entry): ribbon clicks open each window, keys and
// clicks fill it, and what a step
// saved is checked by closing its window and opening it again, reading only what the
// windows show. The same walk runs under the C, English and Lithuanian locales (the ctest
// entries set LANG and LC_ALL). Every window is grabbed into build/scenario/<locale>/ for
// a person to look at; the pictures are not compared.
#include "debts/DrCr_Age.h"
#include "debts/DrCr_Dlg.h"
#include "ledger/Accounts.h"
#include "ledger/Company.h"
#include "ledger/CustomerForm.h"
#include "ledger/Opf_Dlg.h"
#include "ledger/PostForm.h"
#include "ledger/Periods.h"
#include "ledger/RepBalSh.h"
#include "ledger/RepTrBal.h"
#include "ledger/TGL_Dlg.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/Comps.h"
#include "shell/Messages.h"
#include "shell/NumInput.h"
#include "shell/Report.h"
#include "shell/StartUp.h"
#include "shell/main.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/RunCompany.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifndef VX_SCENARIO_SHOTS
#error "VX_SCENARIO_SHOTS names the screenshots' folder"
#endif

namespace {

using namespace Qt::StringLiterals;

class FirstMonth : public ::testing::Test, public vxtest::RunCompany {
protected:
    FirstMonth() : RunCompany({.Today = QDate(2026, 12, 18), .LoadSettings = false, .OpenYears = 0}) {}

    void SetUp() override
    {
        const QString locale = qEnvironmentVariable("VX_SCENARIO_LOCALE", u"default"_s);
        shots_ = QStringLiteral(VX_SCENARIO_SHOTS) + u'/' + locale;
        QDir(shots_).removeRecursively();
        QDir().mkpath(shots_);
        main = std::make_unique<TMainForm>();
        main->resize(1400, 900);
        vx::installSettingsHooks(*main);
    }
    void TearDown() override
    {
        main.reset();
        vx::freeSettingsFile();
    }

    // The window as a person sees it, numbered in the order of the walk.
    void shot(QWidget* aWindow, const QString& aName)
    {
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/%2-%3.png").arg(shots_).arg(++shotNo_, 2, 10, QLatin1Char('0')).arg(aName);
        EXPECT_TRUE(aWindow->grab().save(file)) << file.toStdString();
    }

    static void click(QWidget* aWidget)
    {
        ASSERT_NE(aWidget, nullptr);
        ASSERT_TRUE(aWidget->isEnabled()) << aWidget->objectName().toStdString();
        QTest::mouseClick(aWidget, Qt::LeftButton, {}, aWidget->rect().center());
        QApplication::processEvents();
    }
    static void press(TLookupForm* aForm, TsbName aButton) { click(aForm->Button(aButton)); }
    // Into a text field by the keys: the field is clicked, its text selected and replaced.
    static void typeInto(QLineEdit* aEdit, const QString& aText)
    {
        ASSERT_NE(aEdit, nullptr);
        QTest::mouseClick(aEdit, Qt::LeftButton, {}, QPoint(4, aEdit->height() / 2));
        QApplication::processEvents();
        QTest::keyClick(aEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(aEdit, aText);
        QApplication::processEvents();
    }
    // A grid cell as a person fills it: clicked, opened by a double click, typed, left by Tab.
    static void typeCell(QTableWidget* aGrid, int aRow, int aCol, const QString& aText)
    {
        ASSERT_NE(aGrid, nullptr);
        QTableWidgetItem* item = aGrid->item(aRow, aCol);
        ASSERT_NE(item, nullptr);
        const QPoint at = aGrid->visualItemRect(item).center();
        QTest::mouseClick(aGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(aGrid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor in " << aRow << "," << aCol;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, aText);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // A choice of a radio group, clicked by its caption.
    static void choose(QWidget* aGroup, const QString& aCaption)
    {
        ASSERT_NE(aGroup, nullptr);
        for (QRadioButton* r : aGroup->findChildren<QRadioButton*>())
            if (r->text().remove(u'&') == aCaption) {
                click(r);
                return;
            }
        FAIL() << "no choice " << aCaption.toStdString();
    }

    // The ribbon's page tab clicked, then its button: the newest window of type W it opened.
    template <class W>
    W* openFromRibbon(const QString& aPage, const QString& aGroup, const QString& aCaption)
    {
        QTabWidget* pages = main->AdvToolBarPager1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == aPage)
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
        QToolButton* button = main->ribbonButton(aPage, aGroup, aCaption);
        EXPECT_NE(button, nullptr) << aCaption.toStdString();
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QList<W*> open = main->findChildren<W*>(Qt::FindDirectChildrenOnly);
        EXPECT_FALSE(open.isEmpty()) << aCaption.toStdString() << " opened nothing: "
                                     << boxes.texts().join(u'|').toStdString();
        return open.isEmpty() ? nullptr : open.back();
    }
    // Closes a window by its title bar's close, as a person leaves it.
    static void closeWindow(QWidget* aWindow)
    {
        QPointer<QWidget> w = aWindow;
        aWindow->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (w && !w->isVisible())
            delete w.data();
    }
    // The newest report viewer's text, grabbed; the viewer closed.
    QString viewerText(const QString& aShot)
    {
        const QList<TReportForm*> viewers = main->findChildren<TReportForm*>();
        EXPECT_FALSE(viewers.isEmpty()) << aShot.toStdString() << ": " << boxes.texts().join(u'|').toStdString();
        if (viewers.isEmpty())
            return {};
        TReportForm* v = viewers.back();
        shot(v, aShot);
        const QString text = vxtest::dumpReport(v->Grids);
        closeWindow(v);
        return text;
    }

    std::unique_ptr<TMainForm> main;
    QString shots_;
    int shotNo_ = 0;
};

// ---- the steps ----

TEST_F(FirstMonth, AFreshCompanyIsSetUpBookedAndReportedThroughItsWindows)
{
    const QString folder = install.root() + u"/ManoImone"_s;
    std::unique_ptr<QTimer> poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    bool registered = false;
    QObject::connect(poll.get(), &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TOpfForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll->stop();
        registered = true;
        press(form, bbiADD);
        typeInto(form->elName, u"MANO"_s);
        typeInto(form->ePath, folder);
        press(form, bbiSAVE);
        shot(form, u"company-register"_s);
        press(form, bbiSAVE);  // "Pasirinkti"
    });
    poll->start();
    ASSERT_TRUE(vx::runStartUp(*main, true));
    poll.reset();
    ASSERT_TRUE(registered);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(main->windowTitle(), u"Nauja įmonė"_s);
    main->show();
    shot(main.get(), u"main-window"_s);

    // The company's name, typed on its settings page and saved; reopened it is there.
    {
        auto* settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
        ASSERT_NE(settings, nullptr);
        auto* name = qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_eName"_s));
        typeInto(name, u"UAB Bandymas"_s);
        EXPECT_TRUE(settings->Button(bbiSAVE)->isEnabled());
        press(settings, bbiSAVE);
        shot(settings, u"company-settings"_s);
        closeWindow(settings);
        settings = openFromRibbon<TCompanyForm>(u"Paruošimas"_s, QString(), u"Įmonės nuostatos"_s);
        ASSERT_NE(settings, nullptr);
        name = qobject_cast<QLineEdit*>(settings->Control(vx::company::cpName, u"ts0_eName"_s));
        EXPECT_EQ(name->text(), u"UAB Bandymas"_s);
        closeWindow(settings);
        EXPECT_EQ(main->windowTitle(), u"UAB Bandymas"_s);
    }

    // The year's periods, set up from its first year and saved.
    {
        auto* periods = openFromRibbon<TPeriodForm>(u"Paruošimas"_s, QString(), u"Laikotarpiai"_s);
        ASSERT_NE(periods, nullptr);
        typeInto(periods->eBegDate, u"2026"_s);
        press(periods, bbiSAVE);  // "Vykdyti" sets the year up and stores it
        EXPECT_FALSE(periods->SettingUp()) << boxes.texts().join(u'|').toStdString();
        if (periods->Button(bbiSAVE)->isEnabled())
            press(periods, bbiSAVE);  // "Išsaugoti"
        shot(periods, u"periods"_s);
        closeWindow(periods);
        periods = openFromRibbon<TPeriodForm>(u"Paruošimas"_s, QString(), u"Laikotarpiai"_s);
        ASSERT_NE(periods, nullptr);
        // Without accounts yet the year may still be set up again; its months are stored.
        EXPECT_EQ(periods->Rows[11].PerBegDate->text(), u"2026.12.31"_s);
        closeWindow(periods);
    }

    // The chart: seven detail accounts of their groups.
    {
        auto* chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
        ASSERT_NE(chart, nullptr);
        const struct {
            const char* code;
            const char* name;
            const char* group;
        } accounts[] = {
            {"2040", "Prekes", "Turtas"},        {"2410", "Pirkejai", "Turtas"},    {"2710", "Bankas", "Turtas"},
            {"4430", "Tiekejai", "Skolos"},      {"4492", "Moketinas PVM", "Skolos"}, {"5000", "Pardavimai", "Pajamos"},
            {"6000", "Savikaina", "Sąnaudos"},
        };
        for (const auto& a : accounts) {
            SCOPED_TRACE(a.code);
            press(chart, bbiADD);
            typeInto(chart->eCode, QString::fromLatin1(a.code));
            typeInto(chart->eName, QString::fromLatin1(a.name));
            choose(chart->gbType, vx::acctTypeName('D'));
            choose(chart->gbGroup, QString::fromUtf8(a.group));
            press(chart, bbiSAVE);
            EXPECT_EQ(chart->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
            boxes.clear();
        }
        shot(chart, u"chart"_s);
        closeWindow(chart);
        chart = openFromRibbon<TAcctForm>(u"Paruošimas"_s, QString(), u"Sąskaitų planas"_s);
        ASSERT_NE(chart, nullptr);
        QStringList shown;
        for (QTreeWidgetItem* item : chart->TreeItems())
            shown << vx::acctCaptionCode(item->text(0));
        EXPECT_EQ(shown, (QStringList{u"2040"_s, u"2410"_s, u"2710"_s, u"4430"_s, u"4492"_s, u"5000"_s, u"6000"_s}));
        closeWindow(chart);
    }

    // A customer and a supplier.
    {
        auto* customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
        ASSERT_NE(customers, nullptr);
        const struct {
            const char* code;
            const char* name;
            const char* registration;
        } parties[] = {{"PIRKEJ", "UAB Pirkejas", "111111111"}, {"TIEKEJ", "UAB Tiekejas", "222222222"}};
        for (const auto& p : parties) {
            SCOPED_TRACE(p.code);
            press(customers, bbiADD);
            typeInto(customers->elCode, QString::fromLatin1(p.code));
            typeInto(customers->elCustName, QString::fromLatin1(p.name));
            typeInto(customers->elRegister, QString::fromLatin1(p.registration));
            press(customers, bbiSAVE);
            EXPECT_EQ(customers->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
            boxes.clear();
        }
        shot(customers, u"customers"_s);
        closeWindow(customers);
        customers = openFromRibbon<TCustomerForm>(u"Žinynai"_s, QString(), u"Klientai"_s);
        ASSERT_NE(customers, nullptr);
        press(customers, bbiFIRST);
        EXPECT_EQ(customers->elCode->text(), u"PIRKEJ"_s);
        EXPECT_EQ(customers->elCustName->text(), u"UAB Pirkejas"_s);
        press(customers, bbiNEXT);
        EXPECT_EQ(customers->elCode->text(), u"TIEKEJ"_s);
        closeWindow(customers);
    }

    // The sale's entry: D 2410 121,00 / K 5000 100,00 / K 4492 21,00.
    QString entryNo;
    {
        auto* entry = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
        ASSERT_NE(entry, nullptr);
        press(entry, bbiADD);
        typeInto(entry->eJournal, u"BENDR"_s);
        typeInto(entry->dtDate, IntDate2Str4(20261210));
        const struct {
            const char* account;
            int col;
            const char* amount;
        } lines[] = {{"2410", TGLForm::colDebit, "121"}, {"5000", TGLForm::colCredit, "100"},
                     {"4492", TGLForm::colCredit, "21"}};
        for (int row = 0; row < 3; ++row) {
            typeCell(entry->sgTrans, row, TGLForm::colAccount, QString::fromLatin1(lines[row].account));
            typeCell(entry->sgTrans, row, lines[row].col, QString::fromLatin1(lines[row].amount));
        }
        EXPECT_EQ(entry->lTotalDebit->text(), u"121,00"_s);
        EXPECT_EQ(entry->lTotalCredit->text(), u"121,00"_s);
        shot(entry, u"journal-entry"_s);
        press(entry, bbiSAVE);
        EXPECT_EQ(entry->ldMode, ldLOOKUP) << boxes.texts().join(u'|').toStdString();
        entryNo = entry->lNumber->text();
        closeWindow(entry);
        entry = openFromRibbon<TGLForm>(u"Kasdieniai"_s, u"Operacijų"_s, u"Registravimas"_s);
        ASSERT_NE(entry, nullptr);
        press(entry, bbiLAST);
        EXPECT_EQ(entry->eJournal->text(), u"BENDR"_s);
        EXPECT_EQ(entry->lNumber->text(), entryNo);
        EXPECT_EQ(entry->Cell(TGLForm::colAccount, 0), u"2410"_s);
        EXPECT_EQ(entry->Cell(TGLForm::colDebit, 0), u"121,00"_s);
        EXPECT_EQ(entry->Cell(TGLForm::colCredit, 2), u"21,00"_s);
        closeWindow(entry);
    }
}

}  // namespace

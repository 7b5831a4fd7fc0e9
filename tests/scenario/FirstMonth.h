#pragma once
// The first-month walk's fixture: a fresh installation with today pinned, the main window,
// and the hands of a person on it (clicks, keys, ribbon buttons, a window closed by its
// title bar), with every window grabbed into build/scenario/<locale>/. Each step of the walk
// is a member defined in the step file of its area and reads only what the windows show.
#include "ledger/Accounts.h"
#include "ledger/Company.h"
#include "ledger/CompanyFields.h"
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
#include "shell/ShippedTemplates.h"
#include "shell/StartUp.h"
#include "shell/main.h"
#include "shell/mmDropDownPanel.h"
#include "support/ReportDump.h"
#include "support/QtPrint.h"
#include "support/RunCompany.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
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
#include <utility>
#include <vector>

namespace scenario {

using namespace Qt::StringLiterals;

class FirstMonth : public ::testing::Test, public vxtest::RunCompany {
protected:
    FirstMonth() : RunCompany({.Today = QDate(2026, 12, 18), .LoadSettings = false, .OpenYears = 0}) {}

    void SetUp() override
    {
        shots_ = vxtest::shotFolder();
        vx::layShippedTemplates(GeneralFolder);  // as the program does at every start
        main = std::make_unique<TMainForm>();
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
        vxtest::saveShot(*aWindow, QStringLiteral("%1-%2").arg(++shotNo_, 2, 10, QLatin1Char('0')).arg(aName));
    }

    static void click(QWidget* aWidget)
    {
        ASSERT_NE(aWidget, nullptr);
        ASSERT_TRUE(aWidget->isEnabled()) << aWidget->objectName().toStdString();
        QTest::mouseClick(aWidget, Qt::LeftButton, {}, aWidget->rect().center());
        QApplication::processEvents();
    }
    static void press(TLookupForm* aForm, TsbName aButton) { click(aForm->Button(aButton)); }
    // Typed key by key; a letter beyond ASCII (ž) comes as the key event a Lithuanian
    // keyboard sends, its text the letter.
    static void typeKeys(QWidget* aWidget, const QString& aText)
    {
        for (const QChar c : aText) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(aWidget, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(aWidget, &press);
            QApplication::sendEvent(aWidget, &release);
        }
    }
    // Into a text field by the keys: the field is clicked, its text selected and replaced.
    static void typeInto(QLineEdit* aEdit, const QString& aText)
    {
        ASSERT_NE(aEdit, nullptr);
        QTest::mouseClick(aEdit, Qt::LeftButton, {}, QPoint(4, aEdit->height() / 2));
        QApplication::processEvents();
        QTest::keyClick(aEdit, Qt::Key_A, Qt::ControlModifier);
        typeKeys(aEdit, aText);
        QApplication::processEvents();
    }
    // Into a filled field as a person who trusts what it shows: clicked after its text and
    // typed, without selecting anything first.
    static void clickAndType(QLineEdit* aEdit, const QString& aText)
    {
        ASSERT_NE(aEdit, nullptr);
        QTest::mouseClick(aEdit, Qt::LeftButton, {}, QPoint(aEdit->width() - 6, aEdit->height() / 2));
        QApplication::processEvents();
        typeKeys(aEdit, aText);
        QApplication::processEvents();
    }
    // A memo's text typed as a person types it: clicked, emptied, typed.
    static void typeMemo(QPlainTextEdit* aMemo, const QString& aText)
    {
        ASSERT_NE(aMemo, nullptr);
        QTest::mouseClick(aMemo->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(aMemo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(aMemo, Qt::Key_Delete);
        typeKeys(aMemo, aText);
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
        typeKeys(editor, aText);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // A tab clicked by its caption; false when the tabs have none of that caption.
    static bool showTab(QTabWidget* aTabs, const QString& aCaption)
    {
        for (int i = 0; i < aTabs->count(); ++i)
            if (aTabs->tabText(i).remove(u'&') == aCaption) {
                QTest::mouseClick(aTabs->tabBar(), Qt::LeftButton, {}, aTabs->tabBar()->tabRect(i).center());
                QApplication::processEvents();
                return aTabs->currentIndex() == i;
            }
        return false;
    }
    // A line of goods typed into a document's grid (the invoice's and the purchase's share
    // their columns): the code finds the card, then the quantity and the price.
    static void typeGoodsLine(QTableWidget* aGrid, int aRow, const QString& aCode, const QString& aUnits,
                              const QString& aPrice)
    {
        typeCell(aGrid, aRow, 0, aCode);
        typeCell(aGrid, aRow, 4, aUnits);
        typeCell(aGrid, aRow, 5, aPrice);
    }
    // A choice of a radio group, clicked by its caption.
    static void choose(QWidget* aGroup, const QString& aCaption)
    {
        ASSERT_NE(aGroup, nullptr);
        for (QRadioButton* r : aGroup->findChildren<QRadioButton*>())
            if (r->text().remove(u'&') == aCaption) {
                // On its mark: a radio stretched by its layout answers only there and on its text.
                ASSERT_TRUE(r->isEnabled()) << aCaption.toStdString();
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->iconSize().width() / 2 + 2, r->height() / 2));
                QApplication::processEvents();
                EXPECT_TRUE(r->isChecked()) << aCaption.toStdString();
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
    // The window of type W opened from the ribbon and put into add mode by its Add button;
    // nullptr (with the failure recorded) when it did not open or did not start adding.
    template <class W>
    W* addingIn(const QString& aPage, const QString& aGroup, const QString& aCaption)
    {
        W* w = openFromRibbon<W>(aPage, aGroup, aCaption);
        if (!w)
            return nullptr;
        click(w->Button(bbiADD));
        if (w->ldMode != ldADD) {
            ADD_FAILURE() << aCaption.toStdString() << " did not start adding: " << boxes.texts().join(u'|').toStdString();
            return nullptr;
        }
        return w;
    }
    // Runs aStep once on the modal window of type W that the next action opens (the action
    // waits in the modal window's own loop): answers whether it came.
    template <class W>
    static bool whenModal(const std::function<void()>& aAction, const std::function<void(W*)>& aStep)
    {
        QTimer poll;
        poll.setInterval(5);
        bool came = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
            if (!w)
                return;
            poll.stop();
            came = true;
            aStep(w);
        });
        poll.start();
        aAction();
        return came;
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

    // Detail accounts typed into the chart window, each in its group; the window closed.
    struct ChartAccount {
        const char* code;
        const char* name;
        const char* group;  // UTF-8, the group's caption
    };
    void addAccounts(const std::vector<ChartAccount>& aAccounts);
    void setSettings(vx::company::CompanyPage aPage, const std::vector<std::pair<QString, QString>>& aFields);
    // The product card PREKE reopened: its units on hand and their value as it shows them;
    // aRows, when given, takes the rows of its line list.
    void checkProduct(const QString& aUnits, const QString& aValue, const QString& aShot, QStringList* aRows = nullptr);

public:
    // The steps in the order of the walk; each closes and reopens what it saved.
    void registerCompany();
    void nameCompany();
    void setUpPeriods();
    void makeChart();
    void makeParties();
    void bookSaleEntry();
    void postEntries();
    void readBalances();
    void readTrialBalanceAndSheet();
    void makeProduct();
    void makeDebtCard();
    void readAgeing();
    void makeOwnCompany();
    void sellGoods();
    void printInvoice();
    void buyGoods();
    void takeCash();
    void payAndExport();
    void importStatement();
    void addSecondCompany();
    void openDamagedCompany();
    void openReadOnlyCompany();
    void showFolderPicker(TOpfForm* aForm);
    void pickCompany(TOpfForm* aForm, const QString& aCode);
    TOpfForm* addCompany(const QString& aCode);
    void startWithDamagedRegister();

protected:
    std::unique_ptr<TMainForm> main;
    // The test's own folder of pictures (vxtest::shotFolder).
    QString shots_;
    int shotNo_ = 0;
};

}  // namespace scenario

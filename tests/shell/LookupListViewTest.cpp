// The record browser over a real notes file of the catalogue (key 1: the code), driven
// offscreen.
#include "data/Comps.h"
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "data/Vexa_DB.h"
#include "data/Vexa_Dat.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "support/QtPrint.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class LookupListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.SetName(QFile::encodeName(install.company() + QStringLiteral("/vexaMSG.DB")));
        const QByteArray spec = vx::dataFileCreateBuffer(dbMSG);
        file.CreateTable(spec.constData(), static_cast<uint32_t>(spec.size()));
        file.Open();
        file.ldDb = dbMSG;
        view.setColumns({QStringLiteral("Kodas"), QStringLiteral("Pranešimas")});
        view.resize(400, 300);
        view.OnSetData = [this](TLookupListView*, TLookupItem& item) {
            const auto* rec = static_cast<const message_record_type*>(file.Data());
            item.Caption = Kbl2String(rec->Code.raw());
            item.SubItems = {QString(QLatin1Char(rec->Warning))};
            ++shown;
        };
    }
    void fill(int count)
    {
        file.BeginTransaction();
        for (int i = 1; i <= count; ++i) {
            auto* rec = static_cast<message_record_type*>(file.Data());
            std::memset(rec, 0, sizeof *rec);
            rec->Code.setRaw(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1());
            rec->Warning = 'N';
            file.InsertRecord();
        }
        file.EndTransaction();
    }
    QString codeAt(int row)
    {
        return view.model()->data(view.model()->index(row, 0)).toString();
    }

    vxtest::TempInstall install;
    TxBtrieve file;
    TLookupListView view;
    int shown = 0;
};

}  // namespace

TEST_F(LookupListViewTest, ReadsTenBeforeShowingAndTheRestWhenAsked)
{
    fill(1000);
    int checked = 0;
    view.OnCheckData = [&](TLookupListView*, bool&) { ++checked; };
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0500"), 0);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.RecList().size(), 10u);
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0500"));
    // Row 14 is read on demand, forward from the last entry met.
    EXPECT_EQ(codeAt(14), QStringLiteral("M0514"));
    EXPECT_EQ(view.RecList().size(), 15u);
    EXPECT_EQ(checked, 15);
    // Rows past what the file can reach stay blank.
    EXPECT_EQ(codeAt(999), QString());
    view.LookupEnd();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.RecList().empty());
}

TEST_F(LookupListViewTest, FilterKeepingEverySecondRecord)
{
    fill(40);
    view.OnCheckData = [this](TLookupListView*, bool& accept) {
        const auto* rec = static_cast<const message_record_type*>(file.Data());
        accept = (rec->Code.raw().right(1).toInt() % 2) == 1;
    };
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));
    EXPECT_EQ(codeAt(3), QStringLiteral("M0007"));
}

TEST_F(LookupListViewTest, StartAfterTheLastKeyShowsTheLastTen)
{
    fill(30);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("ZZZ"), 0);
    ASSERT_EQ(view.RecList().size(), 10u);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0021"));
    EXPECT_EQ(codeAt(9), QStringLiteral("M0030"));
    EXPECT_EQ(view.selectedRow(), 9);
    // A start three before the end: the first screen is filled from before the start,
    // and the start record is the one selected.
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0028"), 0);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0021"));
    EXPECT_EQ(view.selectedRow(), 7);
}

TEST_F(LookupListViewTest, ScrollingAboveTheFirstAddsEarlierRecordsUntilTheBeginning)
{
    fill(30);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0003"), 0);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0003"));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0002"));
    view.PgUpClick();
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));
    const size_t entries = view.RecList().size();
    view.PgUpClick();
    EXPECT_EQ(view.RecList().size(), entries);  // nothing before the first record
}

TEST_F(LookupListViewTest, UpInAListScrolledDownMovesOneRowAndTheArrowAtTheTopReadsBackward)
{
    fill(100);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0050"), 0);
    ASSERT_EQ(codeAt(0), QStringLiteral("M0050"));
    codeAt(40);  // read the rows the scroll shows
    view.verticalScrollBar()->setValue(10);
    const int top = view.rowAt(0);
    ASSERT_GT(top, 0);
    view.setCurrentIndex(view.model()->index(top, 0));
    const size_t entries = view.RecList().size();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.RecList().size(), entries);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0050"));
    EXPECT_EQ(view.currentIndex().row(), top - 1);
    EXPECT_EQ(view.selectedRow(), top - 1);

    // Back at the top, one step of the scroll bar's arrow reads the record before.
    view.verticalScrollBar()->setValue(0);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0049"));
    EXPECT_EQ(view.RecList().size(), entries + 1);
    // A step of the arrow lower down only scrolls.
    view.verticalScrollBar()->setValue(5);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0049"));
    EXPECT_EQ(view.verticalScrollBar()->value(), 4);
}

TEST(LookupListViewModel, GoesWithItsView)
{
    auto* view = new TLookupListView(nullptr);
    const QPointer<QAbstractItemModel> model = view->model();
    ASSERT_FALSE(model.isNull());
    delete view;
    EXPECT_TRUE(model.isNull());
}

TEST_F(LookupListViewTest, EmptyFileAndMarks)
{
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    EXPECT_TRUE(view.RecList().empty());
    EXPECT_EQ(view.selectedRow(), -1);
    view.LookupEnd();

    fill(5);
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    ASSERT_EQ(view.selectedRow(), 0);
    QTest::keyRelease(&view, Qt::Key_Insert);
    EXPECT_TRUE(view.RecList()[0].Selected);
    EXPECT_EQ(view.selectedRow(), 1);
    QTest::keyRelease(&view, Qt::Key_Insert);
    EXPECT_TRUE(view.RecList()[1].Selected);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xFF, 0xD0));
    // A Ctrl+click toggles the mark of the row clicked.
    const QRect third = view.visualRect(view.model()->index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_TRUE(view.RecList()[2].Selected);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_FALSE(view.RecList()[2].Selected);
    EXPECT_TRUE(view.RecList()[0].Selected);  // marks last while the browse lasts
}

TEST_F(LookupListViewTest, RestartFromTheKeyColumnAndRefreshOnChange)
{
    fill(80);
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    view.RestartFromKeyColumn(0, QStringLiteral("M0040"));
    EXPECT_EQ(codeAt(0), QStringLiteral("M0040"));
    // The in-place edit opens over the key column on a right click and restarts from it.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.visualRect(view.model()->index(0, 0)).center());
    ASSERT_TRUE(view.inPlaceEdit()->isVisible());
    EXPECT_EQ(view.inPlaceEdit()->text(), QStringLiteral("M0040"));
    view.inPlaceEdit()->setText(QStringLiteral("M0045"));
    QTest::keyClick(view.inPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0045"));

    const int before = shown;
    TWindowMessage changed(WM_DBCHANGED, dbMSG, 0);
    QApplication::sendEvent(&view, &changed);
    codeAt(0);
    EXPECT_GT(shown, before);  // the row is read again, not taken from memory
}

TEST(LookupListViewKeys, StartTextBecomesKeyBytesSegmentBySegment)
{
    // vexaMSG key 1 is one string segment of 10 bytes in the stored code page.
    EXPECT_EQ(TLookupListView::KeyBytesFromText(dbMSG, keys::MSG::Code, QStringLiteral("ŽŪKIS")), String2Kbl(QStringLiteral("ŽŪKIS")));
    EXPECT_EQ(TLookupListView::KeyBytesFromText(dbMSG, keys::MSG::Code, QStringLiteral("ABCDEFGHIJKLMN")).size(), 10);
    EXPECT_TRUE(TLookupListView::KeyBytesFromText(dbMSG, TKeyNumber{9}, QStringLiteral("A")).isEmpty());
}


TEST(LookupListViewLatest, InvoiceBrowseByCustomerStartsAtTheLatestDocument)
{
    vxtest::TempInstall install;
    TxBtrieve invoices;
    invoices.SetName(QFile::encodeName(install.company() + QStringLiteral("/vexaINVC.DB")));
    const QByteArray spec = vx::dataFileCreateBuffer(dbINVC);
    invoices.CreateTable(spec.constData(), static_cast<uint32_t>(spec.size()));
    invoices.Open();
    invoices.ldDb = dbINVC;
    const struct {
        const char* number;
        const char* customer;
        int32_t date;
    } documents[] = {{"SF1", "K1", 20260105}, {"SF2", "K1", 20260120}, {"SF3", "K1", 20260112}, {"SF4", "K2", 20260130}};
    for (const auto& d : documents) {
        auto* rec = static_cast<invoice_header_record_type*>(invoices.Data());
        std::memset(rec, 0, sizeof *rec);
        rec->InvCode.setRaw(d.number);
        rec->Payee.Code.setRaw(d.customer);
        rec->Date = d.date;
        invoices.InsertRecord();
    }
    TLookupListView view;
    view.setColumns({QStringLiteral("Mokėtojas"), QStringLiteral("Nr.")});
    view.OnSetData = [&](TLookupListView*, TLookupItem& item) {
        const auto* rec = static_cast<const invoice_header_record_type*>(invoices.Data());
        item.Caption = Kbl2String(rec->Payee.Code.raw());
        item.SubItems = {Kbl2String(rec->InvCode.raw())};
    };
    const auto startNumber = [&] {
        const int row = view.selectedRow();
        return view.model()->data(view.model()->index(row, 1)).toString();
    };
    bool latestFirst = true;
    TLookupListView::setLatestDocumentSetting([&] { return latestFirst; });
    view.LookupStart(&invoices, keys::INVC::PayeeCodeStatus, QStringLiteral("K1"), 0);
    EXPECT_EQ(startNumber(), QStringLiteral("SF2"));
    view.LookupEnd();
    latestFirst = false;
    view.LookupStart(&invoices, keys::INVC::PayeeCodeStatus, QStringLiteral("K1"), 0);
    EXPECT_EQ(startNumber(), QStringLiteral("SF1"));
    TLookupListView::setLatestDocumentSetting({});
}

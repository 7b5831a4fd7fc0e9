// The record browser over a real notes file of the catalogue (key 1: the code), driven
// offscreen.
#include "data/Inv_Dat.h"
#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "data/TxBtrieve.h"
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
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>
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
    static QString code(int i) { return QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')); }
    // Rows of the screenful the browser holds.
    int rows() const { return view.viewport()->height() / 21; }
    int codeNumber(int row) { return codeAt(row).mid(1).toInt(); }
    void wheel(int delta)
    {
        const QPointF at = view.viewport()->rect().center();
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    vxtest::TempInstall install;
    TxBtrieve file;
    TLookupListView view;
    int shown = 0;
};

}  // namespace

TEST_F(LookupListViewTest, HoldsAScreenfulAndPagesAlongTheKey)
{
    fill(1000);
    int checked = 0;
    view.OnCheckData = [&](TLookupListView*, bool&) { ++checked; };
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0500"), 0);
    EXPECT_TRUE(view.isVisible());
    const int n = rows();
    ASSERT_GT(n, 5);
    // Only the screen's records are read and held, whatever the file's size, and the one
    // before them, which tells that the thumb is not at the top.
    EXPECT_EQ(view.model()->rowCount(), n);
    EXPECT_EQ(int(view.RecList().size()), n);
    EXPECT_EQ(checked, n + 1);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0500"));
    EXPECT_EQ(codeAt(n - 1), code(500 + n - 1));
    EXPECT_EQ(codeAt(n), QString());

    // A page down shows the next screenful, the selection on the same row of the screen.
    view.selectRow(2);
    view.setCurrentIndex(view.model()->index(2, 0));
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(codeAt(0), code(500 + n));
    EXPECT_EQ(view.selectedRow(), 2);
    EXPECT_EQ(checked, 2 * n + 1);
    EXPECT_EQ(int(view.RecList().size()), n);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0500"));
    EXPECT_EQ(view.selectedRow(), 2);

    // End: the last screenful with the last record selected, the thumb at the bottom; a page
    // down there stays on the last record, a Down reads nothing.
    QScrollBar* bar = view.verticalScrollBar();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(codeAt(n - 1), QStringLiteral("M1000"));
    EXPECT_EQ(view.selectedRow(), n - 1);
    EXPECT_EQ(bar->maximum(), 1000 - n);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(codeAt(n - 1), QStringLiteral("M1000"));
    EXPECT_EQ(view.selectedRow(), n - 1);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(codeAt(n - 1), code(1000 - n));

    // Home: the first screenful, the thumb at the top; a page up there goes to the first row.
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));
    EXPECT_EQ(view.selectedRow(), 0);
    EXPECT_EQ(bar->value(), 0);
    view.selectRow(3);
    view.setCurrentIndex(view.model()->index(3, 0));
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));
    EXPECT_EQ(view.selectedRow(), 0);
    // Down on the last row of the screen reads one record on.
    view.selectRow(n - 1);
    view.setCurrentIndex(view.model()->index(n - 1, 0));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0002"));
    EXPECT_EQ(view.selectedRow(), n - 1);
    EXPECT_EQ(bar->value(), 1);
    view.LookupEnd();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.RecList().empty());
}

// A move's paint shows the records as the move read them; any later paint reads them
// again, so a change made elsewhere shows at the next paint without a message.
TEST_F(LookupListViewTest, LaterPaintsReadTheRecordsAgain)
{
    fill(100);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0010"), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 60000));
    QTest::keyClick(&view, Qt::Key_PageDown);
    const QString top = codeAt(0);
    ASSERT_EQ(top, code(10 + rows()));
    EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(), QStringLiteral("N"));
    view.viewport()->repaint();

    TxBtrieve other;
    other.SetName(file.Name());
    other.Open();
    uint8_t key[255] = {};
    const QByteArray wanted = TLookupListView::KeyBytesFromText(dbMSG, keys::MSG::Code, top);
    std::memcpy(key, wanted.constData(), static_cast<size_t>(wanted.size()));
    int32_t at = 0;
    other.FindRecord(keys::MSG::Code, key, at, other.Data());
    ASSERT_TRUE(other.IsamOK);
    static_cast<message_record_type*>(other.Data())->Warning = 'T';
    other.UpdateRecord();
    other.Close();

    view.viewport()->repaint();
    EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(), QStringLiteral("T"));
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

TEST_F(LookupListViewTest, StartAfterTheLastKeyShowsTheLastScreenful)
{
    fill(30);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("ZZZ"), 0);
    const int n = rows();
    ASSERT_LT(n, 20);
    ASSERT_EQ(int(view.RecList().size()), n);
    EXPECT_EQ(codeAt(0), code(31 - n));
    EXPECT_EQ(codeAt(n - 1), QStringLiteral("M0030"));
    EXPECT_EQ(view.selectedRow(), n - 1);
    // A start three before the end: the first screen is filled from before the start,
    // and the start record is the one selected.
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0028"), 0);
    EXPECT_EQ(codeAt(0), code(31 - n));
    EXPECT_EQ(view.selectedRow(), n - 3);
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

TEST_F(LookupListViewTest, UpMovesInTheScreenAndTheScrollBarAndWheelMoveTheWindow)
{
    fill(100);
    view.LookupStart(&file, keys::MSG::Code, QStringLiteral("M0050"), 0);
    const int n = rows();
    ASSERT_EQ(codeAt(0), QStringLiteral("M0050"));
    view.selectRow(5);
    view.setCurrentIndex(view.model()->index(5, 0));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0050"));
    EXPECT_EQ(view.currentIndex().row(), 4);
    EXPECT_EQ(view.selectedRow(), 4);

    // The thumb stands about halfway, by the estimate, off both ends.
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 100 - n);
    EXPECT_GT(bar->value(), 25);
    EXPECT_LT(bar->value(), 75);
    const int at = bar->value();
    // The arrows move the window by a record, the selected record staying selected.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0049"));
    EXPECT_EQ(view.selectedRow(), 5);
    EXPECT_EQ(bar->value(), at - 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0051"));
    EXPECT_EQ(view.selectedRow(), 3);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(codeAt(0), code(51 + n));
    EXPECT_EQ(bar->value(), at + 1 + n);
    // The wheel: three records a notch.
    wheel(120);
    EXPECT_EQ(codeAt(0), code(48 + n));
    wheel(-120);
    EXPECT_EQ(codeAt(0), code(51 + n));

    // At the top the arrow up reads nothing more.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));
    EXPECT_EQ(bar->value(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0001"));

    // A drag of the thumb to the middle goes about halfway; to the bottom, to the end.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() / 2);
    bar->setSliderDown(false);
    EXPECT_GT(codeNumber(0), 25);
    EXPECT_LT(codeNumber(0), 75);
    EXPECT_EQ(int(view.RecList().size()), n);
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    EXPECT_EQ(codeAt(n - 1), QStringLiteral("M0100"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LookupListViewTest, TypingInTheListGoesToTheKey)
{
    fill(500);
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // Letters typed one after another make one key, however slowly the machine takes them;
    // small letters find the capitals.
    const int interval = QApplication::keyboardInputInterval();
    const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    QApplication::setKeyboardInputInterval(3600 * 1000);
    QTest::keyClicks(&view, QStringLiteral("m03"));
    EXPECT_EQ(codeAt(view.selectedRow()), QStringLiteral("M0300"));
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    // After a pause a new key starts; past the last key, the last record.
    QApplication::setKeyboardInputInterval(1);
    QTest::qWait(10);
    QTest::keyClicks(&view, QStringLiteral("Z"));
    EXPECT_EQ(codeAt(view.selectedRow()), QStringLiteral("M0500"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LookupListViewTest, MarksLastWhileTheWindowMoves)
{
    fill(200);
    view.LookupStart(&file, keys::MSG::Code, QString(), 0);
    QTest::keyRelease(&view, Qt::Key_Insert);
    ASSERT_TRUE(view.RecList()[0].Selected);
    QTest::keyClick(&view, Qt::Key_PageDown);
    for (const lookup_record_type& e : view.RecList())
        EXPECT_FALSE(e.Selected);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_TRUE(view.RecList()[0].Selected);
    EXPECT_FALSE(view.RecList()[1].Selected);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xFF, 0xD0));
    // Insert on the last row of the screen marks it and reads the next record in.
    const int n = rows();
    view.selectRow(n - 1);
    view.setCurrentIndex(view.model()->index(n - 1, 0));
    QTest::keyRelease(&view, Qt::Key_Insert);
    EXPECT_EQ(codeAt(0), QStringLiteral("M0002"));
    EXPECT_TRUE(view.RecList()[size_t(n - 2)].Selected);
    EXPECT_EQ(view.selectedRow(), n - 1);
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

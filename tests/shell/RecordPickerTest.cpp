// The in-form picker over a real notes file of a dialog, driven offscreen: over a box, in a
// box's layout in place of what it shows, with a list the dialog keeps, and a kept list over
// its box's fields.
#include "shell/RecordPicker.h"

#include "data/KBL.h"
#include "data/Msg_Dat.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/RecordBrowser.h"
#include "support/CompanyFolders.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Holds the least a pick needs: a box of 400 by 240 in a larger window, one label at index 0 of
// the box's layout, and the notes file in ldBtr. Qt parents own the box and the label, so the
// tests use the plain pointers only while the dialog lives.
class TPickDialog : public TLookupForm {
public:
    TPickDialog() : TLookupForm(nullptr, QStringLiteral("TestPick"), {bbiPREV, bbiSAVE, bbiCANCEL, _bbiEXIT})
    {
        resize(400, 300);
        box = new QWidget(this);
        box->setGeometry(0, 0, 400, 240);
        auto* layout = new QVBoxLayout(box);
        covered = new QLabel(QStringLiteral("Eilutės"), box);
        layout->addWidget(covered);
        ControlsBuilt();
        // The file has to be open before Btr hands it out below. The requests carry this same
        // ldBtr, so a test that searches or deletes through it acts on the very file the list is
        // reading.
        OpenBtrs({dbMSG});
        ldBtr = Btr(dbMSG);
    }

    QWidget* box;
    QLabel* covered;
};

// aRecord must point at a whole message_record_type. Both the row captions and the words in told
// come from here, so the two can be compared directly.
QString codeOf(const void* aRecord) { return Kbl2String(static_cast<const message_record_type*>(aRecord)->Code.raw()); }

class RecordPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TxBtrieve* file = dialog.ldBtr;
        for (const char* c : {"A1", "B2", "C3"}) {
            auto* rec = static_cast<message_record_type*>(file->Data());
            // Clears the whole record first, so it carries only the two fields set below, whatever
            // the buffer held before.
            std::memset(rec, 0, sizeof *rec);
            rec->Code.setRaw(QByteArray(c));
            // Only B2 gets 'T'. The test that accepts just 'N' therefore loses the middle row and
            // keeps A1 and C3.
            rec->Warning = c[0] == 'B' ? 'T' : 'N';
            file->InsertRecord();
        }
        dialog.show();
        // Delivers the pending show and layout events, so the tests read geometry and visibility
        // from a settled window.
        QApplication::processEvents();
    }

    // A request from aStart that records what the caller is told.
    vx::PickRequest request(const QString& aStart)
    {
        vx::PickRequest r;
        r.File = dialog.ldBtr;
        // This key orders the rows by code, and Start is looked up on it: "B" is enough to land on
        // B2.
        r.Key = TKeyNumber(1);
        r.Start = aStart;
        r.Columns = {{QStringLiteral("Kodas")}, {100}, [](const void* aRecord, TLookupItem& aItem) {
                         aItem.Caption = codeOf(aRecord);
                     }};
        // The callbacks append to told, so one list comparison checks both what was called and in
        // which order. They capture the fixture and must not run after it is gone.
        r.Picked = [this](const void* aRecord) { told << QStringLiteral("picked ") + codeOf(aRecord); };
        r.Cancelled = [this] { told << QStringLiteral("cancelled"); };
        r.Closed = [this] { told << QStringLiteral("closed"); };
        return r;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->data(list->model()->index(r, 0)).toString();
        return out;
    }

    // Members are built in this order and destroyed in reverse: the folders exist before the
    // dialog opens its file, and the dialog is gone before they are removed.
    vxtest::TempInstall install;
    vxtest::CompanyFolders folders{install};
    vxtest::MessageBoxRecorder boxes;
    TPickDialog dialog;
    // The picker takes this pointer by reference. It sets it on Start and, unless the list is a
    // kept one, makes it null again when the pick ends, so rows() may be called only in between.
    TLookupListView* list = nullptr;
    QStringList told;
};

TEST_F(RecordPickerTest, SaveAndCancelCloseTheListBeforeTheCallerIsTold)
{
    struct Case {
        TsbName Button;
        QStringList Told;
    } cases[] = {{bbiSAVE, {QStringLiteral("picked B2"), QStringLiteral("closed")}},
                 {bbiCANCEL, {QStringLiteral("cancelled"), QStringLiteral("closed")}}};
    vx::RecordPicker picker(dialog, list);
    // Read before Start, because the picker puts its own hint on the button while the list is
    // open.
    const QString saveHint = dialog.Button(bbiSAVE)->toolTip();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Button));
        told.clear();
        vx::PickRequest r = request(QStringLiteral("B"));
        // The panel is the dialog's own again when the caller hears of the pick.
        r.Closed = [this, saveHint] {
            told << QStringLiteral("closed");
            EXPECT_EQ(list, nullptr);
            EXPECT_EQ(dialog.Button(bbiSAVE)->toolTip(), saveHint);
        };
        picker.Start(dialog.box, "LookupNotes", r);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(picker.Open());
        EXPECT_EQ(list->objectName(), QStringLiteral("LookupNotes"));
        EXPECT_EQ(dialog.Button(bbiSAVE)->toolTip(), QStringLiteral("Pasirinkti"));
        EXPECT_EQ(dialog.Button(bbiCANCEL)->toolTip(), QStringLiteral("Grįžti"));
        EXPECT_EQ(list->geometry(), dialog.box->contentsRect());
        EXPECT_TRUE(dialog.covered->isVisible()) << "a list over the box hides nothing";
        QApplication::processEvents();
        // value() returns an empty text for a row out of range, so a list with nothing selected
        // fails this comparison instead of reading past the rows.
        EXPECT_EQ(rows().value(list->selectedRow()), QStringLiteral("B2"));
        dialog.ClickNavButton(c.Button);
        EXPECT_FALSE(picker.Open());
        EXPECT_EQ(told, c.Told);
    }
}

TEST_F(RecordPickerTest, ARefusedRecordIsNotListed)
{
    vx::RecordPicker picker(dialog, list);
    vx::PickRequest r = request(QString());
    r.Accept = [](const void* aRecord) { return static_cast<const message_record_type*>(aRecord)->Warning == 'N'; };
    picker.Start(dialog.box, "LookupNotes", r);
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A1"), QStringLiteral("C3")}));
    // Ends the pick while the fixture's callbacks can still be called; End reports a cancel and
    // then the close.
    picker.End();
}

TEST_F(RecordPickerTest, InTheLayoutTheCoveredWidgetsComeBack)
{
    vx::RecordPicker picker(dialog, list);
    vx::PickRequest r = request(QStringLiteral("C"));
    r.Picked = nullptr;
    // The position depends on how the file stored the record, so only whether it is nonzero is
    // recorded. True is written as 1, which makes the expected text "at 1 on key 1".
    r.PickedAt = [this](int32_t aPosition, TKeyNumber aKey) {
        told << QStringLiteral("at %1 on key %2").arg(aPosition != 0).arg(aKey.number());
    };
    picker.Start(vx::PickPlace{dialog.box, true, {dialog.covered}}, "LookupNotes", r);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(dialog.covered->isVisible());
    // The hidden label keeps index 0 in the layout, so the list added after it is at 1.
    EXPECT_EQ(dialog.box->layout()->indexOf(list), 1);
    QApplication::processEvents();
    picker.DblClick();
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(dialog.covered->isVisible());
    EXPECT_EQ(told, (QStringList{QStringLiteral("at 1 on key 1"), QStringLiteral("closed")}));
}

TEST_F(RecordPickerTest, AKeptListStaysHiddenAndDisabledBetweenPicks)
{
    list = vx::makeRecordBrowser(dialog.box, "LookupKept");
    dialog.box->layout()->addWidget(list);
    // A second copy of the pointer shows after each pick that the picker has neither replaced the
    // kept list nor cleared the caller's pointer.
    TLookupListView* const kept = list;
    vx::RecordPicker picker(dialog, list, vx::keptList);
    EXPECT_FALSE(picker.Open());
    // The second round shows that a list hidden and disabled by the first pick works again. "A"
    // ends in "picked A1" and "C" in "picked C3".
    for (const char* start : {"A", "C"}) {
        told.clear();
        picker.Start(vx::PickPlace{dialog.box, true, {dialog.covered}}, "ignored", request(QLatin1String(start)));
        EXPECT_TRUE(picker.Open());
        EXPECT_TRUE(kept->isEnabled());
        EXPECT_FALSE(dialog.covered->isVisible());
        QApplication::processEvents();
        picker.DblClick();
        EXPECT_EQ(list, kept);
        EXPECT_EQ(kept->objectName(), QStringLiteral("LookupKept"));
        EXPECT_FALSE(kept->browsing());
        EXPECT_FALSE(kept->isEnabled());
        EXPECT_FALSE(kept->isVisible());
        EXPECT_TRUE(dialog.covered->isVisible());
        EXPECT_EQ(told, (QStringList{QStringLiteral("picked ") + QLatin1String(start) + (start[0] == 'A' ? "1" : "3"),
                                     QStringLiteral("closed")}));
    }
}

TEST_F(RecordPickerTest, AListStartsAtARecordAndADropTellsOnlyTheClose)
{
    TxBtrieve* file = dialog.ldBtr;
    // The buffer starts as zeros and only the two characters of the code are copied in. The search
    // leaves the position of C3 in at, which StartAt then takes in place of a start text.
    TKeyBuff key{};
    std::memcpy(key, "C3", 2);
    int32_t at = 0;
    file->SearchRecord(TKeyNumber(1), key, at, file->Data());
    ASSERT_TRUE(file->IsamOK);
    vx::RecordPicker picker(dialog, list);
    vx::PickRequest r = request(QString());
    r.StartAt = at;
    picker.Start(dialog.box, "LookupNotes", r);
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(rows().value(list->selectedRow()), QStringLiteral("C3"));
    picker.Drop();
    EXPECT_FALSE(picker.Open());
    // Drop tells neither a pick nor a cancel, unlike End, which tells "cancelled" before "closed".
    EXPECT_EQ(told, QStringList{QStringLiteral("closed")});
}

TEST_F(RecordPickerTest, RegressARecordGoneMeanwhilePicksNothing)
{
    vx::RecordPicker picker(dialog, list);
    picker.Start(dialog.box, "LookupNotes", request(QStringLiteral("B")));
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    TxBtrieve* file = dialog.ldBtr;
    // Makes the selected record the file's current one, so the deletion removes B2 while the open
    // list still shows it. The pick then finds no record and only the close is told.
    ASSERT_TRUE(file->GetDirect(list->chosenPosition()));
    file->DeleteRecord();
    EXPECT_NO_THROW(picker.DblClick());
    EXPECT_FALSE(picker.Open());
    EXPECT_EQ(told, QStringList{QStringLiteral("closed")});
}

TEST_F(RecordPickerTest, AKeptListOverItsBoxIsRaisedAndFollowsTheBoxWhileShown)
{
    list = vx::makeRecordBrowser(dialog.box, "LookupOver");
    // A field made after the list lies above it unless the list is raised.
    auto* later = new QLabel(QStringLiteral("Vėliau"), dialog.box);
    later->setGeometry(0, 0, 400, 240);
    later->show();
    TLookupListView* const kept = list;
    vx::RecordPicker picker(dialog, list, vx::keptList);
    // The rectangle is worked out anew at each call. A box of 400 by 240 gives a list at 2,2 of
    // 396 by 236.
    const auto inside = [this] { return dialog.box->rect().adjusted(2, 2, -2, -2); };
    // childAt returns the innermost visible child at the point, which may be a part of the list
    // and not the list itself, hence the ancestor check.
    const auto onTop = [&] {
        QWidget* at = dialog.box->childAt(dialog.box->rect().center());
        return at && (at == kept || kept->isAncestorOf(at));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        picker.Start(vx::overBox(dialog.box), "ignored", request(QStringLiteral("B")));
        ASSERT_TRUE(picker.Open());
        EXPECT_EQ(kept->geometry(), inside());
        EXPECT_TRUE(onTop());
        EXPECT_TRUE(dialog.covered->isVisible()) << "the fields stay beneath";
        // A visible widget gets its resize event at once, so the list's geometry can be compared
        // without running the event loop. In the first round 400 by 240 becomes 440 by 210 here
        // and 380 by 260 after the close.
        dialog.box->resize(dialog.box->width() + 40, dialog.box->height() - 30);
        EXPECT_EQ(kept->geometry(), inside()) << "the list follows the box";
        picker.End();
        EXPECT_FALSE(kept->isVisible());
        // The box changes while the list is closed: the next opening fits it again.
        dialog.box->resize(dialog.box->width() - 60, dialog.box->height() + 50);
    }
    EXPECT_EQ(told, (QStringList{QStringLiteral("cancelled"), QStringLiteral("closed"), QStringLiteral("cancelled"),
                                 QStringLiteral("closed")}));
}

}  // namespace

/*
 * Checks that a form built on TPersistentForm keeps its place and size between openings, using
 * settings in a temporary directory and a pinned screen density so the expected numbers do not
 * depend on the machine. Most tests put a record in the store, or let one form write it on
 * closing, then show a fresh form and compare its geometry. Further cases cover rescaling between
 * densities, unreadable records and places outside the screen. The last two tests leave the store
 * aside and check the stretching of controls and the closing of a form by its OK button.
 */
#include "shell/MyForms.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shell/MessageHook.h"

namespace {

// The design geometry is set in the constructor, before the form is shown, so it stands for the
// state without any user action. The odd sizes 401 and 301 make the rounding visible when the
// density changes.
class SampleForm : public TPersistentForm {
public:
    explicit SampleForm(const QString& name = QStringLiteral("SampleForm")) : TPersistentForm(nullptr, name)
    {
        move(50, 40);
        resize(401, 301);
    }
};

class PersistentForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setPath affects QSettings objects created after it, so it has to run before the first
        // form or helper opens the store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        vx::pinScreenPixelsPerInch(96);
    }
    // The pinned density outlives the form, so it is dropped here before another suite can inherit
    // it.
    void TearDown() override { vx::pinScreenPixelsPerInch(std::nullopt); }

    static QSettings store() { return QSettings(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador")); }
    // Writes the record a closed form would have left behind. With no dpi the PixelsPerInch value
    // is left out, and one already in the store is not removed. The settings object is flushed
    // when it goes out of scope, before the caller makes its form.
    static void storePlace(const QString& form, QRect r, std::optional<int> dpi)
    {
        QSettings s(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
        s.beginGroup(form + QStringLiteral("/Position"));
        s.setValue("Left", r.left());
        s.setValue("Top", r.top());
        s.setValue("Width", r.width());
        s.setValue("Height", r.height());
        if (dpi)
            s.setValue("PixelsPerInch", *dpi);
    }
    // A missing value comes back as an invalid QVariant, whose toInt() is 0, so the non-zero
    // numbers expected by the tests also prove that the value was written.
    static QVariant stored(const QString& value)
    {
        QSettings s(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
        return s.value(QStringLiteral("SampleForm/Position/") + value);
    }
    static int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(PersistentForm, KeyPathNamesMakerProductAndForm)
{
    SampleForm form(QStringLiteral("CustForm"));
    EXPECT_EQ(form.ApplicationKey(), QStringLiteral("Software\\Kevrolith\\Vexador\\CustForm"));
}

TEST_F(PersistentForm, FirstStartKeepsDesignAndWritesNothingUnmoved)
{
    {
        SampleForm form;
        form.show();
        EXPECT_EQ(form.size(), QSize(401, 301));
        // The constructor's own move(50, 40) does not count as a move by the user.
        EXPECT_FALSE(form.moved());
        form.close();
    }
    // The whole store is listed, not just the form's group, so a write under any other name would
    // show up too.
    EXPECT_TRUE(store().allKeys().isEmpty());
}

TEST_F(PersistentForm, UserMoveIsStoredAndRestored)
{
    {
        SampleForm form;
        form.show();
        // Moving after show() is what marks the form as moved and lets close() write the record.
        form.move(120, 90);
        form.resize(500, 320);
        EXPECT_TRUE(form.moved());
        form.close();
    }
    EXPECT_EQ(stored("Left").toInt(), 120);
    EXPECT_EQ(stored("Width").toInt(), 500);
    EXPECT_EQ(stored("Height").toInt(), 320);
    EXPECT_EQ(stored("PixelsPerInch").toInt(), 96);
    SampleForm again;
    again.show();
    EXPECT_EQ(again.pos(), QPoint(120, 90));
    EXPECT_EQ(again.size(), QSize(500, 320));
}

// Size and density are stored as a pair. If 531 were written beside the old 96, the next opening
// would enlarge it again, so an unmoved form leaves 401 at 96 alone, and a moved one writes 531
// together with 120.
TEST_F(PersistentForm, DpiChangeRescalesAndWritesOnlyAfterUserMove)
{
    storePlace(QStringLiteral("SampleForm"), QRect(10, 20, 401, 301), 96);
    vx::pinScreenPixelsPerInch(120);
    {
        SampleForm form;
        form.show();
        // 120 * 401 * 1.06 / 96 = 531.325; 301 * 120 / 96 = 376.25
        EXPECT_EQ(form.size(), QSize(531, 376));
        form.close();
    }
    EXPECT_EQ(stored("Width").toInt(), 401);
    EXPECT_EQ(stored("PixelsPerInch").toInt(), 96);
    {
        SampleForm form;
        form.show();
        // Only the left edge changes, from 10 to 30, and that is enough to count as a move.
        form.move(30, 20);
        form.close();
    }
    EXPECT_EQ(stored("Width").toInt(), 531);
    EXPECT_EQ(stored("Height").toInt(), 376);
    EXPECT_EQ(stored("PixelsPerInch").toInt(), 120);
}

TEST_F(PersistentForm, MissingPixelsPerInchCountsAs96)
{
    storePlace(QStringLiteral("SampleForm"), QRect(10, 20, 200, 100), std::nullopt);
    {
        SampleForm form;
        form.show();
        EXPECT_EQ(QRect(form.pos(), form.size()), QRect(10, 20, 200, 100));
    }
    // The same record is read at another density: the height becomes 100 * 144 / 96 = 150. At 96
    // above, the width stayed 200, so the 1.06 factor is not applied when the densities are equal.
    vx::pinScreenPixelsPerInch(144);
    SampleForm form;
    form.show();
    EXPECT_EQ(form.size(), QSize(318, 150));  // 144 * 200 * 1.06 / 96 = 318
}

TEST_F(PersistentForm, NoKeyAtHighDpiScalesTheDesignSize)
{
    // Without a record the design size is treated as made for 96, and 401 x 301 grows just as a
    // stored size would.
    vx::pinScreenPixelsPerInch(120);
    SampleForm form;
    form.show();
    EXPECT_EQ(form.size(), QSize(531, 376));
}

TEST_F(PersistentForm, UnreadableValueKeepsTheDesign)
{
    storePlace(QStringLiteral("SampleForm"), QRect(10, 20, 200, 100), 96);
    QSettings s(QSettings::UserScope, QStringLiteral("Kevrolith"), QStringLiteral("Vexador"));
    // One bad value discards the whole record: left, width and height are readable here, yet none
    // of them is used.
    s.setValue(QStringLiteral("SampleForm/Position/Top"), QStringLiteral("x"));
    s.sync();
    SampleForm form;
    form.show();
    EXPECT_EQ(QRect(form.pos(), form.size()), QRect(50, 40, 401, 301));
}

TEST_F(PersistentForm, WindowIsKeptAboveScreenBottom)
{
    const int h = screenHeight();
    // With a screen 800 high, a top of 700 plus a height of 200 would end at 900. The form goes to
    // the top of the screen with its height unchanged, not to the lowest place that fits.
    storePlace(QStringLiteral("SampleForm"), QRect(10, h - 100, 300, 200), 96);
    {
        SampleForm form;
        form.show();
        EXPECT_EQ(form.y(), 0);
        EXPECT_EQ(form.height(), 200);
    }
    // Taller than the screen itself, so the height is cut as well: for 800 the stored 840 becomes
    // 768.
    storePlace(QStringLiteral("SampleForm"), QRect(10, 50, 300, h + 40), 96);
    SampleForm form;
    form.show();
    EXPECT_EQ(form.y(), 0);
    EXPECT_EQ(form.height(), h - 32);
}

// A kept place off the work area (a screen made smaller, a window dragged off its corner)
// came back with its title bar out of reach: it is moved in, a place inside is kept. The
// place kept is the frame's corner, the size the window's own.
TEST_F(PersistentForm, RegressAKeptPlaceOutsideTheScreenIsMovedIn)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's extra width is known once a window has been shown, so it is measured on a probe.
    // The probe has its own name and so leaves the SampleForm record alone.
    const int frame = [] {
        SampleForm probe(QStringLiteral("ProbeForm"));
        probe.show();
        return probe.frameGeometry().width() - probe.width();
    }();
    // right() is the last column inside the area, hence the + 1 in the right edge case. For an
    // area of columns 0 to 1279 and a frame of 2, the corner goes to 1280 - 300 - 2 = 978.
    const struct {
        const char* name;
        QRect kept;
        QPoint corner;
        QSize size;
    } cases[] = {
        {"inside stays", {120, 80, 300, 200}, {120, 80}, {300, 200}},
        {"left of the screen", {-60, 80, 300, 200}, {area.left(), 80}, {300, 200}},
        {"above the screen", {120, -45, 300, 200}, {120, area.top()}, {300, 200}},
        {"past the right edge", {area.right() - 100, 80, 300, 200}, {area.right() + 1 - 300 - frame, 80}, {300, 200}},
        {"off the top-left corner", {-500, -400, 300, 200}, area.topLeft(), {300, 200}},
        {"wider than the screen", {-10, 80, area.width() + 50, 200}, {area.left(), 80}, {area.width() - frame, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storePlace(QStringLiteral("SampleForm"), c.kept, 96);
        SampleForm form;
        form.show();
        EXPECT_EQ(form.frameGeometry().topLeft(), c.corner);
        EXPECT_EQ(form.size(), c.size);
        EXPECT_TRUE(area.contains(form.frameGeometry()));
    }
}

// The conversion does not round-trip, because the width gains the factor in both directions: 401
// becomes 531 and then 450. Heights are cut: 376 * 96 / 120 = 300.8 gives 300.
TEST(DpiRescale, WidthRoundsWithFactorHeightTruncates)
{
    struct Case {
        const char* name;
        QSize stored;
        int storedDpi, currentDpi;
        QSize expected;
    } cases[] = {
        {"same dpi unchanged", {401, 301}, 96, 96, {401, 301}},
        {"96 to 120", {401, 301}, 96, 120, {531, 376}},
        {"120 back to 96", {531, 376}, 120, 96, {450, 300}},  // 96*531*1.06/120 = 450.288
        {"half rounds up", {50, 10}, 96, 192, {106, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position 7, 8 passes through unscaled; the size alone is converted.
        EXPECT_EQ(vx::rescaleForDpi(QRect(QPoint(7, 8), c.stored), c.storedDpi, c.currentDpi),
                  QRect(QPoint(7, 8), c.expected));
    }
}

TEST_F(PersistentForm, StretchingScalesControlsFromTheMinimumLayout)
{
    SampleForm form;
    form.setMinimumSize(200, 100);
    // The label is placed while the form has its minimum size, since that size is the base the
    // stretching is measured from.
    form.resize(200, 100);
    auto* label = new QLabel(QStringLiteral("Kodas"), &form);
    label->setGeometry(10, 10, 100, 20);
    form.resize(400, 200);
    // The width is 400 / 200 = 2 times the minimum, so x goes from 10 to 20 and the label's width
    // from 100 to 200. Its y and height stay, although the form is twice as high too.
    form.SetStretched(strHORIZONTAL);
    EXPECT_EQ(form.size(), QSize(400, 200));
    EXPECT_EQ(label->geometry(), QRect(20, 10, 200, 20));
    // Turning stretching off also takes the form back to its minimum size.
    form.SetStretched(0);
    EXPECT_EQ(form.size(), QSize(200, 100));
    EXPECT_EQ(form.Stretched(), 0);
}

// OKClick finds the form to close through the panel holding the button. A button placed directly
// on the form leaves it open.
TEST_F(PersistentForm, OkClickClosesTheFormOfAPanelButton)
{
    TOKForm form(nullptr, QStringLiteral("Chooser"));
    auto* panel = new QFrame(&form);
    auto* button = new QToolButton(panel);
    auto* stray = new QToolButton(&form);
    form.show();
    TOKForm::OKClick(stray);
    EXPECT_TRUE(form.isVisible());
    TOKForm::OKClick(button);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), vx::mrOk);
}

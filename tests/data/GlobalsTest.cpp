/*
 * Checks how the program's start picks its root folder, derives the other folders from it, and
 * sets the working date, price decimals and currency. vx::findProgramRoot takes its inputs as a
 * plain struct, so its cases leave the process environment alone. vx::initGlobals reads
 * VEXADOR_ROOT and writes global variables, so its test sets the variable just around the call and
 * then puts the old value back. The working date comes from a FixedClock, which has to stand
 * before vx::initGnrlDat runs.
 */
#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "support/FixedClock.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// QTemporaryDir deletes the folders when it is destroyed, so the paths are good only while the
// Tree lives.
struct Tree {
    QTemporaryDir dir;
    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    // ASSERT_TRUE returns from mk alone: a failed mkpath is reported, but the calling test runs
    // on.
    void mk(const QString& rel) const { ASSERT_TRUE(QDir(dir.path()).mkpath(rel)); }
};

TEST(Globals, ProgramRootIsFound)
{
    Tree t;
    t.mk(QStringLiteral("VEXADOR/SYS"));
    t.mk(QStringLiteral("VEXADOR/FIRMA/SUB"));
    t.mk(QStringLiteral("OTHER/VEXADOR_NOSYS/a"));
    t.mk(QStringLiteral("vexador/bin"));
    const QString home = t.path(QStringLiteral("home"));

    struct Case {
        const char* name;
        vx::RootSources sources;
        QString root;
    };
    // The sources are the configured root, current folder, program path and home, and an earlier
    // match wins. FIRMA/SUB climbs two levels to VEXADOR; when nothing matches, the result is home
    // plus "/VEXADOR". The configured "elsewhere/" is taken although the test never makes it, and
    // loses its trailing slash.
    const Case cases[] = {
        {"current folder two levels below",
         {std::nullopt, t.path(QStringLiteral("VEXADOR/FIRMA/SUB")), QStringLiteral("/usr/bin/vexador"), home},
         t.path(QStringLiteral("VEXADOR"))},
        {"current folder without SYS falls to the program path",
         {std::nullopt, t.path(QStringLiteral("OTHER/VEXADOR_NOSYS/a")), QStringLiteral("/opt/VEXADOR/bin/vexador"),
          home},
         QStringLiteral("/opt/VEXADOR")},
        {"started elsewhere, root from the program path",
         {std::nullopt, QStringLiteral("/tmp"), t.path(QStringLiteral("VEXADOR/vexador")), home},
         t.path(QStringLiteral("VEXADOR"))},
        {"lower-case marker does not match",
         {std::nullopt, t.path(QStringLiteral("vexador/bin")), t.path(QStringLiteral("vexador/bin/vexador")), home},
         home + QStringLiteral("/VEXADOR")},
        {"configured root wins",
         {t.path(QStringLiteral("elsewhere/")), t.path(QStringLiteral("VEXADOR/FIRMA")),
          QStringLiteral("/opt/VEXADOR/vexador"), home},
         t.path(QStringLiteral("elsewhere"))},
        {"empty configured root is no setting",
         {QString(), QStringLiteral("/tmp"), QStringLiteral("/opt/VEXADOR/vexador"), home},
         QStringLiteral("/opt/VEXADOR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::findProgramRoot(c.sources), c.root);
    }
}

TEST(Globals, FoldersAndStartValues)
{
    Tree t;
    t.mk(QStringLiteral("VEXADOR/SYS"));
    // A null array means the variable was unset, an empty one that it was set to nothing; isNull
    // below keeps the two apart when restoring.
    const QByteArray saved = qgetenv("VEXADOR_ROOT");
    qputenv("VEXADOR_ROOT", t.path(QStringLiteral("VEXADOR")).toUtf8());
    // Wrong on purpose, so that the empty folder and 3.4528 checked below can come only from
    // initGlobals.
    CompanyFolder = QStringLiteral("/x/");
    MoneyDisplayRate = 1;
    vx::initGlobals();
    if (saved.isNull())
        qunsetenv("VEXADOR_ROOT");
    else
        qputenv("VEXADOR_ROOT", saved);

    const QString root = t.path(QStringLiteral("VEXADOR"));
    EXPECT_EQ(ProgramRoot, root);
    EXPECT_EQ(HomeFolder, root + QStringLiteral("/"));
    EXPECT_EQ(SysFolder, root + QStringLiteral("/SYS/"));
    EXPECT_EQ(GeneralFolder, root + QStringLiteral("/GENERAL/"));
    EXPECT_EQ(ArchiveFolder, root + QStringLiteral("/ARCHIVE/"));
    EXPECT_EQ(SpoolFolder, root + QStringLiteral("/SPOOL/"));
    EXPECT_TRUE(CompanyFolder.isEmpty());
    EXPECT_TRUE(CurrentCompanyCode.isEmpty());
    EXPECT_LE(LocaleDateFormat.size(), vx::kLocaleDateFormatMax);
    EXPECT_EQ(LocaleDateFormat, QStringLiteral("yyyy.MM.dd"));  // the built-in picture, not the locale's
    EXPECT_EQ(PurchasePriceDecimals, 4);
    EXPECT_EQ(SalePriceDecimals, 2);
    EXPECT_DOUBLE_EQ(MoneyDisplayRate, 3.4528);
}

TEST(GnrlDat, TodayAndDefaultCurrency)
{
    struct Case {
        QDate day;
        int32_t today;
        const char* currency;
    };
    const Case cases[] = {
        {QDate(2014, 12, 31), 20141231, "LTL"},
        {QDate(2015, 1, 1), 20150101, "EUR"},
        {QDate(2024, 2, 29), 20240229, "EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        // Made anew in each round and gone at its end, so one case's day does not reach the next.
        vxtest::FixedClock clock(c.day);
        AccessState[3] = 0;
        vx::initGnrlDat();
        EXPECT_EQ(TodayDate, c.today);
        EXPECT_EQ(DefaultCurrency, QLatin1String(c.currency));
        EXPECT_EQ(AccessState[3], 2);
        EXPECT_EQ(DbAccessState[5], 2);
    }
}

}  // namespace

// The date edits show and read dates by the company's picture with a four-digit year,
// never by the desktop's locale.
TEST(Globals, TheEditsDateFormatFollowsTheCompanysPicture)
{
    // Letter case does not matter and the order of the parts is kept. A picture that lacks a part,
    // such as "YY.MM", or an empty one gives yyyy-MM-dd.
    const struct {
        const char* picture;
        const char* format;
    } cases[] = {
        {"YY.MM.DD", "yyyy.MM.dd"}, {"DD/MM/YY", "dd/MM/yyyy"}, {"MM-DD-YY", "MM-dd-yyyy"},
        {"YYMMDD", "yyyyMMdd"},     {"yy.mm.dd", "yyyy.MM.dd"}, {"YY.MM", "yyyy-MM-dd"},
        {"", "yyyy-MM-dd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(vx::pictureDateFormat(QByteArray(c.picture)), QString::fromLatin1(c.format));
    }
}

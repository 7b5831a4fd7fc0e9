// The built program vexador started as a new user starts it: a fresh root, the tests' clock
// through VEXADOR_CLOCK, the offscreen platform. The probe plugin (probe/StartProbe.cpp) makes
// and opens the first company in the register the start shows, looks at the company's
// settings and a new invoice, and closes the program; this test reads what it saw and the
// books the program left, from outside the process.
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/ProgramStart.h"
#include "shell/StartUp.h"
#include "support/MessageBoxRecorder.h"
#include "support/ProgramStarted.h"
#include "support/SettingsGuard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QMap<QString, QStringList> readReport(const QString& aFile)
{
    QMap<QString, QStringList> seen;
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return seen;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            seen[QString::fromUtf8(line.left(eq))] << QString::fromUtf8(line.mid(eq + 1));
    }
    return seen;
}

}  // namespace

TEST(ProgramStart, ANewUserWorksOnTheStartDayInTheStartYearsCurrency)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString root = outside.path() + QStringLiteral("/VEXADOR");
    const QString report = outside.path() + QStringLiteral("/probe.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXADOR_ROOT"), root);
    env.insert(QString::fromLatin1(vx::kClockVariable), QStringLiteral("2026-03-15T12:00:00"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VX_PROBE_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vxstartprobe"));
    env.insert(QStringLiteral("VX_PROBE_REPORT"), report);
    env.insert(QStringLiteral("VX_PROBE_SHOT"), outside.path() + QStringLiteral("/invoice.png"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VX_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(240000);
    if (!ended)
        program.kill();
    const QMap<QString, QStringList> seen = readReport(report);
    ASSERT_TRUE(ended) << "the program did not end; it saw: " << seen.keys().join(u' ').toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(seen.value(QStringLiteral("done")), QStringList{QStringLiteral("yes")});
    // A new invoice is dated the start day, which lies in the company's first open year.
    EXPECT_EQ(seen.value(QStringLiteral("invoice-date")), QStringList{QStringLiteral("2026.03.15")});
    EXPECT_EQ(seen.value(QStringLiteral("invoice-currency")), QStringList{QStringLiteral("EUR")});
    // The invoices' currency of the company's settings: the start year's default currency.
    EXPECT_EQ(seen.value(QStringLiteral("invoice-currency-setting")), QStringList{QStringLiteral("EUR")});
    // In the way stood only the notice of a machine without printers and the question of the
    // invoice given up.
    for (const QString& box : seen.value(QStringLiteral("box")))
        EXPECT_TRUE(box == QStringLiteral("DĖMESIO: neinstaliuotas nei vienas printeris!") ||
                    box == QStringLiteral("Sąskaita: Pakeitimai bus neišsaugoti"))
            << box.toStdString();

    // The books as the program left them: the company it registered, its first open year the
    // year of the start day.
    vxtest::SettingsGuard guard;
    vxtest::MessageBoxRecorder boxes;
    vxtest::startProgramOn(root);
    ASSERT_TRUE(vx::chooseDefaultCompany()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(CurrentCompanyCode.text().trimmed(), QStringLiteral("MANO"));
    LoadGnrlSettings();
    EXPECT_EQ(PeriodDates.BegDate, 20260101);
    EXPECT_EQ(PeriodDates.YearPeriods[0][11].EndDate, 20261231);
    vx::freeSettingsFile();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

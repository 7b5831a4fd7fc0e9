#include "shell/ProgramStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTranslator>

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/SystemClock.h"
#include "data/VxError.h"
#include "shell/MyDlgs.h"
#include "shell/Password.h"
#include "shell/ShippedTemplates.h"
#include "shell/StartUp.h"
#include "shell/ToolkitTranslations.h"

namespace vx {

namespace {

// Once per application object: a second start in one process (a test's) adds no catalogue.
void installTranslationsOnce()
{
    static QPointer<QTranslator> installed;
    if (!installed)
        installed = installToolkitTranslations();
}

// False, told in a box, when the value is set but names no moment.
bool pinClockFromEnvironment()
{
    if (!qEnvironmentVariableIsSet(kClockVariable))
        return true;
    const QString value = qEnvironmentVariable(kClockVariable);
    QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
    if (!moment.isValid())
        if (const QDate day = QDate::fromString(value, Qt::ISODate); day.isValid())
            moment = QDateTime(day, QTime(12, 0));
    if (!moment.isValid()) {
        ShowError(QStringLiteral("Netinkama %1 reikšmė \"%2\": laukiama data ar data ir laikas (2026-03-15T12:00).")
                      .arg(QLatin1String(kClockVariable), value));
        return false;
    }
    setClockOverride(moment);
    return true;
}

}  // namespace

ProgramStart startProgram(const ProgramStartSetup& aSetup)
{
    ProgramStart start;
    installTranslationsOnce();
    initGlobals();
    if (aSetup.Root)
        setProgramRoot(*aSetup.Root);
    if (!pinClockFromEnvironment())
        return start;
    start.FreshInstallation = !QDir(SysFolder).exists();
    if (QString fault; !layOutRoot(ProgramRoot, &fault)) {
        ShowError(QStringLiteral("Nepavyko sukurti programos katalogo %1: %2 Programos katalogą galima nurodyti aplinkos "
                                 "kintamuoju VEXADOR_ROOT.")
                      .arg(ProgramRoot, fault));
        return start;
    }
    try {
        layShippedTemplates(GeneralFolder);
    } catch (const Error& e) {
        ShowError(e.message());  // the program runs on; a print from that template names the file
    }
    start.Switches = readStartSwitches(aSetup.Arguments);
    applyStartSwitches(start.Switches);
    initGnrlDat();  // the working date, the default currency and the access states
    RegisterPasswordForm();
    start.Started = true;
    return start;
}

}  // namespace vx

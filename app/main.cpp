// The program vexador.
#include "shell/main.h"

#include <QPrinterInfo>

#include "data/Globals.h"
#include "shell/GlobalHandler.h"
#include "shell/MyDlgs.h"
#include "shell/StartSwitches.h"
#include "shell/StartUp.h"

int main(int argc, char** argv)
{
    TVexaApplication app(argc, argv);  // every uncaught exception ends in "KLAIDA"
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    vx::initGlobals();
    if (!vx::layOutRoot(ProgramRoot)) {
        ShowError(QStringLiteral("Nepavyko sukurti katalogo %1").arg(ProgramRoot));
        return 1;
    }
    const vx::StartSwitches switches = vx::readStartSwitches(QCoreApplication::arguments());
    vx::applyStartSwitches(switches);
    TMainForm mainForm;
    vx::warnWhenNoPrinter(QPrinterInfo::availablePrinterNames());
    if (switches.iScale != 100)
        vx::scaleWindow(mainForm, switches.iScale);
    mainForm.show();
    return app.exec();
}

// The program vexador.
#include "shell/main.h"

#include "data/Globals.h"
#include "shell/GlobalHandler.h"
#include "shell/StartSwitches.h"

int main(int argc, char** argv)
{
    TVexaApplication app(argc, argv);  // every uncaught exception ends in "KLAIDA"
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    vx::initGlobals();
    const vx::StartSwitches switches = vx::readStartSwitches(QCoreApplication::arguments());
    vx::applyStartSwitches(switches);
    TMainForm mainForm;
    if (switches.iScale != 100)
        vx::scaleWindow(mainForm, switches.iScale);
    mainForm.show();
    return app.exec();
}

// The program vexador.
#include "shell/main.h"

#include <QPrinterInfo>
#include <QTimer>

#include "data/Gnrl_Dat.h"
#include "shell/GlobalHandler.h"
#include "shell/MyDlgs.h"
#include "shell/ProgramStart.h"
#include "shell/StartUp.h"

int main(int argc, char** argv)
{
    TVexaApplication app(argc, argv);  // every uncaught exception ends in "KLAIDA"
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    const vx::ProgramStart start = vx::startProgram({.Arguments = QCoreApplication::arguments(), .Root = {}});
    if (!start.Started)
        return 1;
    TMainForm mainForm;
    if (start.Switches.iScale != 100)
        vx::scaleWindow(mainForm, start.Switches.iScale);
    mainForm.setWindowTitle(QStringLiteral("minutėlę..."));
    mainForm.show();
    // The start proper runs from the event loop, once the window is on the screen.
    QTimer::singleShot(0, &mainForm, [&mainForm, fresh = start.FreshInstallation] {
        if (!vx::runStartUp(mainForm, fresh)) {
            QCoreApplication::exit(1);
            return;
        }
        // After the start has raised the main window, so that the notice stands in front of it.
        vx::warnWhenNoPrinter(QPrinterInfo::availablePrinterNames(), &mainForm);
    });
    const int exitCode = app.exec();
    vx::freeSettingsFile();
    vx::closeDescriptionFile();
    return exitCode;
}

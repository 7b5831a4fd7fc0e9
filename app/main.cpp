// The program vexador.
#include "shell/main.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTimer>

#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "shell/GlobalHandler.h"
#include "shell/MyDlgs.h"
#include "shell/Password.h"
#include "shell/ShippedTemplates.h"
#include "shell/StartSwitches.h"
#include "shell/StartUp.h"
#include "shell/ToolkitTranslations.h"

int main(int argc, char** argv)
{
    TVexaApplication app(argc, argv);  // every uncaught exception ends in "KLAIDA"
    QApplication::setApplicationName(QStringLiteral("Vexador"));
    vx::installToolkitTranslations();
    vx::initGlobals();
    const bool freshInstallation = !QDir(SysFolder).exists();
    if (!vx::layOutRoot(ProgramRoot)) {
        ShowError(QStringLiteral("Nepavyko sukurti katalogo %1").arg(ProgramRoot));
        return 1;
    }
    try {
        vx::layShippedTemplates(GeneralFolder);
    } catch (const vx::Error& e) {
        ShowError(e.message());  // the program runs on; a print from that template names the file
    }
    const vx::StartSwitches switches = vx::readStartSwitches(QCoreApplication::arguments());
    vx::applyStartSwitches(switches);
    RegisterPasswordForm();
    TMainForm mainForm;
    if (switches.iScale != 100)
        vx::scaleWindow(mainForm, switches.iScale);
    mainForm.setWindowTitle(QStringLiteral("minutėlę..."));
    mainForm.show();
    // The start proper runs from the event loop, once the window is on the screen.
    QTimer::singleShot(0, &mainForm, [&mainForm, freshInstallation] {
        if (!vx::runStartUp(mainForm, freshInstallation)) {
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

/*
 * Reads the command line into a plain value without touching any global; applyStartSwitches() then
 * puts the spreadsheet and spool switches in force. The scale is not among them: the caller has to
 * hand it to scaleWindow() for the window concerned.
 */
#include "shell/StartSwitches.h"

#include <QWidget>

#include "data/Globals.h"

bool ExcelSwitch = false;

namespace vx {

StartSwitches readStartSwitches(const QStringList& arguments)
{
    StartSwitches result;
    const QString scale = QStringLiteral("SCALE=");
    const QString spool = QStringLiteral("SPOOL=<");
    for (const QString& argument : arguments) {
        if (const qsizetype at = argument.indexOf(scale); at >= 0) {
            // The number ends at the first space: "SCALE=125 EXCEL=YES" in one argument yields
            // 125, while "SCALE=125%" is no integer and yields 100.
            const QString number = argument.mid(at + scale.size()).section(QLatin1Char(' '), 0, 0);
            bool ok = false;
            const int value = number.toInt(&ok);
            result.iScale = ok ? value : 100;
        }
        if (argument.contains(QStringLiteral("EXCEL=YES")))
            result.excel = true;
        if (const qsizetype at = argument.indexOf(spool); at >= 0) {
            const qsizetype start = at + spool.size();
            const qsizetype end = argument.indexOf(QLatin1Char('>'), start);
            // Without the closing bracket the switch is ignored, and a folder from an earlier
            // argument stands.
            if (end >= 0) {
                QString folder = argument.mid(start, end - start);
                // Spool files are named by appending to the folder.
                if (!folder.endsWith(QLatin1Char('/')))
                    folder += QLatin1Char('/');
                result.spoolFolder = folder;
            }
        }
    }
    return result;
}

void applyStartSwitches(const StartSwitches& switches)
{
    ExcelSwitch = switches.excel;
    if (switches.spoolFolder)
        SpoolFolder = *switches.spoolFolder;
}

}  // namespace vx

void vx::scaleWindow(QWidget& window, int percent)
{
    if (percent <= 0)
        return;
    const double factor = percent / 100.0;
    QFont font = window.font();
    // A font sized in pixels reports -1 points and keeps its size.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    window.setFont(font);
    window.resize(int(window.width() * factor), int(window.height() * factor));
}

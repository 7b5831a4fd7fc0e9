#pragma once
// The program's command-line switches: "SCALE=" with a percentage, "EXCEL=YES" and
// "SPOOL=<folder>". Every argument, the program path included, is searched for each
// switch anywhere in it; a later argument wins. Read once at start, before the main
// window is scaled; the user-interface thread only.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

extern bool ExcelSwitch;  // spreadsheet output offered without looking for a spreadsheet program

namespace vx {

struct StartSwitches {
    int iScale = 100;                    // percentage; 100 when absent or not a number
    bool excel = false;
    std::optional<QString> spoolFolder;  // with a closing "/"
};

StartSwitches readStartSwitches(const QStringList& arguments);
// Sets ExcelSwitch and, when given, SpoolFolder.
void applyStartSwitches(const StartSwitches& switches);
// Scales a window's size and font by percent / 100.
void scaleWindow(QWidget& window, int percent);

}  // namespace vx

#pragma once
// What the program does before its first window, in one place: the toolkit's Lithuanian
// texts, the root and its folders, the shipped templates, the start switches, the clock a
// test run pins (VEXADOR_CLOCK), the working date, the default currency and the access
// states, the password form's registration. main() runs it once; the tests' fixtures run
// the same function on their own root under their own clock, and set none of these values
// by hand. UI thread only.
#include "shell/StartSwitches.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

struct ProgramStartSetup {
    QStringList Arguments;        // the command line: its start switches
    std::optional<QString> Root;  // the installation root; unset: found as the program finds it
};

struct ProgramStart {
    bool Started = false;            // false: told in a box, and the program ends
    bool FreshInstallation = false;  // there was no SYS folder under the root
    StartSwitches Switches;
};

// The environment value that pins the program's clock for a whole run: an ISO 8601 date
// or date and time. A value that is not one is refused and the program does not start.
inline constexpr char kClockVariable[] = "VEXADOR_CLOCK";

ProgramStart startProgram(const ProgramStartSetup& aSetup);

}  // namespace vx

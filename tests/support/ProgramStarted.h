#pragma once
// The program's own start (vx::startProgram) on a test's installation root, under whatever
// clock the test has pinned: the folders, the templates, the working date and every other
// start value as the program sets them. No fixture sets one of them by hand.
#include "shell/ProgramStart.h"

#include <stdexcept>

namespace vxtest {

// aArguments: the command line's start switches ("SPOOL=<folder>" ...).
inline void startProgramOn(const QString& aRoot, const QStringList& aArguments = {})
{
    if (!vx::startProgram({.Arguments = aArguments, .Root = aRoot}).Started)
        throw std::runtime_error("the program's start failed on the test's root");
}

}  // namespace vxtest

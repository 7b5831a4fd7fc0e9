#pragma once
// Keeps the program's root and folder globals and puts every one back as it found it when it
// goes. A root put back through vx::setProgramRoot is not the same: an empty root, as a test
// program starts with, comes back as "/" with its folders "/SYS/" and so on.
#include "data/Globals.h"

#include <QString>
#include <array>
#include <cstddef>

namespace vxtest {

class ProgramFolders {
public:
    ProgramFolders()
    {
        for (std::size_t i = 0; i < kept_.size(); ++i)
            saved_[i] = *kept_[i];
    }
    ~ProgramFolders()
    {
        for (std::size_t i = 0; i < kept_.size(); ++i)
            *kept_[i] = saved_[i];
    }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

private:
    const std::array<QString*, 7> kept_{&ProgramRoot, &HomeFolder,  &SysFolder,    &GeneralFolder,
                                        &ArchiveFolder, &SpoolFolder, &CompanyFolder};
    std::array<QString, 7> saved_;
};

}  // namespace vxtest

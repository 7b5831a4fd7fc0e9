#pragma once
// Saves the program's folder, company and settings globals and puts them back when it goes,
// so that a test which opens a company or changes a settings record leaves the next test
// the globals it found.
#include "data/Fld_Dat.h"
#include "data/Period_Dat.h"
#include "support/ProgramFolders.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace vxtest {

class SettingsGuard {
public:
    SettingsGuard();
    ~SettingsGuard();
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    ProgramFolders folders_;
    QString currency_;
    code_type code_{};
    int32_t today_;
    double displayRate_;
    period_dates_record_type periods_;
    std::vector<QByteArray> records_;  // in the order of settingsRecords()
};

}  // namespace vxtest

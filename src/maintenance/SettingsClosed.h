#pragma once
// The company's settings file lets go of its table for a run that replaces it (a restore, the
// re-creation of the data files), and is opened and loaded again however the run ends: by the
// run itself through reload(), so that a failure to load is the run's own, or else at the end
// of the scope, while another failure is under way, which is then the one reported.
#include "data/Gnrl_Dat.h"
#include "data/TxBtrieve.h"
#include "data/VxError.h"

namespace vx {

class SettingsClosed {
public:
    SettingsClosed()
    {
        if (SettingsFile)
            SettingsFile->Close();
    }
    ~SettingsClosed()
    {
        if (!reloaded_)
            try {
                LoadGnrlSettings();
            } catch (const Error&) {
            }
    }
    SettingsClosed(const SettingsClosed&) = delete;
    SettingsClosed& operator=(const SettingsClosed&) = delete;

    void reload()
    {
        LoadGnrlSettings();
        reloaded_ = true;
    }

private:
    bool reloaded_ = false;
};

}  // namespace vx

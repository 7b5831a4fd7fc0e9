#pragma once
// A record dialog of an owner over a main file that keeps the refresh messages it hears, for the
// tests of the tools that tell the other dialogs.
#include "shell/Lookup.h"
#include "shell/Messages.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vxtest {

class RefreshListener : public TPookupForm {
public:
    RefreshListener(QWidget* aOwner, db_type aDb) : TPookupForm(aOwner, QStringLiteral("TListener"), {bbiSAVE})
    {
        OpenBtrs({aDb});
        ldBtr = Btr(aDb);
    }
    void WMDbChanged(const TWindowMessage& m) override { heard.emplace_back(m.WParam, m.LParam); }
    // wParam and lParam of each WM_DBCHANGED.
    std::vector<std::pair<std::intptr_t, std::intptr_t>> heard;
};

}  // namespace vxtest

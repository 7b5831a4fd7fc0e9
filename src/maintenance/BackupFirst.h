#pragma once
// The destructive gate whose question offers a backup first: on that answer the company's
// archive is written as the backup window writes it (the next name in the archive folder,
// the same run), and only then does the tool go on. UI thread only.
#include <QString>

#include <functional>

class TLookupForm;

namespace vx {

// GoOn false for "Ne", or when the backup asked for was stopped by aGoOn (nothing is then
// written). Archive: the archive written first, for the window to tell; empty when none. A
// backup that fails raises, and the tool does not go on.
struct GateOutcome {
    bool GoOn = false;
    QString Archive;
};
GateOutcome ConfirmWithBackupFirst(TLookupForm& aForm, const QString& aWhat, const QString& aCompanyFolder,
                                   const std::function<bool()>& aGoOn);

}  // namespace vx

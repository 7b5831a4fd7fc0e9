#pragma once
// The destructive gate whose question offers a backup first: on that answer the company's
// archive is written as the backup window writes it (the next name in the archive folder,
// the same run) and told in the window, and only then does the tool go on. UI thread only.
#include <QString>

#include <functional>

class TLookupForm;

namespace vx {

// True: go on. False for "Ne", or when the backup asked for was stopped by aGoOn (nothing is
// then written). A backup that fails raises, and the tool does not go on.
bool ConfirmWithBackupFirst(TLookupForm& aForm, const QString& aWhat, const QString& aCompanyFolder,
                            const std::function<bool()>& aGoOn);

}  // namespace vx

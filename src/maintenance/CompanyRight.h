#pragma once
// CheckCompanyRight: the access right of one registered company, asked in the record dialogs'
// password box. The open company answers through its own gate (its states kept as ever);
// another company is asked by the "PASSWORDS" record of its settings file, verified as the
// open company's are (hashes and entries of earlier versions), and the open company's
// entries and states are never touched. A company without a settings file, or whose file
// has no "PASSWORDS" record, grants the right. Raises error 1025 when refused. UI thread only.
#include "shell/AccessGate.h"

#include <QString>

class TLookupForm;

namespace vx {

bool CheckCompanyRight(TLookupForm& aForm, const QString& aFolder, access_type aRight);

}  // namespace vx

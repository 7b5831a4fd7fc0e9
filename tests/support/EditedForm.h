#pragma once
// A record dialog with edits, for tests of the tools that ask the other record dialogs to close:
// it closes only when allowed to, and counts how often it was asked.
#include "shell/Lookup.h"

namespace vxtest {

class TEditedForm : public TPookupForm {
public:
    explicit TEditedForm(QWidget* aOwner) : TPookupForm(aOwner, QStringLiteral("TEditedForm"), {bbiCANCEL}) {}
    bool mayClose = false;
    int asked = 0;

protected:
    bool FormCloseQuery() override
    {
        ++asked;
        return mayClose;
    }
};

}  // namespace vxtest

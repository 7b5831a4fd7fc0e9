#include "shell/DestructiveGate.h"

#include "shell/Lookup.h"
#include "shell/MyDlgs.h"

namespace vx {

bool ConfirmDestructive(TLookupForm& aForm, bool aAlreadyAsked, const QString& aWhat)
{
    aForm.CheckLicence(pwCONTROL);
    if (aAlreadyAsked)
        return true;
    const QString question = QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?");
    return ConfirmYesNo(aWhat.isEmpty() ? question : aWhat + QStringLiteral("\n\n") + question) == mrYes;
}

}  // namespace vx

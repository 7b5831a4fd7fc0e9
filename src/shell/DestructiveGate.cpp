#include "shell/DestructiveGate.h"

#include "shell/Lookup.h"
#include "shell/MyDlgs.h"

namespace vx {

bool ConfirmDestructive(TLookupForm& aForm, bool aAlreadyAsked)
{
    aForm.CheckLicence(pwCONTROL);
    if (aAlreadyAsked)
        return true;
    return ConfirmYesNo(QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?")) == mrYes;
}

}  // namespace vx

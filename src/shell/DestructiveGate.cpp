/*
 * Puts a licence check and a question before tools that change company data. Both entry points
 * check first and ask second, so a refused user never sees the question.
 */
#include "shell/DestructiveGate.h"

#include "shell/Lookup.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"

namespace vx {

namespace {

QString question(const QString& aWhat)
{
    const QString q = QStringLiteral("Šis veiksmas pakeis įmonės duomenis. Ar Jūs įsitikinęs?");
    return aWhat.isEmpty() ? q : aWhat + QStringLiteral("\n\n") + q;
}

}  // namespace

bool ConfirmDestructive(TLookupForm& aForm, bool aAlreadyAsked, const QString& aWhat)
{
    aForm.CheckLicence(pwCONTROL);
    // An earlier answer saves the question, not the licence check above.
    if (aAlreadyAsked)
        return true;
    return ConfirmYesNo(question(aWhat)) == mrYes;
}

GateAnswer AskDestructive(TLookupForm& aForm, const QString& aWhat)
{
    aForm.CheckLicence(pwCONTROL);
    switch (ConfirmYesBackupNo(question(aWhat))) {
    case mrYes: return GateAnswer::Yes;
    case mrBackupFirst: return GateAnswer::BackupFirst;
    // An answer other than the two above counts as No.
    default: return GateAnswer::No;
    }
}

}  // namespace vx

#include "maintenance/CompanyRight.h"

#include "data/BtrFiles.h"
#include "data/Globals.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Passwords.h"
#include "data/Vexa_DB.h"
#include "data/lBtrieve.h"
#include "maintenance/CompanyCopy.h"
#include "shell/Lookup.h"

namespace vx {

bool CheckCompanyRight(TLookupForm& aForm, const QString& aFolder, access_type aRight)
{
    if (!CompanyFolder.isEmpty() && sameStore(CompanyFolder, aFolder))
        return aForm.CheckLicence(aRight);
    const QString settings = aFolder + dataFileName(dbGNRL);
    if (!btrFileExists(settings))
        return true;
    QByteArray passwords(PasswordTable::recordSize(kAccessTypeCount), '\0');
    {
        TBtrieve file;
        file.SetName(String2Kbl(settings));
        file.Open();
        const std::optional<StoredGnrl> stored = readStoredGnrlOf(file, QByteArrayLiteral("PASSWORDS"));
        if (!stored) {
            file.Close();
            return true;
        }
        getGnrl([&](const QByteArray& aKeyWord) { return readStoredGnrlOf(file, aKeyWord); },
                QByteArrayLiteral("PASSWORDS"), uint16_t(passwords.size()), passwords.data());
        file.Close();
    }
    // The other company's entries are asked afresh each time; an entry of an earlier version
    // is not upgraded there, its books being only read or replaced.
    uint8_t state = kAskPasswordOnFirstUse;
    return checkAccess(state, passwords, kAccessTypeCount, aRight, accessCaption(aRight), &aForm);
}

}  // namespace vx

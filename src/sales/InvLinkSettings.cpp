#include "sales/InvLinkSettings.h"

#include "data/Fld_Dat.h"
#include "data/Gnrl_Dat.h"

namespace vx {

QString invoiceSettingCode(int aAt) { return invoiceSettingCode(aAt, DefaultInvoice); }

QString invoiceSettingCode(int aAt, const QByteArray& aRecord)
{
    code_type code{};
    code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
    return code.text().trimmed();
}

}  // namespace vx

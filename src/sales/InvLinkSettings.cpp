/*
 * Cuts codes out of loaded settings records at fixed offsets, and gathers the form path of each
 * setting whose code is blank, so that the user can be told where to fill it in.
 */
#include "sales/InvLinkSettings.h"

#include "data/Fld_Dat.h"
#include "data/Gnrl_Dat.h"

namespace vx {

QString invoiceSettingCode(int aAt) { return invoiceSettingCode(aAt, DefaultInvoice); }

QString invoiceSettingCode(int aAt, const QByteArray& aRecord)
{
    code_type code{};
    // mid clips at the record's end, so a record too short for the field gives fewer bytes or
    // none.
    code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
    return code.text().trimmed();
}

QString companySettingPath(const QString& aPage, const QString& aCaption)
{
    return QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ") + aPage + QStringLiteral(" -> ") +
           aCaption;
}

QString notedSetting(const QString& aCode, const QString& aPage, const QString& aCaption, QStringList& aMissing)
{
    if (aCode.trimmed().isEmpty()) {
        const QString path = companySettingPath(aPage, aCaption);
        if (!aMissing.contains(path))
            aMissing << path;
    }
    return aCode;
}

}  // namespace vx

/*
 * Answers questions about the loaded company settings by reading bytes, codes and counted texts at
 * fixed places in the global records. Nothing is cached, so an answer changes as soon as those
 * records are reloaded. The readers of a 'T' letter go through settingIs, where a byte outside the
 * record counts as no. The functions at the end turn an empty code into a readable menu path that
 * a proposal lists once.
 */
#include "data/GnrlSettings.h"

#include "data/Fld_Dat.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Prod_Dat.h"

namespace vx {

QString settingCode(const QByteArray& aRecord, int aAt)
{
    code_type code{};
    code.setRaw(aRecord.mid(aAt, int(sizeof code.Chars)));
    return code.text().trimmed();
}

bool settingIs(const QByteArray& aRecord, int aAt, char aLetter) { return byteAt(aRecord, aAt) == uint8_t(aLetter); }

std::array<QByteArray, 5> loadedSocialGroups()
{
    std::array<QByteArray, 5> groups;
    // The slot is cut at its first zero byte before upper-casing and trimming, so bytes left
    // behind a short code do not join it.
    for (int i = 0; i < gnrl::WagesAddTaxes; ++i)
        groups[std::size_t(i)] = KblUpperCase(
            DefaultWages2.mid(gnrl::WagesAddTaxAt + i * gnrl::CodeSize, gnrl::CodeSize).split('\0').value(0)).trimmed();
    return groups;
}

bool reservationsReduceStock() { return settingIs(DefaultInvoice, gnrl::ReservationsAt, 'T'); }

int64_t unitsAvailable(const product_header_record_type& aCard)
{
    // Widened to 64 bits before subtracting. With 10 on hand and 4 on order the result is 6 when
    // reservations count and 10 otherwise; it goes negative when more is reserved than held.
    return int64_t{aCard.OnHandUnits} - (reservationsReduceStock() ? int64_t{aCard.OnOrderUnits} : 0);
}

bool kitsEnabled() { return settingIs(DefaultInvoice, gnrl::KitsAt, 'T'); }
bool viadaCodesUsed() { return settingIs(DefaultInvoice, gnrl::ViadaCodesAt, 'T'); }
bool packagingWeights() { return settingIs(DefaultPurchase, gnrl::PackagingWeightsAt, 'T'); }
bool methodChangeAllowed() { return (byteAt(DefaultProduct, gnrl::ProductFlagsAt) & gnrl::MethodChangeBit) != 0; }

uint8_t drCrMode() { return byteAt(DefaultCrMode, gnrl::DrCrModeAt); }

QString managerName(const QByteArray& aRecord, int aAt)
{
    const QString name = Kbl2String(countedTextAt(aRecord, aAt, gnrl::ManagerNameMax));
    const char* role = aAt == gnrl::ManagerAt           ? gnrl::ManagerRoleText
                       : aAt == gnrl::ChiefAccountantAt ? gnrl::ChiefAccountantRoleText
                                                        : nullptr;
    // A slot other than those two has no role text to compare with, so its name is returned as
    // stored.
    return role && name.trimmed() == QLatin1String(role) ? QString() : name;
}

QString managerName(int aAt) { return managerName(DefaultManager, aAt); }

QString companySettingPath(const QString& aPage, const QString& aCaption)
{
    return QStringLiteral("Paruošimas -> Įmonės nuostatos -> Pradiniai duomenys -> ") + aPage + QStringLiteral(" -> ") +
           aCaption;
}

void noteMissing(QStringList& aMissing, const QString& aWhat)
{
    if (!aMissing.contains(aWhat))
        aMissing << aWhat;
}

QString notedSetting(const QString& aCode, const QString& aPage, const QString& aCaption, QStringList& aMissing)
{
    if (aCode.trimmed().isEmpty())
        noteMissing(aMissing, companySettingPath(aPage, aCaption));
    return aCode;
}

}  // namespace vx

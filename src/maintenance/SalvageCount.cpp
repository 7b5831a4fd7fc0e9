#include "maintenance/SalvageCount.h"

#include "maintenance/SalvageHeaderLine.h"

namespace vx {

SalvageCountShow salvageCountShow(const SalvageHooks& aHooks)
{
    return {[&aHooks] { aHooks.step(); }, [&aHooks](int aLine, const QString& aText) { aHooks.status(aLine, aText); }};
}

void salvageStartPass(const SalvageHooks& aHooks, const QString& aWhat, int32_t aHeaders, int32_t aLines,
                      bool aWithLines)
{
    aHooks.startProgress(aHeaders);
    aHooks.status(1, QStringLiteral("Skaitom ") + aWhat + QStringLiteral("įrašus: ..."));
    aHooks.status(2, QStringLiteral("Užregistruota: ") + QString::number(aHeaders));
    if (aWithLines) {
        aHooks.status(3, QStringLiteral("Skaitom ") + aWhat + QStringLiteral("įrašų eilutes: ..."));
        aHooks.status(4, QStringLiteral("Užregistruota: ") + QString::number(aLines));
    }
}

void salvageCountPhysical(TxBtrieve& aFile, int32_t aRegistered, int32_t& aPhysical, const SalvageCountShow& aShow,
                          const std::function<QString(bool aForward)>& aWhere)
{
    for (const bool forward : {true, false}) {
        const bool whole = salvageCountSteps(aFile, forward, aRegistered, aPhysical, [&] {
            aShow.Step();
            aShow.Status(1, aWhere(forward));
            aShow.Status(2, salvageRegistered(aRegistered, ", nuskaityta: ", aPhysical));
        });
        // A second walk after a whole one would pass the same headers again.
        if (whole)
            return;
    }
}

void salvageCountByKey(TxBtrieve& aKeys, TKeyNumber aKey, int32_t aRegistered, int32_t& aByKey,
                       const SalvageCountShow& aShow,
                       const std::function<QString(bool aForward, const TKeyBuff& aValue)>& aWhere,
                       const std::function<bool(const TKeyBuff& aValue)>& aFound)
{
    // The count is not reset between directions: 40 found forward before a break and 25 backward
    // give 65.
    for (const bool forward : {true, false}) {
        const SalvageWalk walk = salvageKeys(aKeys, aKey, forward, [&](const TKeyBuff& aValue) {
            aShow.Step();
            aShow.Status(1, aWhere(forward, aValue));
            if (aFound(aValue)) {
                ++aByKey;
                aShow.Status(2, salvageRegistered(aRegistered, ", nuskaityta: ", aByKey));
            }
            return SalvageStep::Next;
        });
        if (walk == SalvageWalk::Whole)
            return;
    }
}

QString salvageRegistered(int32_t aRegistered, const char* aWhat, int32_t aCount)
{
    // With 120 registered, ", nuskaityta: " and 45 this gives "Užregistruota: 120, nuskaityta:
    // 45".
    return QStringLiteral("Užregistruota: ") + QString::number(aRegistered) + QString::fromUtf8(aWhat) +
           QString::number(aCount);
}

}  // namespace vx

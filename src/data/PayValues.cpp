/*
 * Maps the payroll's stored letters to captions, decides which payment kinds enter two bases, and
 * converts dates between edit and record. An unknown letter has an empty caption, yet counts in
 * both bases, because the tests list only the kinds left out.
 */
#include "data/PayValues.h"

#include "data/DUtils.h"

namespace vx::pay {

QString paymentKindCaption(char aKind)
{
    switch (aKind) {
    case kindWage: return QStringLiteral("Užmokestis");
    case kindCompensation: return QStringLiteral("Kompensacija");
    case kindSodra: return QStringLiteral("SODRA");
    case kindDeduction: return QStringLiteral("Atskaitymas");
    case kindNoSodra: return QStringLiteral("Be SODRA");
    case kindNotWork: return QStringLiteral("Ne darbo");
    case kindPayment: return QStringLiteral("Išmoka");
    default: return {};
    }
}

bool countsInNetBase(char aKind)
{
    return aKind != kindDeduction && aKind != kindPayment && aKind != kindNotWork;
}

// Differs from the net base both ways: 'N' counts here but not there, 'K' and 'B' there but not
// here.
bool countsInEmployerTaxBase(char aKind)
{
    return aKind != kindDeduction && aKind != kindNoSodra && aKind != kindPayment && aKind != kindCompensation;
}

QString averageGroupCaption(char aGroup)
{
    switch (aGroup) {
    case 'N': return QStringLiteral("Nepriklauso");
    case 'L': return QStringLiteral("Ligos");
    case 'A': return QStringLiteral("Atostogų");
    case 'D': return QStringLiteral("Darbo užm.");
    default: return {};
    }
}

QString familyStatusCaption(char aStatus)
{
    switch (aStatus) {
    case 'V': return QStringLiteral("Vedęs");
    case 'N': return QStringLiteral("Ne");
    case 'I': return QStringLiteral("Išsisk.");
    // This letter is lower case; a capital 'A' has no caption.
    case 'a': return QStringLiteral("Našl.");
    default: return {};
    }
}

std::int32_t storedDate(const QDate& aDate) { return aDate.isNull() ? emptyDate : DateTime2IntDate(aDate); }

// An empty edit survives the round trip: null is stored as 18991230, which isNoDate turns back
// into null.
QDate shownDate(std::int32_t aDate) { return isNoDate(aDate) ? QDate() : IntDate2DateRaw(aDate); }

}  // namespace vx::pay

#pragma once
// The letters and values that the payroll's records hold, and what each letter means: the
// payment kinds (which bases of the pay computation an earning counts in), the average-pay
// groups, the family-status and sex letters of a person; the empty date of the person card and
// the rule that reads a stored date as no date; days worked kept within a month. One place for
// each rule, read by the records' readers and the pay computation alike. Any unit may call it.
#include <QDate>
#include <QString>

#include <cstdint>

namespace vx::pay {

// payment_kind: the _Type letter of a payment code, in the order of its radio group.
constexpr char kindWage = 'U';          // "Užmokestis"
constexpr char kindCompensation = 'K';  // "Kompensacija"
constexpr char kindSodra = 'S';         // "SODRA"
constexpr char kindDeduction = 'A';     // "Atskaitymas": paid as 0, its deductions still charged
constexpr char kindNoSodra = 'B';       // "Be SODRA"
constexpr char kindNotWork = 'N';       // "Ne darbo"
constexpr char kindPayment = 'I';       // "Išmoka"
inline constexpr char paymentKinds[] = "UKSABNI";
// The caption of a kind letter, empty for another letter.
QString paymentKindCaption(char aKind);
// The net-pay and alimony bases take every kind but 'A', 'I' and 'N'.
bool countsInNetBase(char aKind);
// The employer-tax base takes every kind but 'A', 'B', 'I' and 'K'.
bool countsInEmployerTaxBase(char aKind);

// average_group: the Group letter of a payment code ("Vidurkio požymis"); zero when never set.
inline constexpr char averageGroups[] = "NLAD";
QString averageGroupCaption(char aGroup);  // "Nepriklauso", "Ligos", "Atostogų", "Darbo užm."

// A person's family status (MStatus), in the order of its radio group.
inline constexpr char familyStatuses[] = "VNIa";
QString familyStatusCaption(char aStatus);  // "Vedęs", "Ne", "Išsisk.", "Našl."

// A person's sex (Sex).
constexpr char sexMale = 'V';
constexpr char sexFemale = 'M';

// What a date left empty in a date edit is stored as: the edit's day 0, 30 December 1899.
constexpr std::int32_t emptyDate = 18991230;
// A stored date that is zero, negative or below 18991231 is no date.
constexpr bool isNoDate(std::int32_t aDate) { return aDate < 18991231; }
// The stored form of an edit's date: emptyDate for an empty (null) one.
std::int32_t storedDate(const QDate& aDate);
// The edit's date of a stored one: null for no date (and for a day the calendar lacks).
QDate shownDate(std::int32_t aDate);

// Days worked as stored: 0 to 31, anything else (a NaN too) as 0.
constexpr float storedDaysWorked(float aDays) { return aDays >= 0 && aDays <= 31 ? aDays : 0.0f; }

}  // namespace vx::pay

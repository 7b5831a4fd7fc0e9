#pragma once
// The built-in list of 101 Lithuanian town names, in the order in which an address is
// searched for them: the first name found wins, so the order matters. The tax files and
// the EDI exports read the same list to tell a customer's city from its address.
#include <QString>
#include <QStringList>

namespace vx {

const QStringList& TownList();

// The first TownList name, as the list spells it, found anywhere in aAddress compared in
// capitals; a name ending in "ė" followed by "S" (its genitive, as in "Kelmės g.") is passed
// over. Empty when none is found.
QString TownInAddress(const QString& aAddress);
// "LT-" and the digits right after it in aAddress compared in capitals ("LT-" alone when no
// digit follows); empty when the address holds no "LT-".
QString PostalCodeInAddress(const QString& aAddress);

}  // namespace vx

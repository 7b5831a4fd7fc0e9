#pragma once
// The built-in list of 101 Lithuanian town names, in the order in which an address is
// searched for them: the first name found wins, so the order matters. The tax files and
// the EDI exports read the same list to tell a customer's city from its address.
#include <QStringList>

namespace vx {

const QStringList& TownList();

}  // namespace vx

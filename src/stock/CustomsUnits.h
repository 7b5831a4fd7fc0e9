#pragma once
// The built-in list of the supplementary units of the Intrastat classification: a three-letter
// code, a blank and its Lithuanian description, in the classification's order. Several rows
// share a code and differ in what is measured; a row whose description is not known here is
// its code alone. A stored unit is a row's first three characters. The product card's
// Intrastat unit reads it.
#include <QStringList>

namespace vx {

const QStringList& CustomsUnitList();

}  // namespace vx

/*
 * Merges the fixture's fixed header values into a seed's books; a key already present in the
 * passed object is overwritten.
 */
#include "taxreports/TaxFileModelCases.h"

namespace vxtest {

QJsonObject taxFileBooks(QJsonObject aBooks)
{
    aBooks["own"] = QStringLiteral("MES");
    aBooks["clock"] = QStringLiteral("2024-04-02T12:00:00");
    aBooks["softwareCompany"] = QStringLiteral("Kevrolith");
    aBooks["softwareVersion"] = QStringLiteral("12.220 (2025.01.13)");
    return aBooks;
}

}  // namespace vxtest

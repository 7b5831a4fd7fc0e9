// The month's books of the first walk, then its tax files written from their dialogs into
// the folders they offer and read back, and the maintenance tools run on the books: each
// step reads what the windows show and the files they wrote.
#include "scenario/TaxMaintenance.h"

namespace scenario {

TEST_F(TaxMaintenance, TheMonthsTaxFilesAndMaintenanceGoThroughTheirWindows)
{
    using Step = void (TaxMaintenance::*)();
    for (Step step : std::initializer_list<Step>{
             &TaxMaintenance::registerCompany, &TaxMaintenance::nameCompany, &TaxMaintenance::setUpPeriods,
             &TaxMaintenance::makeChart, &TaxMaintenance::makeParties, &TaxMaintenance::bookSaleEntry,
             &TaxMaintenance::postEntries, &TaxMaintenance::makeProduct, &TaxMaintenance::makeDebtCard,
             &TaxMaintenance::makeOwnCompany, &TaxMaintenance::sellGoods, &TaxMaintenance::buyGoods,
             &TaxMaintenance::takeCash, &TaxMaintenance::payAndExport, &TaxMaintenance::importStatement,
             &TaxMaintenance::makeVatCode, &TaxMaintenance::sellWithVat, &TaxMaintenance::buyWithVat,
             &TaxMaintenance::writeISaf, &TaxMaintenance::makeWaybill, &TaxMaintenance::writeIVaz,
             &TaxMaintenance::writeSaft, &TaxMaintenance::backUpAndRestore, &TaxMaintenance::purgeMoney,
             &TaxMaintenance::readDataStatus, &TaxMaintenance::importISaf}) {
        (this->*step)();
        if (HasFatalFailure())
            return;
    }
}

QString TaxMaintenance::fileText(const QString& aPath)
{
    QFile file(aPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aPath.toStdString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace scenario

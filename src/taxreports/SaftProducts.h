#pragma once
// The audit file's goods: the units of measure of the product cards and of the period's
// purchase and sales lines (UOMTable), one Product per product card that is not a kit, and
// the stock of the stocked cards at the period's start and end (PhysicalStock), valued by
// the stock engine's cost layers as they stood at each date. UI thread only.
#include <QString>

namespace vx::saft {

class SaftRun;
class SaftXml;

// The unit text a card or a document line gives the file: upper case, "VNT" for none.
QString SaftUnitOfMeasure(const QString& aText);

// "UOMTable": "VNT" always, then every unit met, each once in text order.
void WriteSaftUOMTable(SaftRun& aRun, SaftXml& aXml);
// "Products"; their revenue accounts join the balance list. 1052 for a revenue account the
// chart lacks, 1093 for a summary one, and what IsExpenseProductCard raises.
void WriteSaftProducts(SaftRun& aRun, SaftXml& aXml);
// "PhysicalStock"; their control accounts join the balance list. 1052 for a control account
// the chart lacks, and what IsExpenseProductCard raises.
void WriteSaftPhysicalStock(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft

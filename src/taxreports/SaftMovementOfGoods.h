#pragma once
// The audit file's movements of goods: one StockMovement per purchase and sales invoice of
// the reported period that moves stocked products, with a Line per product line, each tied
// to the document's GL transaction. A first pass counts the lines and totals the units
// received and issued, and checks each document's units against the cards; then the two
// files are walked in turns, a purchase then an invoice, each in date order; last, every
// stocked card's lines of the period are checked against their documents, also when
// nothing was written. Kit lines are neither counted nor written, and a document of kit
// lines alone is no movement. Control accounts the lines name join the balance list.
// UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

// "MovementOfGoods", when the period has a line to write. Raises 1052 for a document
// without a GL transaction, 1017 for one posted outside the period, 1087, 1052 and 1093 for
// a line's control account that is empty, missing from the chart or a summary account, and
// what the movement checks raise (SaftMovementChecks).
void WriteSaftMovementOfGoods(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft

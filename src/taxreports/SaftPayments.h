#pragma once
// The audit file's Payments: each GL entry of the reported period that moves a cash or bank
// account, with the money document it came from (by the document's link, else by its
// number in the entry's description), the document's reference, kind and description, and
// one line per cash line naming the customer and the supplier of the payment as the
// customer and supplier lists know them. A reference may stand once per document kind.
// UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

void WriteSaftPayments(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft

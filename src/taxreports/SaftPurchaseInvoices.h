#pragma once
// The audit file's PurchaseInvoices: the purchases of the reported period that carry VAT
// (a tax code, paid, received or returned, not of the stock's own mode), counted and summed
// first, then each with its supplier (the buyer of a returned one), its GL entry inside the
// period, its lines with their expense accounts after the check of their signs, and its VAT
// groups from the stored amounts, recomputed by the classifier's rates and checked against
// the purchase's own figures. A returned purchase of negative lines is written in positive
// amounts. The expense accounts met are added to the balance list. UI thread only.

namespace vx::saft {

class SaftRun;
class SaftXml;

void WriteSaftPurchaseInvoices(SaftRun& aRun, SaftXml& aXml);

}  // namespace vx::saft

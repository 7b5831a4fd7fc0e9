#pragma once
// The calculation modes of the tax and deduction codes (vexaWDED, field Mode), which the
// documents copy into their lines' and headers' Tax.Mode: the letters, in the order of the code
// dialog's radio group, and the questions the documents ask of them. Any unit may include this
// header; constants only.

constexpr char tmxFROM_SUM = 's';          // "Nuo sumos"; also a document line without a code
constexpr char tmxSEPARATE = 'A';          // "Atskirai"
constexpr char tmxADDED = 'P';             // "Papildomai": the VAT comes on top of the price
constexpr char tmxINCLUDED = 'T';          // "Tame tarpe": the VAT is part of the price
constexpr char tmxTHIRD_COUNTRY = 'r';     // "T.t. trečios šalies": counted in the VAT total only
constexpr char tmxFROM_NET = char(0xE1);   // "Nuo į rankas"

// The VAT is part of the price, so the net amount is the price less the VAT.
constexpr bool taxIncluded(char aMode) { return aMode == tmxINCLUDED; }
// The VAT comes on top of the price.
constexpr bool taxAdded(char aMode) { return aMode == tmxADDED; }
// A third country's VAT: computed and counted in the VAT total, in neither the line's VAT nor
// the document's total.
constexpr bool taxOfThirdCountry(char aMode) { return aMode == tmxTHIRD_COUNTRY; }
// A code a sales document may carry: its VAT is added or included.
constexpr bool salesVatMode(char aMode) { return taxAdded(aMode) || taxIncluded(aMode); }
// A code a purchase may carry: a sales VAT code or a third country's.
constexpr bool purchaseVatMode(char aMode) { return salesVatMode(aMode) || taxOfThirdCountry(aMode); }

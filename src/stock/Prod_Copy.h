#pragma once
// The three copies between a stored product line and a work line: in (with the layer date
// brought into the card's range), the test whether a stored record already equals a work
// line, and out (the fields of the work line over the stored record, so that what the work
// line does not set keeps its stored value). Stateless; any caller.
#include "data/Prod_Dat.h"

// aTarget := aSource; a line that is not a kit line gets the layer date of its Date when
// that is earlier than its own, else the later of its own and aFirstLayerDate.
void CopyProductLine(int32_t aFirstLayerDate, const product_line_record_type& aSource,
                     product_line_record_type& aTarget);
// Whether aStored need not be written for aLine: the kit fields, or the movement fields
// with the purchase document when aLine's names a purchase invoice.
bool SameProductLine(const product_line_record_type& aStored, const product_line_record_type& aLine);
// Fills aRecord (the stored record, or a zero one for a new line) from aLine and the card key.
void ProductLineToRecord(const product_line_record_type& aLine, product_line_record_type& aRecord,
                         const code_type& aCtrlAcct, const product_code_type& aProdCode, const code_type& aStore);

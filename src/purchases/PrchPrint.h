#pragma once
// The purchase as its spreadsheet template prints it: old placeholder names turned into
// numbers, the header placeholders filled from the purchase as the dialog shows it
// (unsaved edits included), the VAT rows, the line row copied for every non-empty line
// and filled with it. Reads the dialog's files; writes nothing in them. UI thread only.
#include "shell/TemplateFiller.h"

class TPrchFormLow;

namespace vx {

class TemplateWorkbook;

// Fills sheet 1 of aBook with the purchase of aForm.
void fillPurchaseTemplate(TPrchFormLow& aForm, TemplateWorkbook& aBook, const TemplateProgress& aProgress = {});

}  // namespace vx

#pragma once
// The purchase as its spreadsheet template prints it: old placeholder names turned into
// numbers, the header placeholders filled from the purchase as the dialog shows it
// (unsaved edits included), the VAT rows, the line row copied for every non-empty line
// and filled with it. Reads the dialog's files; writes nothing in them. UI thread only.
#include <functional>

class TPrchFormLow;

namespace vx {

class TemplateWorkbook;

// Steps of the fill, for a progress bar: the cells of one pass, then each step.
struct PrintProgress {
    std::function<void(int aSteps)> start;
    std::function<void(int aStep)> step;
};

// aVisit on every cell of rows 1..aRows and columns 1..aCols, counted on the progress bar.
// aRows is read afresh for every row: a pass that adds rows below the one read visits them.
void eachTemplateCell(const int& aRows, int aCols, const PrintProgress& aProgress,
                      const std::function<void(int, int)>& aVisit);

// Fills sheet 1 of aBook with the purchase of aForm.
void fillPurchaseTemplate(TPrchFormLow& aForm, TemplateWorkbook& aBook, const PrintProgress& aProgress = {});

}  // namespace vx

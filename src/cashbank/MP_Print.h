#pragma once
// The payment order as its spreadsheet template prints it: fixed cells of sheet 1 get the
// number, the date, both sides with their accounts laid out one character per cell, the
// amount, its words and the purpose. A cell is written as text and keeps its format; a
// missing customer or bank leaves its cells as the template has them. Reads the dialog's
// files; writes nothing in them. UI thread only.
#include <QString>
#include <vector>

class TMpThForm;

namespace vx {

class TemplateWorkbook;

// The account's characters by the columns of a row, from AD on with a column left empty
// after every fourth: the columns, in order.
std::vector<int> accountColumns(int aLength);

void fillPaymentOrderTemplate(TMpThForm& aForm, TemplateWorkbook& aBook);

}  // namespace vx

#pragma once
// How many lines a wrapped text takes in a cell, measured in the unit of column widths
// (the width of one digit of the workbook's font): words go to the next line when they
// do not fit, a word longer than a line is broken, a line break starts a line. Readers
// keep the stored height of a row, so the template layer sizes a fitted row itself.
#include <QString>

namespace vx::xlsx {

int wrappedLineCount(const QString& text, double widthInCharacters);

}  // namespace vx::xlsx

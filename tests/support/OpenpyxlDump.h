#pragma once
// A saved workbook as openpyxl reads it: a reader that shares no code with the program's
// workbook layer, for the tests of every print that fills a template.
#include <QJsonObject>
#include <QString>

namespace vxtest {

// Keys: "sheets"; per "Sheet!A1" in "cells": "v" value, "t" openpyxl's data type ("s", "n",
// "f", "b", "d"), "fmt", "wrap", "bold"; per sheet: "merges", "heights" (row -> points),
// "widths", "print_area", "margins", "breaks", "dims", "tables", "formats", "validations".
QJsonObject readWithOpenpyxl(const QString& fileName);

}  // namespace vxtest

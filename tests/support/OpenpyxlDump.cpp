/*
 * Runs an embedded Python script that loads a workbook with openpyxl and prints its contents as
 * one JSON object, which is parsed and returned. The script and the C++ side share only the
 * process output, so nothing else may be printed there.
 */
#include "support/OpenpyxlDump.h"

#include "support/Python.h"

#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace vxtest {

namespace {

// Cells with neither a value nor a style are skipped, while a styled empty cell is kept with a
// null value. Dates become ISO text because JSON has no date type, and default=str covers other
// such values. Only custom widths and explicitly set heights are listed.
const char kDump[] = R"PY(
import json, sys, datetime
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}, "merges": {}, "heights": {}, "widths": {},
       "print_area": {}, "margins": {}, "breaks": {}, "dims": {}}
for ws in wb.worksheets:
    n = ws.title
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and c.style_id == 0:
                continue
            v = c.value
            if isinstance(v, (datetime.datetime, datetime.date)):
                v = v.isoformat()
            out["cells"][n + "!" + c.coordinate] = {"v": v, "t": c.data_type, "fmt": c.number_format,
                                                    "wrap": bool(c.alignment.wrap_text), "bold": bool(c.font.b)}
    out["merges"][n] = sorted(str(r) for r in ws.merged_cells.ranges)
    out["heights"][n] = {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None}
    out["widths"][n] = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    area = ws.print_area
    out["print_area"][n] = ",".join(area) if isinstance(area, list) else area
    m = ws.page_margins
    out["margins"][n] = [m.left, m.right, m.top, m.bottom, m.header, m.footer]
    out["breaks"][n] = [b.id for b in ws.row_breaks.brk]
    out["dims"][n] = ws.dimensions
    out.setdefault("tables", {})[n] = sorted(t.ref for t in ws.tables.values())
    out.setdefault("formats", {})[n] = sorted(str(f.sqref) for f in ws.conditional_formatting)
    out.setdefault("validations", {})[n] = sorted(str(v.sqref) for v in ws.data_validations.dataValidation)
print(json.dumps(out, default=str))
)PY";

}  // namespace

QJsonObject readWithOpenpyxl(const QString& fileName)
{
    QProcess p;
    // With -c, the file name after the script text becomes sys.argv[1].
    p.start(pythonProgram(), {QStringLiteral("-c"), QString::fromUtf8(kDump), fileName});
    const bool finished = p.waitForFinished(60000);
    // A failed run marks the test as failed but does not stop it; output that is not JSON then
    // yields an empty object.
    EXPECT_TRUE(finished && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace vxtest

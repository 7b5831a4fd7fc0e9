#pragma once
// A report as plain text for the report tests: the four grids a builder filled (title,
// column declarations, page header, body) one section after another, one row a line,
// cells joined by " | " with the trailing empty cells of a row cut and the last row left
// out when it is the builder's empty working row. reportMatches compares with an expected
// text and names the section, row and column of the first difference.
#include <QString>
#include <gtest/gtest.h>

struct TReportGrids;

namespace vxtest {

// "[title]", "[columns]", "[page header]" and "[body]" each open their rows.
QString dumpReport(const TReportGrids& aGrids);
// An expected text written as a raw string, without the newline that opens it.
QString rawText(const char* aRaw);
::testing::AssertionResult reportMatches(const TReportGrids& aGrids, const QString& aExpected);

}  // namespace vxtest

#pragma once
// The pages a report viewer laid out, for tests of how a print stands on its paper: the
// viewer's first layout waited for, its paper turned to landscape as a user turns it (the
// printer choice's landscape confirmed), a laid-out text found on a page, a page kept as a
// picture to look at (Screenshots), and a table's spread over a landscape page. UI thread only.
#include <QString>
#include <gtest/gtest.h>

class TReportForm;
struct ReportItem;

namespace vxtest {

// Waits for the layout that showing the viewer posted; false when none finished.
bool waitForReportLayout(TReportForm& aViewer);
// The printer choice answered with the paper turned to landscape; the viewer lays out again.
void turnReportToLandscape(TReportForm& aViewer);
// The first item of page aPage (from 0) drawing exactly aText; nullptr when none does.
const ReportItem* laidOutText(const TReportForm& aViewer, const QString& aText, int aPage = 0);
// Page aPage (from 0) as a picture named aName + ".png" in the test's shot folder; its path.
QString saveReportPageShot(const TReportForm& aViewer, const QString& aName, int aPage = 0);
// The viewer's table, laid out on its portrait page, turned to landscape: the column captioned
// aFirst then starts at the left margin and the one captioned aLast ends at the right margin,
// as wide as before, in the report font as before. The landscape page is kept as aShot.
::testing::AssertionResult spreadsOverLandscape(TReportForm& aViewer, const QString& aFirst, const QString& aLast,
                                                const QString& aShot);

}  // namespace vxtest

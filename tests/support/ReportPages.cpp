/*
 * Drives a report viewer through its own controls and reads the result from its print preview.
 * spreadsOverLandscape joins the other helpers: it measures the portrait page, turns the paper,
 * keeps a picture and measures again. It needs a finished portrait layout, so waitForReportLayout
 * comes first.
 */
#include "support/ReportPages.h"

#include "shell/PrinterSetup.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "support/Screenshots.h"

#include <QFont>
#include <QImage>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace vxtest {

bool waitForReportLayout(TReportForm& aViewer)
{
    // Both conditions count, as a layout that is only posted may not be running yet. The wait
    // keeps handling events for up to a minute.
    return QTest::qWaitFor(
        [&aViewer] { return aViewer.PrintPreview1->TotalPages() > 0 && !aViewer.LayoutRunning(); }, 60000);
}

void turnReportToLandscape(TReportForm& aViewer)
{
    // Set before the click, so the answer is ready when the printer choice asks for it.
    vx::setPrinterSetupAnswerer([](TPrinterSetupForm& form) {
        form.rbLandscape->setChecked(true);
        return true;
    });
    // Runs on every way out of the function. It sets an empty answerer, so one that a caller had
    // set does not come back.
    const auto restore = qScopeGuard([] { vx::setPrinterSetupAnswerer({}); });
    aViewer.sbPrntSelect->click();
}

// The pointer leads into the viewer's own layout, so use it before the viewer lays out again.
const ReportItem* laidOutText(const TReportForm& aViewer, const QString& aText, int aPage)
{
    const ReportLayout& layout = aViewer.PrintPreview1->Layout();
    if (aPage < 0 || aPage >= static_cast<int>(layout.pages.size()))
        return nullptr;
    for (const ReportItem& item : layout.pages[static_cast<size_t>(aPage)].items)
        if (item.text == aText)
            return &item;
    return nullptr;
}

QString saveReportPageShot(const TReportForm& aViewer, const QString& aName, int aPage)
{
    const QString path = shotPath(aName + QStringLiteral(".png"));
    // The preview counts pages from 1, the helpers from 0. A failed save marks the test as failed
    // but does not stop it.
    EXPECT_TRUE(aViewer.PrintPreview1->PageImage(aPage + 1, 100).save(path)) << qPrintable(path);
    return path;
}

::testing::AssertionResult spreadsOverLandscape(TReportForm& aViewer, const QString& aFirst, const QString& aLast,
                                                const QString& aShot)
{
    const ReportItem* portrait = laidOutText(aViewer, aLast);
    if (!portrait)
        return ::testing::AssertionFailure() << "no caption " << qPrintable(aLast) << " on the portrait page";
    // Taken as values before the turn, since the new layout may replace the item that portrait
    // points to.
    const int width = portrait->box.width();
    const QFont font = aViewer.ReportFont();
    turnReportToLandscape(aViewer);
    const ReportPaper& paper = aViewer.PrintPreview1->Paper();
    if (!paper.landscape)
        return ::testing::AssertionFailure() << "the paper was not turned";
    // Saved before the checks, so the picture is there even when one of them fails.
    saveReportPageShot(aViewer, aShot);
    const ReportItem* first = laidOutText(aViewer, aFirst);
    const ReportItem* last = laidOutText(aViewer, aLast);
    if (!first || !last)
        return ::testing::AssertionFailure() << "a caption is missing on the landscape page";
    // With a paper 1000 wide and a right margin of 50, a last caption at 850 that is 100 wide
    // passes: both sides give 950.
    const int right = last->box.left() + last->box.width();
    if (first->box.left() != paper.marginLeft || right != paper.width - paper.marginRight)
        return ::testing::AssertionFailure() << "the table spans " << first->box.left() << ".." << right << " of "
                                             << paper.marginLeft << ".." << paper.width - paper.marginRight;
    if (last->box.width() != width || aViewer.ReportFont() != font)
        return ::testing::AssertionFailure() << "the last column is " << last->box.width() << " wide, was " << width
                                             << "; font " << qPrintable(aViewer.ReportFont().toString());
    return ::testing::AssertionSuccess();
}

}  // namespace vxtest

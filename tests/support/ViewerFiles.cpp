/*
 * Swaps two program-wide settings, the spool folder and the shell opener, for the object's
 * lifetime, then presses a viewer's Excel button and takes the name handed to the opener as the
 * file written. Keep one object alive at a time: the destructor clears the opener and does not
 * bring back an earlier one.
 */
#include "support/ViewerFiles.h"

#include "data/Globals.h"
#include "shell/Report.h"
#include "shell/ShellOpen.h"
#include "support/ReportPages.h"
#include "support/SpoolFiles.h"

#include <QFileInfo>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace vxtest {

ViewerFiles::ViewerFiles() : savedSpool_(SpoolFolder)
{
    EXPECT_TRUE(spool_.isValid());
    SpoolFolder = spool_.path() + u'/';
    vx::setShellOpener([this](const QString& aFile) {
        opened_ << aFile;
        return true;
    });
}

ViewerFiles::~ViewerFiles()
{
    vx::setShellOpener({});
    SpoolFolder = savedSpool_;
}

QString ViewerFiles::exported(TReportForm& aViewer)
{
    aViewer.show();
    EXPECT_TRUE(waitForReportLayout(aViewer));
    // The count shows whether this click opened a file, where last() alone could give an earlier
    // export's. The opener must therefore be called before click() returns.
    const qsizetype before = opened_.size();
    aViewer.Button(bbiEXCEL)->click();
    return opened_.size() > before ? opened_.last() : QString();
}

QString ViewerFiles::exportedFrom(QWidget& aOwner)
{
    const QList<TReportForm*> shown = aOwner.findChildren<TReportForm*>();
    EXPECT_EQ(shown.size(), 1);
    const QString file = shown.size() == 1 ? exported(*shown.front()) : QString();
    qDeleteAll(shown);
    return file;
}

void ViewerFiles::expectOwnFiles(const std::function<QString(const std::function<void()>&)>& aRun,
                                 const std::vector<Case>& aCases)
{
    QStringList written;
    for (const auto& [what, choose] : aCases) {
        SCOPED_TRACE(what);
        const QString file = aRun(choose);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_FALSE(written.contains(file)) << file.toStdString();
        written << file;
    }
    ASSERT_FALSE(aCases.empty());
    // Three cases make four runs but only three names, as the repeat must reuse the first. The
    // lists are compared in order, hence the sort below.
    EXPECT_EQ(aRun(aCases.front().second), written.front()) << "the first run again";
    QStringList names;
    for (const QString& file : written)
        names << QFileInfo(file).fileName();
    names.sort();
    EXPECT_EQ(spoolFiles(), names) << "one file a run, no working file";
}

}  // namespace vxtest

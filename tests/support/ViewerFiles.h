#pragma once
// The files report viewers write, for "named by what the run covered": while it lives the spool
// folder is a temporary one of its own and the desktop's opener only notes the files handed to
// it; exported() is the spreadsheet one viewer writes, as its button writes it, and
// expectOwnFiles the check over a table of runs. UI thread only.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

class QWidget;
class TReportForm;

namespace vxtest {

class ViewerFiles {
public:
    ViewerFiles();
    ~ViewerFiles();
    ViewerFiles(const ViewerFiles&) = delete;
    ViewerFiles& operator=(const ViewerFiles&) = delete;

    // The viewer shown and laid out, its "Excel" pressed: the file written and opened, empty
    // when none was.
    QString exported(TReportForm& aViewer);
    // The one viewer a run left under aOwner exported as above, then deleted; empty (and a
    // failure) when there is not one viewer.
    QString exportedFrom(QWidget& aOwner);

    // A run set up by a case's step: what it wrote (exportedFrom).
    using Case = std::pair<const char*, std::function<void()>>;
    // Each case run by aRun, then the first again: every case a file of its own, the first
    // again its first file, and the spool folder holding those files alone.
    void expectOwnFiles(const std::function<QString(const std::function<void()>&)>& aRun,
                        const std::vector<Case>& aCases);
    // Every file handed to the opener, in order.
    const QStringList& opened() const { return opened_; }

private:
    QTemporaryDir spool_;
    QString savedSpool_;
    QStringList opened_;
};

}  // namespace vxtest

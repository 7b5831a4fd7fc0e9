#pragma once
// What a print leaves in the spool folder, and a stand-in for the office program that makes
// the PDF files, so that a test sees the spool folder after a conversion done or failed
// without an office installed.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vxtest {

// The names of the files in the spool folder (SpoolFolder), in QStringList::sort's order;
// folders left out.
QStringList spoolFiles();

// While it lives, the only program on the search path is its "soffice": converting, it writes
// a small PDF named after the workbook into the folder it is told, or, given a failure code,
// writes nothing and exits with it.
class FakeOffice {
public:
    explicit FakeOffice(int aFailure = 0);
    ~FakeOffice();
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

private:
    QTemporaryDir bin_;
    QByteArray path_;
};

}  // namespace vxtest

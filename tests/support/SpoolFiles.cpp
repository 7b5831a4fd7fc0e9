/*
 * Lists what lies in the spool folder and puts a small shell script in place of the office program
 * by pointing PATH at its folder.
 */
#include "support/SpoolFiles.h"

#include "data/Globals.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace vxtest {

QStringList spoolFiles()
{
    // Hidden and system files are listed too, so leftovers of that kind show up in a test.
    QStringList names = QDir(SpoolFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

FakeOffice::FakeOffice(int aFailure) : path_(qgetenv("PATH"))
{
    QFile script(bin_.path() + QStringLiteral("/soffice"));
    if (!script.open(QIODevice::WriteOnly))
        throw std::runtime_error("no stand-in office");
    // The last argument is the workbook, the one after --outdir the folder of the PDF.
    script.write(aFailure != 0 ? "#!/bin/sh\nexit " + QByteArray::number(aFailure) + "\n"
                               : QByteArray("#!/bin/sh\n"
                                            "out=; prev=; last=\n"
                                            "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; last=$a; done\n"
                                            "name=${last##*/}\n"
                                            "printf '%%PDF-1.4 stand-in\\n' > \"$out/${name%.*}.pdf\"\n"));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH now holds the script's folder alone, so the script names /bin/sh in full and uses shell
    // built-ins only. Given book.xls and --outdir /out, it writes /out/book.pdf.
    qputenv("PATH", bin_.path().toUtf8());
}

FakeOffice::~FakeOffice() { qputenv("PATH", path_); }

}  // namespace vxtest

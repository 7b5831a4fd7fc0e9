// Build step: a readable UTF-8 text file turned into the stored 8-bit code page of the
// program's text templates, its lines ended by CR LF. Usage: vx_kblconvert <source> <target>.
#include "data/KBL.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx_kblconvert <source> <target>\n");
        return 2;
    }
    QFile source(QFile::decodeName(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vx_kblconvert: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(source.readAll());
    text.remove(u'\r');
    if (text.endsWith(u'\n'))
        text.chop(1);
    QByteArray out;
    for (const QString& line : text.split(u'\n'))
        out += String2Kbl(line) + "\r\n";
    QSaveFile target(QFile::decodeName(argv[2]));
    if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size() || !target.commit()) {
        std::fprintf(stderr, "vx_kblconvert: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

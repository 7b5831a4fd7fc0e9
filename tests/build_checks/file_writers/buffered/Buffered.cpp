// Read by the file writers' check only, never compiled: bytes made in memory, a device written
// through WholeFile, a file read, and a writer named in a comment only.
#include <QBuffer>
#include <QPdfWriter>

QByteArray bytes()
{
    QBuffer body;
    body.open(QIODevice::WriteOnly);  // QFile f(name); f.open(QIODevice::WriteOnly) is no file here
    return body.data();
}

void savePdf(vx::WholeFile& aTarget) { QPdfWriter writer(&aTarget.device()); }

QByteArray readAll(QFile& aFile) { return aFile.open(QIODevice::ReadOnly) ? aFile.readAll() : QByteArray(); }

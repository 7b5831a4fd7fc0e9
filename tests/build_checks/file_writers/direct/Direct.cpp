// Read by the file writers' check only, never compiled: three writers past WholeFile, one folder maker.
#include <QFile>
#include <QPdfWriter>

void saveNotes(const QString& aName, const QByteArray& aBytes)
{
    QFile notes(aName);
    if (notes.open(QIODevice::WriteOnly | QIODevice::Truncate))
        notes.write(aBytes);
}

void savePdf(const QString& aName)
{
    QPdfWriter writer(aName);
}

void appendLog(const char* aName) { std::fclose(fopen(aName, "a")); }

bool makeSpool(const QString& aName) { return QDir().mkpath(aName); }

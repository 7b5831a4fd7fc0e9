#pragma once
// Where a written file went, as the window tells it: "<what>: <path>" with the path in the
// desktop's separators and, for an archive, its size. Every writer's dialog tells its file
// this way in its status line, since a viewer that opens behind (or not at all) says nothing.
#include <QString>

class TLookupForm;

QString WrittenFileNote(const QString& aWhat, const QString& aPath, bool aWithSize = false);
// "12 B", "3,4 kB", "1,2 MB": one decimal, the decimal comma.
QString FileSizeText(qint64 aBytes);
void TellWrittenFile(TLookupForm& aForm, const QString& aWhat, const QString& aPath, bool aWithSize = false);

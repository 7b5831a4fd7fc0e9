#pragma once
// Why a file from outside could not be read, in the user's words: the stream reader's error
// (English, or the toolkit catalogue's words when one is loaded) and the system's reason for a
// file that would not open (English too) as Lithuanian reasons, never the foreign text. Shared
// by every reader of untrusted files. Pure functions; any thread.
#include <QString>

class QXmlStreamReader;

namespace vx {

// The error of a stream reader that stopped on a broken file: a sentence ending in '.'.
QString lithuanianStreamFault(const QXmlStreamReader& aXml);
// Why the file at aPath did not open, as the file system stands now.
QString fileOpenFault(const QString& aPath);
// A read that failed part way.
QString fileReadFault();

}  // namespace vx

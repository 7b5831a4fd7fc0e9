#pragma once
// The widest start tag of an XML file from outside, found by one pass over its code units
// before the parser sees it: the stream parser checks each attribute of a tag against every
// one before it, so a tag of n attributes costs n * n, and a file must be refused for a tag
// too wide before that work begins. Reads UTF-8, single-byte and UTF-16 or UTF-32 text (by
// its byte order mark or its first "<"); comments, character data and processing
// instructions are passed over. It never fails and never reads past the bytes. Any thread.
#include <QByteArray>

namespace vx {

// The line (from 1) of the first start tag holding more than aLimit attributes; 0 for none.
int overwideTagLine(const QByteArray& aXml, int aLimit);

}  // namespace vx

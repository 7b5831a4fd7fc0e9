#pragma once
// The validator's and the parsers' complaints about an XML file in the user's words: the
// English texts of libxml2 and of the Qt stream reader as Lithuanian reasons naming the
// element and the value they are about. A complaint of a kind not known keeps its own text
// after a Lithuanian lead. Pure functions; any thread.
#include <QString>

class QXmlStreamReader;

namespace vx {

// A libxml2 message (a parse or schema validity error) as a Lithuanian reason.
QString lithuanianXmlFault(const QString& aLibxmlText);
// The error of a stream reader that stopped on a broken file, as a Lithuanian reason.
QString lithuanianStreamFault(const QXmlStreamReader& aXml);

}  // namespace vx

#pragma once
// The validator's and the parser's complaints about an XML file in the user's words: the
// English texts of libxml2 as Lithuanian reasons naming the element and the value they are
// about. A complaint of a kind not known here gets a Lithuanian reason of its kind (the element
// that does not fit its schema, a file that is no well-formed XML), never the English text; the
// stream reader's are in cashbank/XmlStreamFault.h. Pure functions; any thread.
#include <QString>

namespace vx {

// A libxml2 message (a parse or schema validity error) as a Lithuanian reason.
QString lithuanianXmlFault(const QString& aLibxmlText);

}  // namespace vx

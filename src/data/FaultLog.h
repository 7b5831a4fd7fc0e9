#pragma once
// The program's fault log: the technical side of a failure (a store's status, the table it
// concerns) that the message a user reads leaves out. One line per fault, appended to
// vexador.log in the program root; a log that cannot be written loses the line, never the
// operation. Any thread.
#include <QString>

namespace vx {

// The log's file: vexador.log in the program root.
QString faultLogFile();
void logFault(const QString& aText);

}  // namespace vx

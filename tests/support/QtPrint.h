/*
 * Writes texts in quotes, lists in braces and bytes as hex; the overloads stand in the global
 * namespace, as Qt's types do, so that argument-dependent lookup finds them.
 */
#pragma once
// Lets GoogleTest print Qt texts readably in failure messages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << "bytes:" << bytes.toHex(' ').toStdString(); }

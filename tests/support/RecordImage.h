/*
 * Turns a record into its raw bytes and back by plain memory copy, so padding bytes are part of an
 * image too.
 */
#pragma once
// Byte images of records for the layout tests.
#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace vx::test {

template <typename T>
QByteArray imageOf(const T& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename T>
T recordOf(const QByteArray& image)
{
    // Zeroed first, so a short image leaves the rest zero.
    T record{};
    std::memcpy(&record, image.constData(), std::min<std::size_t>(sizeof record, image.size()));
    return record;
}

template <typename V>
QByteArray bytesOfValue(V v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace vx::test

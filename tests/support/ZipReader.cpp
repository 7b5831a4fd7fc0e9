/*
 * Copies one zip member whole into memory through libzip, opened read-only; a failure at any step
 * gives an empty array, just as an empty member does.
 */
#include "support/ZipReader.h"

#include <zip.h>

namespace vxtest {

QByteArray readZipMember(const QString& archive, const QString& member)
{
    int error = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray result;
    zip_stat_t stat;
    if (zip_stat(zip, member.toUtf8().constData(), 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(zip, member.toUtf8().constData(), 0)) {
            result.resize(static_cast<qsizetype>(stat.size));
            // A short read or an error (-1) drops the buffer, so no half-filled member is
            // returned.
            if (zip_fread(file, result.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
                result.clear();
            zip_fclose(file);
        }
    }
    zip_close(zip);
    return result;
}

}  // namespace vxtest

#include "platform/workbook/XlsxPackage.h"

#include "platform/files/WholeFile.h"
#include "platform/workbook/Workbook.h"

#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace vx::xlsx {

namespace {

const QString kCannotOpen = QStringLiteral("Nepavyko atidaryti failo %1.");
const QString kNotPackage = QStringLiteral("Failas %1 nėra .xlsx darbaknygė.");
const QString kOutside = QStringLiteral("Failas %1 atmestas: įrašas „%2“ išeina už paketo ribų.");
const QString kLink = QStringLiteral("Failas %1 atmestas: įrašas „%2“ yra nuoroda.");
const QString kEncrypted = QStringLiteral("Failas %1 atmestas: įrašas „%2“ užšifruotas.");
const QString kTooLarge = QStringLiteral("Failas %1 atmestas: dalis „%2“ per didelė.");
const QString kTooMany = QStringLiteral("Failas %1 atmestas: per daug dalių.");
const QString kDtd = QStringLiteral("Failas %1 atmestas: dalyje „%2“ yra DTD.");
const QString kSaveFailed = QStringLiteral("Nepavyko įrašyti failo %1");
const QByteArray kEmpty;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

bool leavesPackage(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return true;
    for (const QString& step : name.split(u'/'))
        if (step == u"..")
            return true;
    return false;
}

bool isLink(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
}

bool isXmlPart(const QString& name)
{
    return name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".rels"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".vml"), Qt::CaseInsensitive);
}

// Reads at most kMaxPartBytes + 1 bytes, whatever the entry claims its size is.
bool readEntry(zip_t* zip, zip_uint64_t index, QByteArray& bytes)
{
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<qsizetype>(got));
        if (bytes.size() > kMaxPartBytes)
            break;
    }
    zip_fclose(file);
    return got >= 0;
}

}  // namespace

XlsxPackage XlsxPackage::read(const QString& fileName)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(fileName.toUtf8().constData(), ZIP_RDONLY, &error));
    if (!zip)
        throw EWorkbookError((error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS ? kNotPackage : kCannotOpen).arg(fileName));
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count > kMaxParts)
        throw EWorkbookError(kTooMany.arg(fileName));

    XlsxPackage package;
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw EWorkbookError(kNotPackage.arg(fileName));
        const QString name = QString::fromUtf8(stat.name);
        if (leavesPackage(name))
            throw EWorkbookError(kOutside.arg(fileName, name));
        if (isLink(zip.get(), i))
            throw EWorkbookError(kLink.arg(fileName, name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            throw EWorkbookError(kEncrypted.arg(fileName, name));
        if (name.endsWith(u'/'))
            continue;  // a folder entry carries nothing
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(kMaxPartBytes))
            throw EWorkbookError(kTooLarge.arg(fileName, name));
        QByteArray bytes;
        if (!readEntry(zip.get(), i, bytes))
            throw EWorkbookError(kNotPackage.arg(fileName));
        total += bytes.size();
        if (bytes.size() > kMaxPartBytes || total > kMaxPackageBytes)
            throw EWorkbookError(kTooLarge.arg(fileName, name));
        if (isXmlPart(name) && (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY")))
            throw EWorkbookError(kDtd.arg(fileName, name));
        if (!package.parts_.count(name))
            package.order_ << name;
        package.parts_[name] = std::move(bytes);
    }
    return package;
}

const QByteArray& XlsxPackage::part(const QString& name) const
{
    const auto it = parts_.find(name);
    return it == parts_.end() ? kEmpty : it->second;
}

void XlsxPackage::setPart(const QString& name, const QByteArray& bytes)
{
    if (!parts_.count(name))
        order_ << name;
    parts_[name] = bytes;
}

void XlsxPackage::removePart(const QString& name)
{
    parts_.erase(name);
    order_.removeAll(name);
}

void XlsxPackage::write(const QString& fileName) const
{
    // The archive is built in memory, then written through a save file that only
    // replaces the target once every byte is on disk.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw EWorkbookError(kSaveFailed.arg(fileName));
    zip_source_keep(buffer);
    const auto fail = [&]() {
        zip_source_free(buffer);
        zip_error_fini(&error);
        throw EWorkbookError(kSaveFailed.arg(fileName));
    };
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip)
        fail();
    for (const QString& name : order_) {
        const QByteArray& bytes = parts_.at(name);
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            fail();
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        fail();
    }
    QByteArray archive;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0)
        fail();
    archive.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t got = zip_source_read(buffer, archive.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    if (got != static_cast<zip_int64_t>(stat.size))
        throw EWorkbookError(kSaveFailed.arg(fileName));

    if (!writeWholeFile(fileName, archive))
        throw EWorkbookError(kSaveFailed.arg(fileName));
}

}  // namespace vx::xlsx

/*
 * Reads and writes zip archives through libzip, reporting failures as EZipError with a fault kind
 * and a message for the user. ZipReader checks the entries when it opens an archive, and read(),
 * verify() and extract() then share one streaming routine that holds the data to the declared
 * size. ZipWriter queues entries and does its work in close(), where libzip sends the archive's
 * bytes to a callback that writes them into a WholeFile. That file takes the target's name after
 * libzip has finished and the caller's optional check has passed.
 */
#include "platform/zip/ZipArchive.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace vx::zip {

namespace {

const QString kCannotOpen = QStringLiteral("Nepavyko atidaryti failo %1.");
const QString kNotZip = QStringLiteral("Failas %1 nėra zip archyvas.");
const QString kOutside = QStringLiteral("Failas %1 atmestas: įrašas „%2“ išeina už archyvo ribų.");
const QString kLink = QStringLiteral("Failas %1 atmestas: įrašas „%2“ yra nuoroda.");
const QString kEncrypted = QStringLiteral("Failas %1 atmestas: įrašas „%2“ užšifruotas.");
const QString kTooLarge = QStringLiteral("Failas %1 atmestas: įrašas „%2“ per didelis.");
const QString kDamaged = QStringLiteral("Faile %1 įrašas „%2“ pažeistas.");

const QString kWriteFailed = QStringLiteral("Nepavyko įrašyti archyvo %1: %2.");
const QString kCancelled = QStringLiteral("Archyvo %1 rašymas nutrauktas: niekas neįrašyta.");

// One opener shared by the writers of the process: setOpenerForTests() replaces it, and the sink
// hands it to its WholeFile when writing begins.
WholeFile::Opener& testOpener()
{
    static WholeFile::Opener open;
    return open;
}

// Applied to names being read and names being added. A ".." step is refused wherever it stands, so
// "a/../b" fails although it would resolve inside the archive, while "a..b" is an ordinary name.
// Backslash and colon are refused because Windows reads them as a path separator and a drive mark.
bool leavesArchive(const QString& aName)
{
    if (aName.isEmpty() || aName.startsWith(u'/') || aName.contains(u'\\') || aName.contains(u':'))
        return true;
    for (const QString& step : aName.split(u'/'))
        if (step == u"..")
            return true;
    return false;
}

bool isLink(zip_t* aZip, zip_uint64_t aIndex)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(aZip, aIndex, 0, &system, &attributes) != 0)
        return false;
    // Unix archivers store the file mode in the upper 16 bits of the external attributes:
    // 0xA1FF0000 shifted by 16 is 0xA1FF, octal 120777, a symbolic link. Other systems give these
    // bits another meaning, hence the system test.
    return system == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
}

// Turns an errno into the phrase that ends the write error message. 0 means that no cause is known
// and gives a general phrase.
QString writeReason(int aErrno)
{
    switch (aErrno) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("diske nebėra vietos");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("nėra teisės rašyti į aplanką");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("nėra tokio aplanko");
    case EBUSY: return QStringLiteral("tokiu vardu dabar rašo kita programa");
    default: return aErrno ? QString::fromLocal8Bit(std::strerror(aErrno)) : QStringLiteral("rašymo klaida");
    }
}

// The archive's bytes go through a WholeFile: libzip writes, seeks back to complete a local
// header and commits; the file takes its name only after zip_close succeeded.
struct Sink {
    explicit Sink(const QString& aPath) : path(aPath) { zip_error_init(&error); }
    ~Sink() { zip_error_fini(&error); }

    zip_int64_t fail(int aZipError, int aErrno)
    {
        zip_error_set(&error, aZipError, aErrno);
        // Despite its name, lastErrno keeps the first non-zero errno, so a failure that follows
        // from the first one does not hide the cause. The libzip error above it holds the latest.
        if (!lastErrno)
            lastErrno = aErrno;
        return -1;
    }

    QString path;
    std::optional<WholeFile> file;
    zip_error_t error;
    int lastErrno = 0;
};

// libzip calls this for each operation on the output archive, with aState pointing to the Sink on
// the stack of close(). A negative result means failure, and libzip then asks for the details with
// ZIP_SOURCE_ERROR.
zip_int64_t sinkCallback(void* aState, void* aData, zip_uint64_t aLength, zip_source_cmd_t aCommand)
{
    Sink& s = *static_cast<Sink*>(aState);
    switch (aCommand) {
    case ZIP_SOURCE_SUPPORTS:
        // The read commands are listed, but the switch has no case for them, so such a call ends
        // in the default branch with ZIP_ER_OPNOTSUPP.
        return zip_source_make_command_bitmap(ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                                              ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        // Always a new archive: what stands under the name is never read. libzip takes a
        // read failure with ENOENT for "no such archive".
        zip_error_set(&s.error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error, aData, aLength);
    // Nothing to free: the Sink belongs to close(), which still needs its file after libzip has
    // let go of the source.
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_REMOVE: s.file.reset(); return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        s.file.emplace(s.path, testOpener());
        errno = 0;
        if (!s.file->open()) {
            // The error is taken before reset(), which destroys the object that holds it.
            const int e = s.file->error();
            s.file.reset();
            return s.fail(ZIP_ER_OPEN, e);
        }
        return 0;
    case ZIP_SOURCE_WRITE: {
        // Cleared first, so that an errno left by some earlier call is not reported as the cause.
        // A short write that sets none is reported as EIO.
        errno = 0;
        const qint64 n = s.file->device().write(static_cast<const char*>(aData), qint64(aLength));
        if (n != qint64(aLength))
            return s.fail(ZIP_ER_WRITE, errno ? errno : EIO);
        return n;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, aData, aLength, &s.error);
        if (!args)
            return -1;
        QFile& f = s.file->device();
        // For SEEK_SET the offset is already the position; the other two modes add the current
        // position or the size.
        qint64 to = args->offset;
        if (args->whence == SEEK_CUR)
            to += f.pos();
        else if (args->whence == SEEK_END)
            to += f.size();
        if (to < 0 || !f.seek(to))
            return s.fail(ZIP_ER_SEEK, errno ? errno : EIO);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: return s.file->device().pos();
    // This does not give the file its name. It pushes out buffered bytes, so that a full disk is
    // noticed while zip_close() can still fail; the commit is left to close(), after the caller's
    // check.
    case ZIP_SOURCE_COMMIT_WRITE:
        errno = 0;
        if (!s.file->device().flush())
            return s.fail(ZIP_ER_WRITE, errno ? errno : EIO);
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE: s.file.reset(); return 0;
    default: return s.fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

}  // namespace

// ZIP_CHECKCONS makes libzip compare the archive's directory with its local headers. The entries'
// data are not unpacked here; ZipReader::verify() does that for one entry.
bool isValidZip(const QString& aPath)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(aPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return false;
    zip_discard(zip);
    return true;
}

// ---- reading ------------------------------------------------------------------------

struct ZipReader::Archive {
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
    zip_t* zip = nullptr;
};

ZipReader::ZipReader(const QString& aPath) : archive_(std::make_unique<Archive>()), path_(aPath)
{
    int error = 0;
    archive_->zip = zip_open(QFile::encodeName(aPath).constData(), ZIP_RDONLY, &error);
    if (!archive_->zip) {
        const bool notZip = error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS;
        throw EZipError(notZip ? ZipFault::NotZip : ZipFault::CannotOpen, aPath, {},
                        (notZip ? kNotZip : kCannotOpen).arg(aPath));
    }
    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    // Entries are appended in libzip's order without gaps, so a position in entries_ is also the
    // index passed to libzip later. One refused name or encrypted entry refuses the whole archive.
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive_->zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw EZipError(ZipFault::NotZip, aPath, {}, kNotZip.arg(aPath));
        ZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        if (leavesArchive(entry.name))
            throw EZipError(ZipFault::Outside, aPath, entry.name, kOutside.arg(aPath, entry.name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            throw EZipError(ZipFault::Encrypted, aPath, entry.name, kEncrypted.arg(aPath, entry.name));
        // A size the archive does not state becomes 0, and readEntry() then reports the entry as
        // damaged as soon as it yields a byte.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        // The link test comes first, so a link whose name ends in a slash is still a link. Links
        // are just marked here; readEntry() refuses them when someone asks for their data.
        entry.kind = isLink(archive_->zip, i)      ? ZipEntryKind::Link
                     : entry.name.endsWith(u'/') ? ZipEntryKind::Folder
                                                 : ZipEntryKind::File;
        entries_.append(entry);
    }
}

ZipReader::~ZipReader() = default;

namespace {

// Streams entry aIndex to aTake a piece at a time, stopping past aMax or the declared size;
// libzip compares the check sum once the whole entry is read.
void readEntry(zip_t* aZip, const QString& aPath, int aIndex, const ZipEntry& aEntry, qint64 aMax,
               const std::function<void(const char*, qint64)>& aTake)
{
    if (aEntry.kind == ZipEntryKind::Link)
        throw EZipError(ZipFault::Link, aPath, aEntry.name, kLink.arg(aPath, aEntry.name));
    const qint64 limit = std::min(aMax, aEntry.size);
    // An entry that declares 100 bytes against a maximum of 80 is refused before it is opened.
    // Past this check, limit equals the declared size.
    if (aEntry.size > aMax)
        throw EZipError(ZipFault::TooLarge, aPath, aEntry.name, kTooLarge.arg(aPath, aEntry.name));
    zip_file_t* file = zip_fopen_index(aZip, zip_uint64_t(aIndex), 0);
    if (!file)
        throw EZipError(ZipFault::Damaged, aPath, aEntry.name, kDamaged.arg(aPath, aEntry.name));
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
        total += got;
        // Tested before the piece is handed on, so aTake never receives bytes past the declared
        // size, though earlier pieces may already have reached it.
        if (total > limit) {
            // More than the entry declares (within the caller's limit, checked above): its data
            // are not what the archive says.
            zip_fclose(file);
            throw EZipError(ZipFault::Damaged, aPath, aEntry.name, kDamaged.arg(aPath, aEntry.name));
        }
        aTake(buffer.data(), got);
    }
    // zip_fclose() stands first so that the file is closed whatever the other tests say. got is 0
    // at a proper end and negative after a read or check sum error, and the total catches an entry
    // that ends early.
    const bool whole = zip_fclose(file) == 0 && got == 0 && total == aEntry.size;
    if (!whole)
        throw EZipError(ZipFault::Damaged, aPath, aEntry.name, kDamaged.arg(aPath, aEntry.name));
}

}  // namespace

// aIndex must be a valid position in entries(). aMaxBytes bounds the memory used, since a larger
// entry is refused before its data are read.
QByteArray ZipReader::read(int aIndex, qint64 aMaxBytes) const
{
    QByteArray bytes;
    readEntry(archive_->zip, path_, aIndex, entries_.at(aIndex), aMaxBytes,
              [&bytes](const char* data, qint64 n) { bytes.append(data, n); });
    return bytes;
}

// Reads the entry to its end and drops the bytes, so that size and check sum get tested. With the
// entry's own size as the maximum, TooLarge cannot occur.
void ZipReader::verify(int aIndex) const
{
    const ZipEntry& entry = entries_.at(aIndex);
    readEntry(archive_->zip, path_, aIndex, entry, entry.size, [](const char*, qint64) {});
}

void ZipReader::extract(int aIndex, const QString& aTarget) const
{
    WholeFile out(aTarget);
    const ZipEntry& entry = entries_.at(aIndex);
    if (!out.open()) {
        const QString reason = writeReason(out.error());
        throw EZipError(ZipFault::Write, aTarget, entry.name, kWriteFailed.arg(aTarget, reason), reason);
    }
    bool written = true;
    readEntry(archive_->zip, path_, aIndex, entry, entry.size, [&](const char* data, qint64 n) {
        // After the first short write the remaining pieces are still read but no longer written.
        // Damage found in the entry throws from readEntry() and takes precedence over the write
        // error.
        written = written && out.device().write(data, n) == n;
    });
    // commit() is reached when the entry was read whole and each piece was written, so a damaged
    // entry does not replace an existing target.
    if (!written || !out.commit()) {
        const QString reason = writeReason(out.error() ? out.error() : errno);
        throw EZipError(ZipFault::Write, aTarget, entry.name, kWriteFailed.arg(aTarget, reason), reason);
    }
}

// ---- writing ------------------------------------------------------------------------

struct ZipWriter::Pending {
    struct Item {
        QString entry;
        QString source;  // empty: bytes
        QByteArray bytes;
    };
    std::vector<Item> items;
};

ZipWriter::ZipWriter(const QString& aPath) : path_(aPath), pending_(std::make_unique<Pending>()) {}

ZipWriter::~ZipWriter() = default;

QString ZipWriter::tempPath() const { return WholeFile(path_).tempPath(); }

void ZipWriter::setOpenerForTests(const WholeFile::Opener& aOpen) { testOpener() = aOpen; }

// The source is not opened here, so an unreadable file is reported by close(). aSource must not be
// empty: an empty source marks an entry made from bytes, and the entry would come out empty.
void ZipWriter::addFile(const QString& aEntry, const QString& aSource)
{
    if (leavesArchive(aEntry))
        throw EZipError(ZipFault::Outside, path_, aEntry, kOutside.arg(path_, aEntry));
    pending_->items.push_back({aEntry, aSource, {}});
}

void ZipWriter::addBytes(const QString& aEntry, const QByteArray& aBytes)
{
    if (leavesArchive(aEntry))
        throw EZipError(ZipFault::Outside, path_, aEntry, kOutside.arg(path_, aEntry));
    pending_->items.push_back({aEntry, {}, aBytes});
}

namespace {

int askGoOn(zip_t*, void* aState)
{
    // libzip cancels on a non-zero result, so the caller's "go on" is inverted.
    const auto& goOn = *static_cast<const std::function<bool()>*>(aState);
    return goOn() ? 0 : 1;
}

}  // namespace

// Packs the queued entries and puts the archive under its name. aGoOn is asked during packing and
// cancels when it returns false. aCheck gets the path of the finished temporary file and rejects
// the archive by throwing. Either may be empty, and neither is called for an archive without
// entries.
void ZipWriter::close(const std::function<bool()>& aGoOn, const std::function<void(const QString&)>& aCheck)
{
    Sink sink(path_);
    // Builds the exception and leaves the throw to the caller. A given reason takes the place of
    // the phrase derived from errno.
    const auto failed = [&](int aErrno, const QString& aReason = {}) {
        return EZipError(ZipFault::Write, path_, {},
                         kWriteFailed.arg(path_, aReason.isEmpty() ? writeReason(aErrno) : aReason));
    };
    if (pending_->items.empty()) {
        // libzip writes no file for an archive without entries: its end record alone.
        const QByteArray end("PK\x05\x06" + QByteArray(18, '\0'));
        int error = 0;
        if (!writeWholeFile(path_, end, &error))
            throw failed(error);
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_function_create(sinkCallback, &sink, &error);
    zip_t* zip = out ? zip_open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        // libzip takes over the source when the open succeeds; after a failure it is still ours to
        // free. Freeing a null source does nothing.
        zip_source_free(out);
        throw failed(0);
    }
    const auto discard = [&] {
        zip_discard(zip);  // frees the sink's source: no temporary file stays
        sink.file.reset();
    };
    for (const Pending::Item& item : pending_->items) {
        zip_source_t* in =
            item.source.isEmpty()
                ? zip_source_buffer(zip, item.bytes.constData(), zip_uint64_t(item.bytes.size()), 0)
                : zip_source_file(zip, QFile::encodeName(item.source).constData(), 0, -1);
        // Without an overwrite flag libzip refuses a name that is already in the archive, so
        // adding the same entry twice makes close() fail here.
        const zip_int64_t index = in ? zip_file_add(zip, item.entry.toUtf8().constData(), in, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // Both codes are read before discard(), which frees the handle they come from. A
            // source that was not added still belongs to this code and is freed separately.
            const int code = zip_error_code_zip(zip_get_error(zip));
            const int sys = zip_error_code_system(zip_get_error(zip));
            zip_source_free(in);
            discard();
            throw failed(sys, code == ZIP_ER_OPEN || code == ZIP_ER_READ
                                  ? QStringLiteral("nepavyko perskaityti failo %1").arg(item.source)
                                  : QString());
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level_));
    }
    // The callback keeps a pointer to aGoOn, which lives until close() returns. An empty function
    // is not registered, because calling it would throw.
    if (aGoOn)
        zip_register_cancel_callback_with_state(zip, askGoOn, nullptr, const_cast<std::function<bool()>*>(&aGoOn));
    // The packing happens here: libzip reads the sources, compresses them and drives
    // sinkCallback(). On failure the handle stays valid, so the cause can be read before discard()
    // frees it.
    if (zip_close(zip) != 0) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        // The sink's errno is preferred because it names the first failure on the output file.
        const int sys = sink.lastErrno ? sink.lastErrno : zip_error_code_system(zip_get_error(zip));
        QString unreadable;
        // These codes can come from a source or, in the case of ZIP_ER_OPEN, from the sink. Each
        // source file is therefore opened once more to find an unreadable one; if none turns up,
        // the errno decides the message.
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_CHANGED)
            for (const Pending::Item& item : pending_->items) {
                QFile probe(item.source);
                if (!item.source.isEmpty() && !probe.open(QIODevice::ReadOnly)) {
                    unreadable = QStringLiteral("nepavyko perskaityti failo %1").arg(item.source);
                    break;
                }
            }
        discard();
        if (code == ZIP_ER_CANCELLED)
            throw EZipError(ZipFault::Cancelled, path_, {}, kCancelled.arg(path_));
        if (code == ZIP_ER_CHANGED && unreadable.isEmpty())
            unreadable = QStringLiteral("archyvuojamas failas pasikeitė");
        throw failed(sys, unreadable);
    }
    // zip_close freed the source; the file is whole and only waits for its name.
    if (sink.file && aCheck) {
        // The check opens the file by its path, so bytes still buffered in this process must be
        // written out first.
        if (!sink.file->device().flush()) {
            const int e = sink.file->error();
            sink.file.reset();
            throw failed(e);
        }
        try {
            // The target has not been replaced yet. If the check throws, the temporary file is
            // dropped uncommitted and the caller's exception passes on unchanged.
            aCheck(sink.file->tempPath());
        } catch (...) {
            sink.file.reset();
            throw;
        }
    }
    // commit() gives the file its final name, and until then whatever stood under that name stays.
    // The error is read before reset() discards the object.
    if (!sink.file || !sink.file->commit()) {
        const int e = sink.file ? sink.file->error() : 0;
        sink.file.reset();
        throw failed(e);
    }
    sink.file.reset();
}

}  // namespace vx::zip

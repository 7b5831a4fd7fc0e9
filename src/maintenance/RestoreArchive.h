#pragma once
// RestoreArchive: a company's data folder brought back from an archive of BackupArchive.h, the
// books whole or not at all. The archive is outside input: it is examined whole before anything
// is asked or written (no more entries than a company holds, bare names of ordinary files only,
// vexador.sqlite among them, no store companion, server description, ".LOC" file or duplicate,
// the declared sizes within the free space, the store one this program takes), each entry is
// extracted never past its declared size, on a bar with a stop, and a refusal names the archive. The books and files are prepared beside the company (the
// tables the archive lacks kept as ".dbo" where the old books can still be read, the shared
// printer-settings and rate tables taken out) and then exchanged for the company's as one step a
// kill cannot split (RestoreExchange.h): the old store file kept aside by a rename, never read, so
// that a restore succeeds over any damage of the old books. The archive's rates, when asked for,
// travel with the books as a marker table and then replace the shared ones (a restore ended
// between the two leaves the marker, RatesRestorePending, which the next opening finishes).
#include "platform/error/Error.h"
#include "shell/Run.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <functional>

namespace vx {

enum class ArchiveKind { Dos, Win, Unknown };

// "DOS" when the first byte is 26, "Win" for a valid zip, else "?".
ArchiveKind ArchiveKindOf(const QString& aFile);
QString ArchiveKindText(ArchiveKind aKind);

struct ArchiveRow {
    QString FullName;  // folder as typed + file name
    int32_t Date = 0;  // modification date
    ArchiveKind Kind = ArchiveKind::Unknown;
    int64_t SizeKB = 0;  // size div 1024
};

// The archives of aFolder matching aMask: ordinary files, neither hidden nor read-only.
QList<ArchiveRow> ListArchives(const QString& aFolder, const QString& aMask);

// The latest modification day of the company's data: its tables' last commits and, for a
// store file's folder, its visible files (books past listing give their files only); 0 when
// there is none.
int32_t CompanyDataDate(const QString& aCompanyFolder);
// Message 1153 and "Ar jūs įsitikinęs ?" when the data are from a later day than the archive,
// else empty. aPathText stands for the archive in the message.
QString NewerDataQuestion(const QString& aPathText, const QString& aArchive, const QString& aCompanyFolder);

// An archive refused: "Archyvas … netinkamas: " and the reason. Nothing was changed.
class EArchiveRefused : public Error {
public:
    using Error::Error;
};

// The archive could not be unpacked beside the company (its disk, its folder): named by the
// archive and the company's folder. Nothing was changed.
class ERestoreFailed : public Error {
public:
    using Error::Error;
};

// The free bytes of the disk that holds aFolder, -1 when unknown; empty: the disk's own. Tests
// stand in a smaller disk.
using FreeSpaceProbe = std::function<qint64(const QString& aFolder)>;
void SetFreeSpaceProbe(FreeSpaceProbe aProbe);

// The most entries an archive of a company may hold; one with more is refused unread.
int MaxArchiveEntries();

// Examines the archive as the restore reads it; raises EArchiveRefused.
void CheckArchive(const QString& aArchive, const QString& aCompanyFolder);
// Reads the whole archive as the restore would, every entry's size and check sum compared,
// whatever disk it would be unpacked on; raises EArchiveRefused.
void VerifyArchive(const QString& aArchive);

// The archive's rates wait in the company for the shared store (a restore ended between its two
// commits): the marker table vexaRATE.RST, committed with the books.
bool RatesRestorePending(const QString& aCompanyFolder);
// Replaces the shared rate table by the marker in one transaction of the shared store, then
// drops the marker.
void FinishRatesRestore(const QString& aCompanyFolder, const QString& aGeneralFolder);

struct RestoreRun {
    QString Archive;
    QString CompanyFolder;
    QString GeneralFolder;
    bool Rates = false;  // the archive's currency rates replace the shared ones
    // Asked, before anything of the company is replaced, when the archive's settings name another
    // company than the open one's; false (or none given) ends the run with nothing changed.
    std::function<bool(const QString& aQuestion)> OtherCompany = {};
    // The unpacking's bar and stop: it runs beside the window while they are given, and a stop
    // there raises RunStopped with the company as it was.
    RunHooks Hooks = {};
};

struct RestoreResult {
    bool Restored = true;  // false: the user kept the company when asked about another's archive
    QString KeptStore;    // the old store file kept aside; empty on a server
    QStringList Unread;   // the company's tables (or the folder) that could not be kept as ".dbo"
};

// Restores the company, first completing or removing what a killed earlier run left (see
// RestoreExchange.h). Refusals and failures before the exchange raise with the company as it was;
// once decided, the exchange is completed by the next opening when this run cannot.
RestoreResult RestoreArchive(const RestoreRun& aRun);
// What the user is told of the old books after a restore; empty when nothing was kept.
QString RestoreNote(const RestoreResult& aResult);

}  // namespace vx

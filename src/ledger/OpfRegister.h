#pragma once
// The rules of the register of companies (vexaOPF in the shared folder), without widgets:
// the entries in list order, the check of an edited entry (code given and not repeated,
// folder ending with a separator, at most one default company) and the creation of the
// company's folder. The register dialog writes through the record-dialog base's save and
// delete. UI thread only.
#include "data/Opf_Dat.h"
#include "data/VxError.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class TVexaBtrieve;

namespace vx {

// A folder that cannot be made, with why and what the user can do (makeFoldersFault).
class FolderNotCreated : public Error {
public:
    FolderNotCreated(const QString& aFolder, const QString& aFault);
};

// The program's own folder or one of those it keeps its own files in: a company's files there
// would stand among the program's.
class FolderOfTheProgram : public Error {
public:
    explicit FolderOfTheProgram(const QString& aFolder);
};

// A folder longer than the register's field holds: stored, it would be cut and name another
// folder.
class FolderTooLong : public Error {
public:
    FolderTooLong(const QString& aFolder, qsizetype aLength);
};

// A folder that another entry of the register keeps its books in: two companies in one
// folder would read and write each other's files.
class FolderShared : public Error {
public:
    FolderShared(const QString& aFolder, const QString& aOtherCode);
};

// One entry and the physical position of its record.
struct OpfEntry {
    int32_t Position = 0;
    open_file_record_type Record{};
};

// What the edit group of the register holds.
struct OpfEdit {
    QString Code;
    QString Folder;
    bool Default = false;
    int32_t Date = 0;
};

// The folder a new entry is offered: a folder of its own under the program root, named
// by its code (characters a folder name cannot hold become '_').
QString offeredCompanyFolder(const QString& aCode);
// Makes an entry's data folder with all missing parents (FolderNotCreated when it cannot).
// aNewCompany (an entry made, or moved to another folder): the folder is marked for the books
// that its first opening makes (data/NewCompanyMark.h); without the mark, an opening that finds
// no books is refused.
void createCompanyFolder(const QString& aFolder, bool aNewCompany);
// The list order: codes compared without regard to case.
bool opfCodeLess(const open_file_record_type& a, const open_file_record_type& b);

class OpfRegister {
public:
    // aFile: the open register file.
    explicit OpfRegister(TVexaBtrieve& aFile) : file_(aFile) {}

    // Every entry, in list order.
    std::vector<OpfEntry> entries();
    open_file_record_type read(int32_t aPosition);
    // The position of the entry marked 'T', 0 when none carries it.
    int32_t defaultPosition();
    // Whether an entry other than the one at aPosition (0: a new entry) is the default.
    bool otherDefault(int32_t aPosition) { const int32_t d = defaultPosition(); return d != 0 && d != aPosition; }

    // The record of an edited entry, or error 1087 (no code) / 1094 (code of another
    // entry). aOldCode: the code the entry had (empty for a new one); an unchanged code is
    // not searched. aEdit.Folder gets its trailing separator. A default flag is taken only
    // when no other entry carries it. A folder longer than the field is refused
    // (FolderTooLong), as is a folder another entry uses (FolderShared).
    // The file is left on the entry at aPosition (an
    // update writes the current record).
    open_file_record_type validate(OpfEdit& aEdit, const QByteArray& aOldCode, int32_t aPosition);

private:
    // The code of the entry other than the one at aPosition whose folder is aFolder; empty
    // when none is.
    QString folderUser(const QString& aFolder, int32_t aPosition);

    TVexaBtrieve& file_;
};

}  // namespace vx

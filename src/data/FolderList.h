#pragma once
// A folder's entries as the maintenance tools, the imports and the file picker see them: each
// with its name, modification date, size and the attributes these tools decide by. Hidden is a
// name that begins with "."; read-only a file the user may not write; system never; "archive
// only" an ordinary file that is neither hidden nor read-only. An ordinary file is a regular
// one: a link, a pipe or a device is none, so the tools pass it over and nothing outside the
// folder is read through it, nor a read left waiting.
#include <QList>
#include <QString>

#include <cstdint>

struct TFolderEntry {
    QString Name;
    int32_t Date = 0;  // the modification date as an integer date
    int64_t Size = 0;  // bytes
    bool Folder = false;
    bool Link = false;
    bool Regular = false;  // a regular file (a link to one is a link)
    bool Hidden = false;
    bool ReadOnly = false;
    bool System = false;

    // A regular file, not a link (hidden and read-only ones included).
    bool Ordinary() const { return Regular && !Link; }
    bool ArchiveOnly() const { return Ordinary() && !Hidden && !ReadOnly; }
};

// Whether aName matches aMask: '*' any run, '?' one character, letters in either case; "*.*"
// also matches a name without a dot.
bool MatchesMask(const QString& aName, const QString& aMask);

// Every entry of aFolder (hidden ones, folders and links included, "." and ".." not) whose
// name matches aMask, by name; none when the folder cannot be read.
QList<TFolderEntry> ListFolder(const QString& aFolder, const QString& aMask = QStringLiteral("*"));

// A folder's own name as the archives of its company begin: its last component, every "."
// made "_" ("C:/DATA/FIRMA.2024/" gives "FIRMA_2024").
QString ArchiveBaseName(const QString& aFolder);

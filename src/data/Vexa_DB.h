#pragma once
// TVexaBtrieve: the cursor wrapper bound to one catalogue file. Its name comes from the
// catalogue and the data folders; Open creates a missing file from the catalogue, attaches
// the file's field description and refuses a file of an old or unknown layout (error 1135,
// the file left open for the caller to close). Without a folder it never reaches the
// engine, so no file is ever made in the current folder. One object per file and dialog.
#include "data/TxBtrieve.h"
#include "data/Vexa_Dat.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct data_descr_type;

class TVexaBtrieve : public TxBtrieve {
public:
    explicit TVexaBtrieve(db_type aDb);
    ~TVexaBtrieve() override;

    IsamDatIndDescrAr DIDPtr;                // the file's key segments; set by Open
    std::unique_ptr<data_descr_type> DDDPtr;  // the file's field description; Open to Close
    TBtrErrorSet IsamIgnore;                  // further statuses the dialogs tolerate on save

    void Open() override;
    void Close() override;

    // Error 1135 naming the old layout's version and the file (aFileName in the 8-bit page).
    [[noreturn]] static void RaiseOldVersion(uint8_t aVersion, const QByteArray& aFileName);

private:
    void CreateFromCatalogue();
    void CheckLayout(const TBtrieveAlternateFileStat& aStat);
};

// Creates a missing file of aDb's layout at aPath and opens it, as a plain cursor wrapper
// (ldDb stays dbNONE, no field description). aFile holds the object before anything can
// fail, so the caller frees it on every way out; exceptions reach the caller.
void OpenOrCreateDataFile(db_type aDb, const QString& aPath, std::unique_ptr<TxBtrieve>& aFile);

namespace vx {

// For a save's length, an unmodifiable key's change (vxbtr::kModifiableKey) is tolerated on aFile, so
// that the record dialogs' save replaces the record by delete and insert; the file's own
// tolerances come back at the end of the scope, however it is left.
class KeyChangeTolerated {
public:
    explicit KeyChangeTolerated(TVexaBtrieve& aFile) : file_(aFile), saved_(aFile.IsamIgnore)
    {
        file_.IsamIgnore.Include(vxbtr::kModifiableKey);
    }
    ~KeyChangeTolerated() { file_.IsamIgnore = saved_; }
    KeyChangeTolerated(const KeyChangeTolerated&) = delete;
    KeyChangeTolerated& operator=(const KeyChangeTolerated&) = delete;

private:
    TVexaBtrieve& file_;
    TBtrErrorSet saved_;
};

// The engine's create buffer of a catalogue file: header, the segments in catalogue order
// and, when a segment uses it, the collating-sequence block. aVariable sets the file flag
// of variable-length records.
QByteArray dataFileCreateBuffer(db_type aDb, bool aVariable = false);

// The catalogue file's name in a data folder: "vexa" + code + ".DB" ("vexaGLTH.DB").
QString dataFileName(db_type aDb);

// The catalogue file's path in its folder, in the stored code page; empty when the file
// has no folder (a member without a file, or a company file with no company open).
QByteArray dataFilePath(db_type aDb);

}  // namespace vx

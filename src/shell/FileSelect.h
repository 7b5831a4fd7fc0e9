#pragma once
// TFileSelectForm, "Pasirinkite": the modal file picker through which the document dialogs
// choose a print template. It lists the files of the folder archStr whose names match the
// mask in eName (case-insensitively; data/FolderList.h), hidden files, links and folders left
// out, one row per file with its full name, date and size in KB, in the order of the full
// names. A click puts the file's full name into sFileName and enables OK; a double click
// chooses at once. Calling protocol: create it with the calling dialog as owner, set archStr,
// then the mask (which refills the list), exec(), read sFileName when the result is mrOk, and
// free it. UI thread only.
#include "shell/Lookup.h"

#include <QString>

class QLineEdit;
class QTreeWidget;

class TFileSelectForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TFileSelectForm(QWidget* aOwner);

    void eNameChange();
    void lvFilesClick();
    void lvFilesDblClick();
    void OKClick();

    QString archStr;  // the folder listed, ending with a separator
    QLineEdit* eName = nullptr;
    QTreeWidget* lvFiles = nullptr;
    QLineEdit* sFileName = nullptr;
};

// The protocol above in one call: the full name of the file of aFolder matching aMask that
// the user chose; empty when the picker was left without a choice. A width above 0 is the
// picker's own.
QString PickFile(QWidget* aOwner, const QString& aFolder, const QString& aMask, int aWidth = 0);

// The files (no folders) of aFolder matching aMask in any letter case, as rows of path, date
// and size in KB, in the order of their names.
void ListFolderFiles(QTreeWidget* aList, const QString& aFolder, const QString& aMask);

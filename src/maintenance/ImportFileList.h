#pragma once
// What the import and restore dialogs of the maintenance tools share on screen: the files of a
// folder they offer (the entries of a mask that are ordinary files carrying no attribute but
// "archive", each with its full path, its date and its size), and a group box of radio
// buttons numbered from 0 in their order. UI thread only.
#include "shell/FileList.h"

#include <QString>

#include <initializer_list>

class QButtonGroup;
class QGroupBox;
class QTreeWidget;
class QWidget;

namespace vx {

// aList emptied and filled with three columns: the full path, the date, the size.
void listImportFiles(QTreeWidget& aList, const QString& aFolder, const QString& aMask, FileSizeUnit aUnit);

// A group box titled aTitle of radio buttons in a row, aItems their group (ids from 0).
QGroupBox* radioGroupBox(QWidget* aParent, const QString& aTitle, const char* aName, QButtonGroup*& aItems,
                         std::initializer_list<const char*> aTexts);

}  // namespace vx

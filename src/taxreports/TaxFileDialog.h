#pragma once
// The pieces the tax file dialogs (i.SAF, i.VAZ) build their windows from: the named check
// boxes and their titled groups, the date edits with their list buttons, the capitals-only
// range edits, the file box under the page (identifier, file, status), the output folder's
// choice and the written file shown as a tree. UI thread only.
#include "shell/ToolFrame.h"

#include <QPalette>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
class TDemoDate;
class TLookupEdit;
class TLookupForm;

namespace vx {

// The dialog's tool frame with a page whose sides stand in a row.
struct TaxFilePage {
    ToolFrame Frame;
    QHBoxLayout* Sides = nullptr;
};
TaxFilePage buildTaxFilePage(TLookupForm& aDialog);
// The written file's tree in the frame's box, under the page and the kept lists.
QTreeWidget* addXmlTree(const ToolFrame& aFrame);

QCheckBox* namedCheck(QWidget* aParent, const char* aName, const QString& aCaption);
// aBoxes moved into a group titled aTitle, aColumns to a row.
QGroupBox* checkGroup(QWidget* aParent, const char* aName, const QString& aTitle,
                      const std::vector<QCheckBox*>& aBoxes, int aColumns);
// A date edit named aName at (aRow, aColumn) of aGrid in the place of the image aImage
// (unnamed when null), wide enough for a date, with the list button aButton in *aLookup
// when aLookup is given.
TDemoDate* taxDateEdit(QWidget* aParent, QGridLayout* aGrid, int aRow, int aColumn, const char* aImage,
                       const char* aName, const char* aButton, QToolButton** aLookup);
// A range edit of aLength that takes capitals only, aHint shown while it is empty.
TLookupEdit* taxRangeEdit(QWidget* aParent, const char* aName, int aLength, const QString& aHint = {});

struct TaxFileBox {
    QGroupBox* Box = nullptr;
    QGridLayout* Grid = nullptr;
    QLineEdit* UniqueId = nullptr;  // row 0, column 1
    TLookupEdit* Path = nullptr;     // row 1, over aPathColumns columns from column 1
    QLabel* Status = nullptr;        // row 2, the whole width
};
// The file box at the end of aLayout: aBeforeId makes what the box's tab order puts before
// the identifier (of aIdLength capitals); the path's button runs aChooseFolder.
TaxFileBox addTaxFileBox(QWidget* aDialog, QVBoxLayout* aLayout, int aIdLength, int aPathColumns,
                         const std::function<void(QGroupBox* aBox)>& aBeforeId,
                         const std::function<void()>& aChooseFolder);

// The folder of aPath chosen anew (aTitle) while the dialog's aBox waits: aPath keeps its
// file name in the chosen folder; a cancel or the same folder changes nothing.
void chooseTaxFileFolder(QWidget* aDialog, QWidget* aBox, bool& aChoosing, QLineEdit* aPath, const QString& aTitle);
// aPath with its extension, if any, replaced by ".XML".
QString withXmlExtension(const QString& aPath);
// aWidget's palette colour of aRole.
void paintRole(QWidget* aWidget, QPalette::ColorRole aRole, const QColor& aColour);
// The path edit's file with the ".XML" extension, written back into the edit; empty stays
// empty.
QString xmlPathOf(QLineEdit* aPath);
class DialogRun;
// A file's run inside the dialog: aBox is off while aRun works; a stop, or a close asked
// meanwhile, closes the dialog; a failure is shown after aRecheck (the dialog's own message
// also on aStatus when aFailureOnStatus). True when the run ended and the dialog stays.
bool runTaxFile(TLookupForm& aDialog, QWidget* aBox, QLabel* aStatus, bool aFailureOnStatus,
                const std::function<void()>& aRecheck, const std::function<void(DialogRun& aRun)>& aRun);
// The written file as a tree in aTree, which takes the focus; a file that cannot be read is
// shown in the error box.
void showWrittenXml(const QString& aPath, QTreeWidget* aTree);

}  // namespace vx

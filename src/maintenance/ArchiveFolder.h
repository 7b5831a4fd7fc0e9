#pragma once
// What the backup and the restore dialogs ask alike: the archives' folder in a field with its
// list button, the archive's kind (DOS or Windows, ids kArchiveDos and kArchiveWindows), and
// the folder's choice while the dialog waits. UI thread only.
#include <QString>

class QButtonGroup;
class QGroupBox;
class QWidget;
class TLookupEdit;
class TLookupForm;

namespace vx {

inline constexpr int kArchiveDos = 0;
inline constexpr int kArchiveWindows = 1;

// The folder's field "elPath", only its list button shown.
TLookupEdit* makeArchiveFolderEdit(QWidget* aParent);
// The kind's group box "rgDOS", its buttons in aItems.
QGroupBox* makeArchiveKindBox(QWidget* aParent, QButtonGroup*& aItems);

// The folder chosen from aPrevious ("Archyvo katalogas") while aDialog's buttons and group box
// wait, aChoosing set meanwhile; all comes back however the choice ends. Empty when none.
QString chooseArchiveFolder(TLookupForm& aDialog, bool& aChoosing, const QString& aPrevious);

}  // namespace vx

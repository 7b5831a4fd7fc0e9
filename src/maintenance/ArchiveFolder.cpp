/*
 * Builds the two controls that the archive dialogs share, and brackets the folder choice between
 * saving and restoring the dialog's state.
 */
#include "maintenance/ArchiveFolder.h"

#include "maintenance/ImportFileList.h"
#include "shell/Comps.h"
#include "shell/Lookup.h"
#include "shell/MyDlgs.h"

#include <QScopeGuard>

namespace vx {

TLookupEdit* makeArchiveFolderEdit(QWidget* aParent)
{
    auto* edit = new TLookupEdit(aParent);
    edit->setObjectName(QStringLiteral("elPath"));
    edit->setToolTip(QStringLiteral("Patalpinti atsarginę kopiją į"));
    edit->searchOnRight();
    return edit;
}

QGroupBox* makeArchiveKindBox(QWidget* aParent, QButtonGroup*& aItems)
{
    // The captions' order has to agree with kArchiveDos (0) and kArchiveWindows (1).
    return radioGroupBox(aParent, QString(), "rgDOS", aItems, {"DOS", "Windows"});
}

QString chooseArchiveFolder(TLookupForm& aDialog, bool& aChoosing, const QString& aPrevious)
{
    aChoosing = true;
    if (aDialog.gb)
        aDialog.gb->setEnabled(false);
    aDialog.SaveButtonsAndSize();
    // Runs after SelectFolder has returned or thrown. aChoosing is cleared last, so it still reads
    // true while the buttons and the box are being restored.
    const auto back = qScopeGuard([&] {
        aDialog.RestoreButtonsAndSize();
        if (aDialog.gb)
            aDialog.gb->setEnabled(true);
        aChoosing = false;
    });
    return SelectFolder(QStringLiteral("Archyvo katalogas"), aPrevious);
}

}  // namespace vx

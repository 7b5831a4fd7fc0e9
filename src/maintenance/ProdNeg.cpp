/*
 * Puts the negative stock correction behind a maintenance dialog. The form class is registered as
 * a single instance, the constructor describes the tool to the base form, and RunTool hands the
 * card and line files to correctNegativeStock. While inProgress is set, FormCloseQuery refuses to
 * close, and the run gets hooks without a stop request.
 */
#include "maintenance/ProdNeg.h"

#include "data/Vexa_DB.h"
#include "maintenance/ProdNegRun.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"
#include "shell/DialogRegistry.h"

#include <QLabel>

namespace {

const bool RebuildNegativeRegistered =
    registerDialogClass<TRebuildNegativeProductsForm>(QStringLiteral("TRebuildNegativeProductsForm"), {.SingleInstance = true});

}  // namespace

TRebuildNegativeProductsForm::TRebuildNegativeProductsForm(QWidget* aOwner)
    : TMaintenanceToolForm(aOwner, {.Name = QStringLiteral("TRebuildNegativeProductsForm"),
                                    .Caption = QStringLiteral("Neigiamų atsargų likučių koregavimas"),
                                    .Buttons = {bbiCOPY, bbiSAVE, bbiCANCEL},
                                    .Files = {dbPDHD, dbPDLN},
                                    .MainFile = dbPDHD,
                                    .Word = QStringLiteral("Atsargų kortelės"),
                                    .Right = std::nullopt,
                                    .Backup = vx::BackupControl::RadioGroup,
                                    .LookupHints = true,
                                    .RunTitle = QStringLiteral("Atstatome duomenis")})
{
    // The run takes no date, so the inherited date edit and its label are hidden.
    lToDate->hide();
    dtToDate->GetControl()->hide();
    ToolReady(vx::ToolSizing::Resizable, true);
}

bool TRebuildNegativeProductsForm::FormCloseQuery()
{
    // The run cannot be stopped: a close waits for it.
    if (inProgress)
        return false;
    return TMaintenanceToolForm::FormCloseQuery();
}

vx::ToolOutcome TRebuildNegativeProductsForm::RunTool(const vx::RunHooks& aHooks)
{
    vx::RunHooks hooks = aHooks;
    // Cleared on a copy, so the caller's hooks stay as they were.
    hooks.stopRequested = nullptr;
    vx::correctNegativeStock(*Btr(dbPDHD), *Btr(dbPDLN), hooks);
    // Reached only when the run returned normally; an exception leaves the confirmation unchanged.
    SetBackupConfirmed(false);
    return {.Result = QStringLiteral("Restauravimas užbaigtas. Atstatyta "), .NothingMatched = {}, .Removed = std::nullopt};
}

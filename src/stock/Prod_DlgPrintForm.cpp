// The product card's print (F2): a stock card's movements for the range asked, or a kit
// card's costing sheet, built into a new report viewer that lives on after the card.
#include "stock/Prod_Dlg.h"

#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "shell/Report.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/ftDate.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_DlgPrint.h"

#include <QGroupBox>

void TProductForm::CtrlF2Click()
{
    if (ldMode != ldLOOKUP || inProgress || !lnList || lnList->Count() == 0)
        return;
    TVexaBtrieve* cards = Btr(dbPDHD);
    const product_header_record_type h = CurPdHd();
    const int32_t position = cards->Position();
    const bool kit = h.Assembly == 'T';
    std::array<int32_t, 2> range{};
    if (!kit) {
        range = vx::productCardPrintRange(*lnList, TodayDate);
        const bool asked = dateRangeAsker ? dateRangeAsker(range)
                                          : vx::AskDateRange(this, range, QStringLiteral("Spausdinti atsargų kortelę"),
                                                             windowIcon());
        if (!asked)
            return;
    }
    const vx::ProductPrintCard card{Kbl2String(h.ProdCode.raw()).trimmed(), h.Name.text().trimmed(),
                                    h.ItemMeasure.text().trimmed()};
    vx::runDialogReport(
        *this,
        {.ReportNo = kProductCardReport,
         .Caption = card.Code,
         .Options = gbHeader,
         .PreviewOnly = true,
         .Stoppable = false},
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            if (kit) {
                try {
                    vx::buildKitCostingSheet(*lnList, card, *cards, *Btr(dbPDLN), aGrids);
                } catch (...) {
                    cards->GetDirect(position);
                    throw;
                }
                // The component cards were read into the card's buffer.
                cards->GetDirect(position);
            } else {
                vx::buildProductCardPrint(*lnList, card, range[0], range[1], aGrids, aHooks);
            }
            return 1;  // shown even when the range holds nothing
        });
}

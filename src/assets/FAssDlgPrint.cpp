// The asset card's print (F2) into a new report viewer that lives on after the card.
#include "assets/FAss_Dlg.h"

#include "assets/FAssPrint.h"
#include "data/DUtils.h"
#include "data/Money.h"
#include "shell/ReportRun.h"
#include "shell/Report.h"

#include <QLabel>
#include <QLineEdit>

// The card is first gathered into a CardPrint of plain texts, header fields from the current
// record and grid cells as shown, and only that copy is handed to the report's build step.
void TFixedAssetsForm::F2Click()
{
    if (ldMode != ldLOOKUP || inProgress || !ldBtr || ldDataRef == 0 || CurFaHd().Code.isEmpty())
        return;
    const fixed_assets_header_record_type& c = CurFaHd();
    // Dates up to 18991230, zero included, print as empty text; 20240531 is formatted.
    auto date = [](int32_t aDate) { return aDate > 18991230 ? IntDate2Str4(aDate) : QString(); };
    vx::fa::CardPrint card;
    card.Code = c.Code.text().trimmed();
    card.ItemName = c.ItemName.text().trimmed();
    card.ControlAccount = c.ControlAccount.text().trimmed();
    card.PrchDate = date(c.PrchDate);
    card.PrchSource = c.PrchSource.text().trimmed();
    card.StartDate = date(c.StartDate);
    card.EndDate = date(c.EndDate);
    card.StartValue = Money2Str(0, c.StartValue).trimmed();
    // A zero revaluation stays empty, which makes buildCardPrint leave out its caption as well as
    // its value.
    card.Revaluation = c.Revaluation != 0 ? Money2Str(0, c.Revaluation).trimmed() : QString();
    card.EndValue = Money2Str(0, c.EndValue).trimmed();
    // The residual is taken as the label shows it, not computed again here.
    card.Residual = sCurValue->text();
    card.Lines = gridCells();
    vx::ReportRun report(*this, vx::fa::kAssetCardReport, card.Code);
    // A card without amounts still prints its fields.
    report.build([&card](TReportGrids& aGrids) { return std::max(1, vx::fa::buildCardPrint(card, aGrids)); });
}

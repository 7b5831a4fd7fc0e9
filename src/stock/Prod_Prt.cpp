/*
 * Builds the options page of the stock list dialog, turns the chosen options into a request and
 * runs the report from it. The constructor creates the option groups; CreateForm sets their
 * defaults and passes them through the two click handlers, which keep excluded combinations from
 * being chosen. F10Click takes one snapshot of the options through Request and hands it to
 * vx::buildStockList. For the template form it also wraps that build in a workbook, an output
 * object and a final spreadsheet or PDF.
 */
#include "stock/Prod_Prt.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/SysUtils.h"
#include "data/Utils.h"
#include "data/Vexa_DB.h"
#include "ledger/BalanceReportForm.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/ButtonImages.h"
#include "shell/DialogRegistry.h"
#include "shell/FileSelect.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/TemplateOutput.h"
#include "shell/mmDropDownPanel.h"
#include "stock/Prod_PrtTemplate.h"

#include <QFileInfo>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>

namespace {

constexpr uint16_t kStockListReport = 1004;

// The registration runs while this constant is initialized, at static initialization, so the class
// is known by name without a call from elsewhere.
const bool prodPrintFormRegistered =
    registerDialogClass<TProdPrintForm>(QStringLiteral("TProdPrintForm"), {.ShowAtOnce = true});

}  // namespace

TProdPrintForm::TProdPrintForm(QWidget* aOwner)
    : TProdReportForm(aOwner, QStringLiteral("TProdPrintForm"), QStringLiteral("Atsargų ataskaita"))
{
    OpenBtrs({dbCUST, dbACCT, dbPDLN});
    QWidget* page = Options->parentWidget();
    QGroupBox* sort = vx::optionGroup(page, "rgSort", QStringLiteral("Rūšiuoti pagal"),
                                      {QStringLiteral("Kodą ir sandėlį"), QStringLiteral("Sandėlį ir kodą"),
                                       QStringLiteral("Pavadinimą"), QStringLiteral("Sąskaitą"),
                                       QStringLiteral("Sąskaitą ir sandėlį"), QStringLiteral("Sąskaitą (sumas)")},
                                      rgSort);
    QGroupBox* form = vx::optionGroup(page, "rgForm", QStringLiteral("Ataskaita"),
                                      {QStringLiteral("Standartinė"), QStringLiteral("Pagal formą"),
                                       QStringLiteral("Įsigijimo data")},
                                      rgForm);
    QGroupBox* cost = vx::optionGroup(page, "rgCost", QStringLiteral("Vertė"),
                                      {QStringLiteral("Savikaina"), QStringLiteral("Pardavimo"),
                                       QStringLiteral("Istorija"), QStringLiteral("Vidutinė")},
                                      rgCost);
    QGroupBox* type = vx::optionGroup(page, "rgType", QStringLiteral("Spausdinti"),
                                      {QStringLiteral("Visi likučiai"), QStringLiteral("Ne nuliniai"),
                                       QStringLiteral("Maži likučiai")},
                                      rgType);
    QGroupBox* round = vx::optionGroup(page, "rgRound", QStringLiteral("Apvalinti"),
                                       {QStringLiteral("Ne"), QStringLiteral("Taip")}, rgRound);
    QGroupBox* columns = vx::textColumnsBox(page, cbProdCode, cbStore, cbName, cbMeasure);
    Options->addWidget(sort, 0, 0, 2, 1);
    Options->addWidget(form, 0, 1);
    Options->addWidget(cost, 1, 1);
    Options->addWidget(type, 0, 2);
    Options->addWidget(round, 1, 2);
    Options->addWidget(columns, 0, 3, 2, 1);

    // idClicked comes from the user's clicks and not from setChecked, so code that changes a
    // button itself has to call the handler too, as CreateForm and rgSortClick do.
    connect(rgSort, &QButtonGroup::idClicked, this, [this] { rgSortClick(); });
    connect(rgForm, &QButtonGroup::idClicked, this, [this] { rgFormClick(); });
    ControlsBuilt();
    resize(720, 560);
    PostAfterCreate();
}

void TProdPrintForm::CreateForm()
{
    TProdReportForm::CreateForm();
    for (QButtonGroup* g : {rgSort, rgForm, rgCost, rgType, rgRound})
        g->button(0)->setChecked(true);
    cbProdCode->setChecked(true);
    cbName->setChecked(true);
    cbStore->setChecked(false);
    cbMeasure->setChecked(false);
    // The handlers run after the defaults are set, since they read the checked ids to decide which
    // buttons to enable.
    rgSortClick();
    rgFormClick();
}

void TProdPrintForm::rgSortClick()
{
    const int sort = rgSort->checkedId();
    if (sort == 4)
        cbName->setChecked(true);
    const bool sums = sort == 5;
    // A disabled button would keep its check and reach Request, so the choices go back to item 0
    // before the other buttons are disabled below.
    if (sums) {
        rgType->button(0)->setChecked(true);
        // The template lays out card rows, which the account sums have none of.
        if (rgForm->checkedId() != 0)
            rgForm->button(0)->setChecked(true);
    }
    rgType->button(1)->setEnabled(!sums);
    rgType->button(2)->setEnabled(!sums);
    rgForm->button(1)->setEnabled(!sums);
    rgForm->button(2)->setEnabled(!sums);
    // The form may just have been reset by code, which emits no click, so the Print picture and
    // the PDF button are refreshed here.
    rgFormClick();
}

void TProdPrintForm::rgFormClick()
{
    const bool byTemplate = rgForm->checkedId() == 1;
    // Whether a spreadsheet program is installed is the desktop's question when the file opens.
    if (QToolButton* print = PrintButton()) {
        SetGreyedGlyph(ImageList1(), ButtonImage(byTemplate ? bbiEXCEL_FORM : bbiPRINT), print);
        print->setEnabled(true);
    }
    if (QToolButton* pdf = PdfButton())
        pdf->setEnabled(byTemplate);
}

vx::StockListRequest TProdPrintForm::Request() const
{
    vx::StockListRequest r;
    r.Ranges = Ranges();
    r.Date = ReportDate();
    // checkedId is -1 while a group has no checked button; the floor of 0 makes that the first
    // item, so the casts get an item number of the group. Item 3 of rgCost, for example, becomes
    // StockBasis(3).
    r.Sort = vx::StockSort(std::max(0, rgSort->checkedId()));
    r.Form = vx::StockForm(std::max(0, rgForm->checkedId()));
    r.Basis = vx::StockBasis(std::max(0, rgCost->checkedId()));
    r.Rows = vx::StockRows(std::max(0, rgType->checkedId()));
    r.ShowCode = cbProdCode->isChecked();
    r.ShowStore = cbStore->isChecked();
    r.ShowName = cbName->isChecked();
    r.ShowMeasure = cbMeasure->isChecked();
    r.Round = rgRound->checkedId() == 1;
    return r;
}

void TProdPrintForm::F10Click(bool aPdf)
{
    // The request is taken once before the run, and both lambdas use it and files by reference, so
    // RunReport has to be done with them before this method returns. Later changes to the options
    // do not reach the running report.
    const vx::StockListRequest request = Request();
    const vx::StockListFiles files{Btr(dbPDHD), Btr(dbPDLN), Btr(dbACCT)};
    if (request.Form != vx::StockForm::Template) {
        RunReport(kStockListReport, windowTitle(), [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            return vx::buildStockList(files, request, aGrids, aHooks);
        });
        return;
    }
    RunReport(
        kStockListReport, windowTitle(),
        [&](TReportGrids& aGrids, const vx::RunHooks& aHooks) {
            const QString file = PickFile(this, GeneralFolder, QStringLiteral("*.xlsx"), width());
            if (file.isEmpty())
                throw vx::RunStopped();  // no template, no output
            vx::TemplateWorkbook book(file);
            vx::StockListTemplate output(book, *files.Cards, vx::stockTemplateCompany(Btr(dbCUST)), request, aHooks);
            const int printed = vx::buildStockList(files, request, aGrids, aHooks, &output);
            // With nothing printed the workbook is left unfinished and no document is shown; 0 is
            // the run's result.
            if (printed == 0)
                return 0;
            // This has to come before the workbook is shown, because until then the written
            // sections are in memory and not on the output sheet.
            output.finish();
            // The template names the kind of list, the date its state, the choices what it covers.
            QString document = QFileInfo(file).completeBaseName() + u' ' + IntDate2Str4(request.Date);
            if (!aGrids.Choices.isEmpty())
                document += u' ' + aGrids.Choices;
            if (!aPdf) {
                ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, document);
                return printed;
            }
            NarrowMarginsForPdf(book);
            ProgressStartAnimated(QStringLiteral("minutėlę..."));
            vx::PdfOptions options;
            // Lets pending events be handled while the PDF is waited for, so that the progress
            // animation started above can move.
            options.waiting = [] { QCoreApplication::processEvents(); };
            ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, document, options);
            return printed;
        },
        false);
}

void TProdPrintForm::AddChoices(vx::ReportChoices& aChoices) const
{
    aChoices.option(rgSort);
    // A print by template is named by its template.
    if (rgForm->checkedId() != 1)
        aChoices.option(rgForm);
    for (const QButtonGroup* g : {rgCost, rgType, rgRound})
        aChoices.option(g);
}

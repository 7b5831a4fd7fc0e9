/*
 * Fills a spreadsheet template picked from a folder with the fixed assets the dialog selects, and
 * shows the result as a spreadsheet or a PDF. The mask in eForm lists the files of ArchStr, a
 * selected row sets sFileName and enables both output buttons, and F10Click() turns the selection
 * into a request, fills the workbook and hands it to the output. sFileName and the buttons' state
 * change together, and a run that gets past the first checks uses up the choice, so the next one
 * needs a new selection.
 */
#include "assets/FassForm.h"

#include "data/DUtils.h"
#include "data/Globals.h"
#include "data/Utils.h"
#include "ledger/LedgerReportForm.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/ButtonImages.h"
#include "shell/DialogRegistry.h"
#include "shell/FileList.h"
#include "shell/FileSelect.h"
#include "shell/ReportChoices.h"
#include "shell/ReportRun.h"
#include "shell/Run.h"
#include "shell/TemplateOutput.h"
#include "shell/mmDropDownPanel.h"

#include <QFileInfo>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QFormLayout>

namespace {

// Kept for the call's side effect during static initialisation. The name must stay the one the
// constructor passes to its base.
const bool reportFAByFormRegistered =
    registerDialogClass<TReportFAByForm>(QStringLiteral("TReportFAByForm"), {.ShowAtOnce = true});

const QString kFormCaption = QStringLiteral("Ilgalaikio turto ataskaita pg. formą");

// "Atsa-" and "kingas" are two halves of one heading spread over neighbouring columns, so they
// must stay side by side.
const vx::fa::AssetBrowserColumn kFormAcct{"Sąskaita", 70, 1}, kFormCode{"Kodas", 90, 2}, kFormPerson{"Atsa-", 70, 4},
    kFormPersonName{"kingas", 130, 6}, kFormName{"Pavadinimas", 200, 3};
// The same five columns in three orders, led by the account, the code or the person.
const vx::fa::AssetBrowserLayout kFormBrowser{464,
                                          {kFormAcct, kFormCode, kFormPerson, kFormPersonName, kFormName},
                                          {kFormCode, kFormAcct, kFormPerson, kFormPersonName, kFormName},
                                          {kFormPerson, kFormPersonName, kFormAcct, kFormCode, kFormName}};

}  // namespace

TReportFAByForm::TReportFAByForm(QWidget* aOwner)
    : TFixedAssetsRangeForm(aOwner, QStringLiteral("TReportFAByForm"), kFormCaption,
                            {dbCUST, dbACCT, dbGLTH, dbGLTD, dbFAHD, dbFALN}, kFormBrowser,
                            {bbiSAVE, bbiPRINT, bbiPDF, bbiCANCEL})
{
    // Request() casts the checked button's id to FormSort, so the order of these labels and of
    // that enum must agree.
    rgSort = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgSort"), QStringLiteral("Rūšiuoti pagal"),
                               {QStringLiteral("Po vieną"), QStringLiteral("Kodą"), QStringLiteral("Sąskaitą"),
                                QStringLiteral("Atsakingą")});
    // AddChoices() passes this same id, 1, for the group; change both together.
    rgSort->button(1)->setChecked(true);
    setDefaults();

    eForm = new QLineEdit(GroupBox1);
    eForm->setObjectName(QStringLiteral("eForm"));
    Fields->addRow(QStringLiteral("Pagal formą"), eForm);
    lvFiles = vx::makeFileList(GroupBox1, vx::FileSizeUnit::Kilobytes, vx::FileListWidth::NameStretched);
    lvFiles->setMinimumHeight(90);
    Fields->addRow(lvFiles);
    connect(eForm, &QLineEdit::textChanged, this, [this] { eNameChange(); });
    connect(lvFiles, &QTreeWidget::itemSelectionChanged, this, [this] { lvFilesClick(); });

    vx::setReportButtons(*this, [this] { F10Click(false); });
    if (QToolButton* run = RunButton()) {
        run->setToolTip(QStringLiteral("Vykdyti"));
        SetGreyedGlyph(ImageList1(), ButtonImage(bbiEXCEL_FORM), run);
    }
    if (QToolButton* pdf = PdfButton()) {
        pdf->setToolTip(QStringLiteral("Perkelti į PDF pagal formą"));
        // Drops whatever already ties this button to the form, so that a click cannot start a
        // second run beside the PDF one.
        pdf->disconnect(this);
        connect(pdf, &QToolButton::clicked, this, [this] { F10Click(true); });
    }
    ControlsBuilt();
    // Must precede the setText() below: the text change lists the files of ArchStr at once.
    ArchStr = GeneralFolder;
    eForm->setText(QStringLiteral("FA*.xlsx"));
    setOutputs(false);
    resize(600, 560);
    PostAfterCreate();
}

TReportFAByForm::~TReportFAByForm() = default;

QToolButton* TReportFAByForm::RunButton() const { return Button(bbiPRINT); }
QToolButton* TReportFAByForm::PdfButton() const { return Button(bbiPDF); }

void TReportFAByForm::setOutputs(bool aOn)
{
    // Both are offered: whether a spreadsheet program opens the file is the desktop's question.
    for (QToolButton* b : {RunButton(), PdfButton()})
        if (b)
            b->setEnabled(aOn);
}

void TReportFAByForm::eNameChange()
{
    ListFolderFiles(lvFiles, ArchStr, eForm->text());
    // Called directly, so a refilled list never leaves the name of a file from the previous
    // listing behind, even if no selection signal comes.
    lvFilesClick();
}

void TReportFAByForm::lvFilesClick()
{
    // Both are reset first, so an empty selection leaves no file and no enabled output.
    setOutputs(false);
    sFileName.clear();
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // The first column's text is later opened as the workbook, so it has to stay a usable file
    // name.
    sFileName = selected.first()->text(0);
    setOutputs(true);
}

vx::fa::FormRequest TReportFAByForm::Request() const
{
    vx::fa::FormRequest r;
    // Assigns only the base part of the request, the selection; the sort is set separately.
    static_cast<vx::fa::AssetSelection&>(r) = Selection();
    // checkedId() is -1 when nothing is checked, which becomes 0, the first sort.
    r.Sort = vx::fa::FormSort(std::max(0, rgSort->checkedId()));
    return r;
}

void TReportFAByForm::F10Click(bool aPdf)
{
    // These checks come before ClearChoice exists, so a refused click keeps the selected file.
    if (inProgress || LookupFromFixedAssets || sFileName.isEmpty() || !CheckLicence(pwREPORT))
        return;
    const vx::fa::FormRequest request = Request();
    const vx::fa::FormFiles files{*Btr(dbFAHD), *Btr(dbFALN), *Btr(dbACCT), *Btr(dbCUST)};
    // A copy, because events handled during the run can change the selection and with it
    // sFileName.
    const QString file = sFileName;
    const QString choices = Choices();
    // The choice goes with the run, whatever its end.
    struct ClearChoice {
        TReportFAByForm* form;
        ~ClearChoice()
        {
            form->sFileName.clear();
            form->lvFiles->clearSelection();
            form->setOutputs(false);
        }
    } clear{this};
    // The callback captures locals by reference, so it has to finish before this function returns.
    vx::runDialogReport(*this,
                        {.ReportNo = 0,
                         .Caption = kFormCaption,
                         .Options = GroupBox1,
                         .Buttons = {RunButton(), PdfButton()},
                         .PreviewOnly = true,
                         .ShowViewer = false},
                        [&](TReportGrids&, const vx::RunHooks& aHooks) {
                            vx::TemplateWorkbook book(file);
                            const int listed = vx::fa::fillAssetTemplate(book, request, files, aHooks);
                            // With no asset listed the filled template is dropped and no document
                            // is shown.
                            if (listed == 0)
                                return 0;
                            // The template names the kind of list, the date its state, the
                            // choices what it covers.
                            QString document = QFileInfo(file).completeBaseName() + u' ' + IntDate2Str4(request.Date);
                            // For a template FA1.xlsx the name is "FA1", a blank and the date; the
                            // choices follow after another blank only when there are some.
                            if (!choices.isEmpty())
                                document += u' ' + choices;
                            if (!aPdf) {
                                ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, document);
                                return listed;
                            }
                            // Changes the filled workbook just for the PDF; the spreadsheet branch
                            // has returned with the template's own margins.
                            NarrowMarginsForPdf(book);
                            ProgressStartAnimated(QStringLiteral("minutėlę..."));
                            vx::PdfOptions options;
                            // Keeps the window responsive while the PDF is made. Clicks are
                            // handled too, which is why F10Click() tests inProgress.
                            options.waiting = [] { QCoreApplication::processEvents(); };
                            ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, document, options);
                            return listed;
                        });
}

void TReportFAByForm::AddChoices(vx::ReportChoices& aChoices) const
{
    // The list states its date alone: another lower bound of the purchase dates is a choice.
    const int32_t from = DateTime2IntDate(dtFrDate->Date());
    // The offered date goes through the same conversion as the edited one, so an untouched date
    // compares equal and adds no word.
    if (from != DateTime2IntDate(IntDate2DateTime(offered().FrDate)))
        aChoices.word(QStringLiteral("nuo ") + IntDate2Str4(from));
    aChoices.option(rgSort, 1);
}

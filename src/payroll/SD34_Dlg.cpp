/*
 * Builds the declaration dialog, collects its rows and writes them as an e-form data file, a
 * spreadsheet or a PDF. The three output buttons share one path: the fields become a request, the
 * request is collected into rows under a stoppable run, and the rows go to the writer of the
 * chosen kind. The social-insurance groups are read once at construction, and the shown fields,
 * the filter of the pension pick and the request all use that copy. Messages and closing wait
 * until the run has ended.
 */
#include "payroll/SD34_Dlg.h"

#include "data/DUtils.h"
#include "data/DocumentFile.h"
#include "data/Dedu_Dat.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/MyErrors.h"
#include "data/SysUtils.h"
#include "ledger/LedgerReportForm.h"
#include "payroll/SamEForm.h"
#include "payroll/SamWorkbook.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "data/GnrlSettings.h"
#include "shell/Lookup.h"
#include "shell/TemplateOutput.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/MyDlgs.h"
#include "shell/RecordSearch.h"
#include "shell/ReportChoices.h"
#include "shell/Run.h"
#include "shell/WrittenFile.h"

#include <QFileInfo>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Runs during static initialisation, which makes the class known by name without any other code
// calling in here.
const bool sd34FormRegistered = registerDialogClass<TSD34Form>(QStringLiteral("TSD34Form"), {.ShowAtOnce = true});

// A titled row of radio buttons, the first checked.
QGroupBox* radioRow(QWidget* aParent, const QString& aTitle, std::initializer_list<std::pair<QRadioButton**, QString>> aButtons)
{
    // The buttons exclude one another because they share this box as parent. Each new button is
    // handed back through its pair's pointer, and the constructor sets the starting choice once
    // the row exists.
    auto* box = new QGroupBox(aTitle, aParent);
    auto* row = new QHBoxLayout(box);
    for (const auto& [button, text] : aButtons) {
        *button = new QRadioButton(text, box);
        row->addWidget(*button);
    }
    return box;
}

}  // namespace

TSD34Form::TSD34Form(QWidget* aOwner)
    : TPayReportDialog(aOwner, QStringLiteral("TSD34Form"), QStringLiteral("Forma SAM v7"),
                       {bbiPREV, bbiSAVE, bbiEXCEL, bbiABBY, bbiADOBE, bbiCANCEL, _bbiEXIT},
                       {dbCUST, dbPERS, dbWEXT, dbWDED, dbWPHD, dbWPLN}, {80, 80, 200, 65}, 425,
                       {QStringLiteral("Nuo darbuotojo"), QStringLiteral("Iki darbuotojo")})
{
    // Must come before the loop below, which shows these groups. They are kept as raw file bytes
    // and converted only for display, so the pension pick can compare them with record bytes
    // directly.
    groups_ = vx::loadedSocialGroups();
    auto* taxes = new QGroupBox(QStringLiteral("SODRA mokesčiai"), GroupBox1);
    auto* taxBox = new QVBoxLayout(taxes);
    auto* taxRow = new QHBoxLayout;
    taxBox->addLayout(taxRow);
    // Shown, not typed: they are the company's settings.
    const QString taxesSetAt =
        QStringLiteral("Nustatomi: ") + vx::companySettingPath(QStringLiteral("Darbo užmokestis"), QStringLiteral("SODRA"));
    for (std::size_t i = 0; i < sAddTax.size(); ++i) {
        sAddTax[i] = new QLineEdit(Kbl2String(groups_[i]), taxes);
        // Object names count from 1 while the array counts from 0: sAddTax[0] is named "sAddTax1".
        sAddTax[i]->setObjectName(QStringLiteral("sAddTax%1").arg(i + 1));
        sAddTax[i]->setReadOnly(true);
        sAddTax[i]->setFocusPolicy(Qt::NoFocus);
        sAddTax[i]->setToolTip(taxesSetAt);
        taxRow->addWidget(sAddTax[i]);
    }
    auto* setAt = new QLabel(taxesSetAt, taxes);
    setAt->setObjectName(QStringLiteral("lTaxesSetAt"));
    setAt->setWordWrap(true);
    // Two lines at the dialog's width: the path is long.
    setAt->setMinimumHeight(2 * setAt->fontMetrics().lineSpacing());
    taxBox->addWidget(setAt);
    Fields->addRow(taxes);
    QGroupBox* fired = radioRow(GroupBox1, QStringLiteral("Atleistus"),
                                {{&rbFiredNo, QStringLiteral("Ne")}, {&rbFiredSAM, QStringLiteral("SAM")},
                                 {&rbFiredYes, QStringLiteral("Taip")}});
    rbFiredSAM->setChecked(true);
    Fields->addRow(fired);
    rgNameAtEnd = vx::addRadioGroup(GroupBox1, Fields, QStringLiteral("rgNameAtEnd"), QStringLiteral("Vardas gale"),
                                    {QStringLiteral("Ne"), QStringLiteral("Taip")});
    // The person card keeps "Pavardė, vardas": the first name stands last.
    rgNameAtEnd->button(1)->setChecked(true);
    QGroupBox* check = radioRow(GroupBox1, QStringLiteral("Tikrinti"),
                                {{&rbPensionAny, QStringLiteral("Nesvarbu")}, {&rbPensionYes, QStringLiteral("Taip")},
                                 {&rbPensionNo, QStringLiteral("Ne")}});
    elPension = vx::codeEdit(check, QStringLiteral("elPension"), QStringLiteral("Pensija"));
    // The three radio buttons are already in the row, so index 0 puts the code field to their
    // left.
    static_cast<QHBoxLayout*>(check->layout())->insertWidget(0, elPension);
    elPension->setText(QStringLiteral(" "));
    rbPensionAny->setChecked(true);
    Fields->addRow(check);
    vx::onSearch(elPension, [this] { dbDeduClick(); });
    // Shown: the workbook prints them, and a rate nobody can see or change prints wrong the
    // day the law changes it.
    auto* rates = new QGroupBox(QStringLiteral("Įmokų tarifai, %"), GroupBox1);
    rates->setToolTip(QStringLiteral("Spausdinami skaičiuoklėje ir PDF"));
    auto* rateRow = new QHBoxLayout(rates);
    niDraudejui = new QLineEdit(vx::kSamInsurerRate, rates);
    niDraudejui->setObjectName(QStringLiteral("niDraudejui"));
    niApdraustajam = new QLineEdit(vx::kSamInsuredRate, rates);
    niApdraustajam->setObjectName(QStringLiteral("niApdraustajam"));
    for (auto [label, edit] : {std::pair{QStringLiteral("Draudėjui"), niDraudejui},
                               std::pair{QStringLiteral("apdraustajam"), niApdraustajam}}) {
        auto* caption = new QLabel(label, rates);
        caption->setBuddy(edit);
        // Wide enough for six characters such as "000,00", plus 16 pixels for the frame and
        // margins.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000,00")) + 16);
        rateRow->addWidget(caption);
        rateRow->addWidget(edit);
    }
    rateRow->addStretch();
    Fields->addRow(rates);
    const std::pair<TsbName, std::pair<Output, QString>> outputs[] = {
        {bbiABBY, {Output::EForm, QStringLiteral("Abby Form Filler")}},
        {bbiEXCEL, {Output::Spreadsheet, QStringLiteral("Vykdyti")}},
        {bbiADOBE, {Output::Pdf, QStringLiteral("Perkelti į PDF")}},
    };
    for (const auto& [button, output] : outputs)
        if (QToolButton* b = Button(button)) {
            b->setToolTip(output.second);
            b->setEnabled(true);
            // Drops whatever this button already had connected to the dialog; otherwise one click
            // would run that handler as well as the one connected next.
            b->disconnect(this);
            // The kind is captured by value because the table of outputs is gone when the
            // constructor returns.
            connect(b, &QToolButton::clicked, this, [this, kind = output.first] { F10Click(kind); });
        }
    vx::setReportButtons(*this, {});
    resize(560, 420);
    FieldsBuilt();
}

void TSD34Form::dbDeduClick()
{
    // A pick is refused during a run and while another pick is open, so only one list covers the
    // fields at a time.
    if (inProgress || Picking())
        return;
    vx::PickRequest r;
    r.File = Btr(dbWDED);
    r.Key = keys::WDED::GroupCode;
    r.Start = elPension->text().trimmed();
    r.Columns = vx::keyOrderColumns(
        {QStringLiteral("Grupė"), QStringLiteral("Pavadinimas"), QStringLiteral("Sąskaita"), QStringLiteral("Formulė")},
        {96, 200, 80, 200}, {0, 1, 2, 3}, contentsRect().width(), 515, [](const void* aRecord) {
            const auto& d = *static_cast<const deduction_record_type*>(aRecord);
            return QStringList{d.GroupCode.text().trimmed(), d.Name.text(), d.Account.text().trimmed(),
                               d.Formulas[0].text()};
        });
    r.Accept = [this](const void* aRecord) {
        // Upper-cased and trimmed in the file's own character set, the form in which it is
        // compared with the settings' groups.
        const QByteArray group =
            KblUpperCase(static_cast<const deduction_record_type*>(aRecord)->GroupCode.raw()).trimmed();
        // The empty test comes first: an unused entry among the five groups may be empty too and
        // would otherwise match every deduction without a group.
        return !group.isEmpty() && std::find(groups_.begin(), groups_.end(), group) != groups_.end();
    };
    r.Picked = [this](const void* aRecord) {
        elPension->setText(static_cast<const deduction_record_type*>(aRecord)->GroupCode.text().trimmed());
    };
    deduPick_.Start(GroupBox1, "LookupDedu", r);
}

// Button ids follow the order of the texts from 0, so 1 is "Taip".
bool TSD34Form::NameAtEnd() const { return rgNameAtEnd->checkedId() == 1; }

vx::SamRequest TSD34Form::Request() const
{
    vx::SamRequest r;
    r.FrDate = FrDate();
    r.ToDate = ToDate();
    r.Persons = Persons();
    // The middle choice is the fallback: with neither "Ne" nor "Taip" checked the request says
    // Sam.
    r.Fired = rbFiredNo->isChecked() ? vx::SamFired::No : rbFiredYes->isChecked() ? vx::SamFired::Yes : vx::SamFired::Sam;
    // Passed on untrimmed; a field nobody touched gives the single blank set at construction.
    r.PensionGroup = elPension->text();
    r.Pension = rbPensionYes->isChecked() ? vx::SamPension::Yes
                : rbPensionNo->isChecked() ? vx::SamPension::No
                                           : vx::SamPension::Any;
    r.Groups = groups_;
    r.SortMode = PaySortMode();
    return r;
}

QString TSD34Form::Choices() const
{
    // Only departures from the starting choices are added, so a run with the defaults gets no
    // extra words. With "Taip" for the dismissed and "Ne" for a pension code 12, the words are
    // "Atleistus Taip" and "Tikrinti Ne 12".
    vx::ReportChoices choices;
    AddPersonChoices(choices);
    if (!rbFiredSAM->isChecked())
        choices.word(QStringLiteral("Atleistus ") + (rbFiredNo->isChecked() ? rbFiredNo : rbFiredYes)->text());
    if (!rbPensionAny->isChecked())
        choices.word(QStringLiteral("Tikrinti ") + (rbPensionYes->isChecked() ? rbPensionYes : rbPensionNo)->text() +
                     u' ' + elPension->text().trimmed());
    // "Vardas gale" reads the same persons' names another way: a declaration written again
    // with it corrected replaces the one before.
    return choices.text();
}

namespace {

// The declaration as its files are named: "SAM", its period and what else the run covered.
QString samDocument(const vx::SamRequest& aRequest, const QString& aChoices)
{
    // The period always stands in the name, and the choices follow after a blank only when there
    // are some, so a default run has no trailing blank.
    const QString document = QStringLiteral("SAM ") + IntDate2Str4(aRequest.FrDate) + u'-' + IntDate2Str4(aRequest.ToDate);
    return aChoices.isEmpty() ? document : document + u' ' + aChoices;
}

}  // namespace

QString TSD34Form::write(Output aOutput, const T3_SD_LineCollection& aRows, const vx::SamRequest& aRequest)
{
    // True only for the middle choice; the e-form's person list takes it, while the workbook below
    // passes false.
    const bool leaveFired = aRequest.Fired == vx::SamFired::Sam;
    if (aOutput == Output::EForm) {
        vx::SamEFormFile file;
        file.Head = vx::loadedSamEFormHead(*Btr(dbCUST));
        // A missing own company is only reported; the file is still written afterwards.
        if (file.Head.NoOwnCompany)
            ShowInfo(EVexadorException(1087, vx::companySettingPath(QStringLiteral("Sąskaita"), QStringLiteral("Įmonė")))
                         .message());
        file.Persons = vx::samListed(aRows, *Btr(dbPERS), leaveFired);
        // Summed over all collected rows, not over the list above, which may leave out the
        // dismissed.
        file.Totals = vx::samTotals(aRows);
        file.DocDate = TodayDate;
        file.FrDate = aRequest.FrDate;
        file.NameAtEnd = NameAtEnd();
        // The login name is optional: if the system cannot supply it, the field keeps its default
        // and the file is written without it.
        try {
            file.Login = GetUserNameStr();
        } catch (const vx::SystemError&) {
        }
        file.Created = TodayDate;
        const QString written = vx::writeSamEForm(DocumentFileName(samDocument(aRequest, Choices()), QStringLiteral("ffdata")), file);
        TellWrittenFile(*this, QStringLiteral("E. formos failas"), written);
        return written;
    }
    const QString name = GeneralFolder + QLatin1String(vx::kSamTemplateName);
    // The status bar may be absent, so each use tests for it.
    if (StatusBar1)
        StatusBar1->showMessage(QStringLiteral("Ieškom ") + name);
    vx::TemplateWorkbook book(name);
    vx::SamWorkbookValues values = vx::loadedSamWorkbookValues();
    values.FrDate = aRequest.FrDate;
    values.ToDate = aRequest.ToDate;
    values.Today = TodayDate;
    // The rates are taken as typed, without conversion or a range check here.
    values.InsurerRate = niDraudejui->text();
    values.InsuredRate = niApdraustajam->text();
    values.NameAtEnd = NameAtEnd();
    // The workbook lists every row, the dismissed included.
    vx::fillSamWorkbook(book, values, vx::samListed(aRows, *Btr(dbPERS), false), {});
    if (StatusBar1)
        StatusBar1->clearMessage();
    return ShowTemplateOutput(*this, book, aOutput == Output::Pdf ? TemplateOutputKind::Pdf : TemplateOutputKind::Spreadsheet,
                              samDocument(aRequest, Choices()));
}

QString TSD34Form::F10Click(Output aOutput)
{
    // The licence is asked about last, so a click during a run or an open pick ends before that
    // check. The empty result means no file was written.
    if (inProgress || Picking() || deduPick_.Open() || !CheckLicence(pwREPORT))
        return {};
    // Taken before the run starts, so the collection and the writer work from the same period,
    // persons and groups.
    const vx::SamRequest request = Request();
    QString written;
    bool listed = false;
    bool closeAsked = false;
    {
        // The inner block bounds the life of the run: it is ended and destroyed before the dialog
        // closes or a message appears.
        vx::DialogRun run(*this, GroupBox1, {Button(bbiABBY), Button(bbiEXCEL), Button(bbiADOBE)});
        try {
            const std::unique_ptr<T3_SD_LineCollection> rows = vx::collectSamRows(
                {*Btr(dbPERS), *Btr(dbWEXT), *Btr(dbWDED), *Btr(dbWPHD), *Btr(dbWPLN)}, request,
                run.hooks(QStringLiteral("minutėlę...")));
            // Noted before writing, as the rows are gone after the block. An empty collection
            // still goes to the writer; this flag only decides the message at the end.
            listed = rows->Count() > 0;
            written = write(aOutput, *rows, request);
        } catch (const vx::RunStopped&) {
        }
        // Reached after a stopped run too, since the stop is caught above; the answer tells
        // whether closing was asked for meanwhile.
        closeAsked = run.end();
    }
    // Comes before the message about an empty result, so a run cut short by closing does not
    // report that nothing was found. Only a local is used after close().
    if (closeAsked) {
        close();
        return written;
    }
    if (!listed)
        ShowInfo(EVexadorException(1097).message());
    return written;
}

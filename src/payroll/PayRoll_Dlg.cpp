/*
 * Edits the payroll sheet of a period: a header with up to four employer taxes and one computed
 * pay line per person. SetData brings a stored sheet into the fields and the line list, and
 * showSheet turns the list into prt_, which the header totals and printouts reuse. GetData goes
 * the other way: it checks the fields, recomputes the lines and fills the header, whose period the
 * line saving then uses. While the code itself fills fields, showing_ keeps the tax change handler
 * quiet. The form also prints reports, writes cash orders and proposes the ledger entry.
 */
#include "payroll/PayRoll_Dlg.h"

#include "data/DUtils.h"
#include "data/Dedu_Dat.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/Pers_Dat.h"
#include "data/TaxMode.h"
#include "data/Vexa_DB.h"
#include "data/WaitCursor.h"
#include "ledger/CardRecords.h"
#include "ledger/LedgerRun.h"
#include "payroll/ErrorShade.h"
#include "payroll/ExtraCodes.h"
#include "payroll/PayGlProposal.h"
#include "payroll/PayRoll.h"
#include "payroll/PaySheet.h"
#include "payroll/PaySheetLines.h"
#include "payroll/PaySheetPrint.h"
#include "payroll/PayPrint_Dlg.h"
#include "cashbank/KIO_Dlg.h"
#include "cashbank/MoneyDocEdits.h"
#include "data/MP_Dat.h"
#include "ledger/GlLink.h"
#include "payroll/PersonLink.h"
#include "payroll/SheetDialog.h"
#include "payroll/SheetLineList.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/Lookup.h"
#include "shell/LookupListView.h"
#include "shell/MessageHook.h"
#include "shell/MyDlgs.h"
#include "shell/ReportLayout.h"
#include "shell/ReportRun.h"
#include "shell/SaveRefusal.h"
#include "shell/WrittenFile.h"
#include "shell/mmDropDownPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace {

// The constant exists for its initialiser, which registers the class under its name while the
// program starts.
const bool payRollFormRegistered = registerDialogClass<TPayRollForm>(QStringLiteral("TPayRollForm"));

}  // namespace

TPayRollForm::TPayRollForm(QWidget* aOwner)
    : TSheetLinesForm(aOwner, QStringLiteral("PayRollForm"),
                 {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiALT_EDIT, bbiSAVE, bbiREG_GL, bbiDELETE, bbiPRINT,
                  bbiALT_PRINT, bbiNEXT, bbiLAST, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Atlyginimai"));
    buildControls();
    ControlsBuilt();
    connectSheetButtons();
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Spausdinti žiniaraštį"));
        connect(print, &QToolButton::clicked, this, [this] { F2Click(); });
    }
    if (QToolButton* choice = Button(bbiALT_PRINT)) {
        choice->setToolTip(QStringLiteral("Spausdinti"));
        connect(choice, &QToolButton::clicked, this, [this] { F12Click(); });
    }
    PostAfterCreate(dbpwPERSONNEL);
}

TPayRollForm::~TPayRollForm() = default;

// Builds two rows of four fields: on top the employer-tax codes the user edits, below them
// read-only fields that showSheet fills with the codes of the lines' additional personal taxes and
// hides where there is none.
void TPayRollForm::buildControls()
{
    resize(800, 560);
    QGridLayout* g = buildSheetBox(QStringLiteral("Priskaičiuotas"), 3);

    auto* taxes = new QGroupBox(QStringLiteral("+mokesčiai"), GroupBox1);
    auto* taxGrid = new QGridLayout(taxes);
    for (int i = 0; i < 4; ++i) {
        auto* e = new TLookupEdit(taxes);
        e->setObjectName(QStringLiteral("elAddTax%1").arg(i + 1));
        e->setMaxLength(10);
        e->setToolTip(QStringLiteral("Papildomų atskaitymų (mokesčių) kodas"));
        vx::setControlTag(e, vx::tagData);
        vx::onSearch(e, [this, i] { sbAddTaxClick(i); });
        vx::upperCaseAsTyped(e);
        // textChanged also fires when the program calls setText, not just on typing, so code that
        // fills these fields for display has to set showing_ first.
        connect(e, &QLineEdit::textChanged, this, [this, i] { eAddTaxChange(i); });
        elAddTax[std::size_t(i)] = e;
        auto* p = new QLineEdit(taxes);
        p->setObjectName(QStringLiteral("rzeAddPTax%1").arg(i + 1));
        p->setReadOnly(true);
        p->setFocusPolicy(Qt::NoFocus);
        p->hide();
        rzeAddPTax[std::size_t(i)] = p;
        taxGrid->addWidget(e, 0, i);
        taxGrid->addWidget(p, 1, i);
    }
    g->addWidget(taxes, 1, 3, 1, 3);

    sHeader2 = new QLabel(GroupBox1);
    addSheetList(g, 2, 6, sHeader2);
}

// Answers a reference to the current sheet record, not a copy: assigning through it changes the
// record that a save would write. Callers that need stable values while files are read take a
// copy.
wage_payment_header_record_type& TPayRollForm::header() const
{
    return *Cur<wage_payment_header_record_type>(dbWPHD);
}

TSheetForm::SheetHead TPayRollForm::head() const
{
    const wage_payment_header_record_type& h = header();
    return {h.PeriodDate, h.TransNo, h.Status};
}

void TPayRollForm::clearShownTransNo() { header().TransNo = 0; }

std::array<QString, 4> TPayRollForm::addTaxTexts() const
{
    std::array<QString, 4> texts;
    for (std::size_t i = 0; i < 4; ++i)
        texts[i] = elAddTax[i]->text().trimmed();
    return texts;
}

// Collects what computing a pay line needs. The tax codes come from the edit fields, not from the
// header, so a code just typed counts before it is saved. The period is a parameter because
// GetData computes for a new period while the header still holds the old one.
PayLineContext TPayRollForm::context(std::int32_t aPeriodDate) const
{
    return PayLineContext{*Btr(dbWEXT), *Btr(dbWDED), *Btr(dbAVLN), aPeriodDate, addTaxTexts(),
                          vx::deductionVariables(DefaultWages)};
}

void TPayRollForm::CreateForm()
{
    OpenBtrs({dbGLTH, dbPERS, dbWEXT, dbWDED, dbAVHD, dbAVLN, dbWPHD, dbWPLN});
    ldBtr = Btr(dbWPHD);
    // Browsing follows the period key, so the neighbouring records are the neighbouring periods.
    ldBtr->SetKeyNumber(keys::WPHD::PeriodDate);
    for (TLookupEdit* e : elAddTax)
        e->fBtr = Btr(dbWDED);
    elPeriod->fBtr = Btr(dbWPHD);
    showLastSheet();
}

// Rebuilds the shown sheet from the line list and the tax fields. It also refreshes prt_, from
// which GetData takes the sheet's totals and printOf the printed figures, so both depend on this
// having run after the last change of lines.
void TPayRollForm::showSheet()
{
    if (!Btr(dbWEXT))
        return;
    const vx::PaySheetColumns columns = vx::PaySheetColumns::loaded();
    const std::vector<wage_payment_line_record_type> lines = Lines();
    prt_ = vx::BuildPrintLines(lines, addTaxTexts(), columns, {*Btr(dbWEXT), *Btr(dbWDED)});
    QStringList names;
    for (const wage_payment_line_record_type& l : lines) {
        const name_type name = l.Name;
        names << name.text();
    }
    const vx::SheetText text = vx::ShowSheet(prt_, columns, names);
    sHeader1->setText(text.Header1);
    sHeader2->setText(text.Header2);
    sTotal->setText(text.Total);
    showRows(text.Rows);
    // These are the additional taxes found in the lines themselves, summed by code, and not the
    // four employer taxes of the header; an unused total has an empty code and its field stays
    // hidden.
    const add_ptax_totals_type totals = SumAddPTaxes(*lnList_);
    for (std::size_t i = 0; i < 4; ++i) {
        rzeAddPTax[i]->setText(totals[i].Code.text().trimmed());
        rzeAddPTax[i]->setVisible(!totals[i].Code.isEmpty());
    }
}

// Shows the current record: header fields, tax codes, then the lines. In browse mode it goes on to
// decide whether a new sheet may be started; while editing it stops after setting the add button
// for lines.
void TPayRollForm::SetData()
{
    if (!ldBtr)
        return;
    const wage_payment_header_record_type h = header();
    // Without this flag each setText below would reach eAddTaxChange, which in edit mode
    // recomputes the lines and marks the sheet as changed.
    showing_ = true;
    showHeadFields(h.PeriodDate, h.PaymentDate, h.Status);
    for (std::size_t i = 0; i < 4; ++i) {
        const wage_tax_record_type t = h.AddTaxes[i];
        elAddTax[i]->setText(t.Code.text().trimmed());
        vx::shadeError(elAddTax[i], false);
    }
    showing_ = false;
    // A header without a period, such as an empty record, gets an empty list instead of a search
    // for period 0.
    setLines(h.PeriodDate ? ReadPayLines(*Btr(dbWPLN), h.PeriodDate) : std::vector<wage_payment_line_record_type>{},
             "ERROR in PAYROLL.SetData: item not inserted");
    registeredText();
    if (ldMode != ldLOOKUP) {
        if (QToolButton* add = Button(bbiADD))
            add->setEnabled(iSel >= 0 || lnList_->Count() == 0);
        return;
    }
    // A new sheet only after the last one was accrued, never while an advance sheet is prepared.
    TVexaBtrieve scan(dbWPHD);
    // A separate handle looks up the last sheet, so the position and record of the sheet being
    // shown stay as they are.
    scan.Open();
    scan.SetKeyNumber(keys::WPHD::PeriodDate);
    bool add = true;
    QString why;
    // Only the sheet with the latest period counts: if it is still 'P', no new one may start,
    // whatever sheet is on screen.
    if (scan.LastRecord() && static_cast<const wage_payment_header_record_type*>(scan.Data())->Status == 'P') {
        add = false;
        why = QStringLiteral("atlyginimų žiniaraštis ") +
              vx::sheetPeriodText(static_cast<const wage_payment_header_record_type*>(scan.Data())->PeriodDate) +
              QStringLiteral(" dar „Paruoštas“: pažymėkite jį „Priskaičiuotas“.");
    }
    TVexaBtrieve& avhd = *Btr(dbAVHD);
    avhd.SetKeyNumber(keys::AVHD::PeriodDate);
    if (avhd.LastRecord() && static_cast<const advance_header_record_type*>(avhd.Data())->Status == 'P') {
        add = false;
        // This replaces the reason set above, so when both the last pay sheet and the last advance
        // sheet are still 'P', the note names the advance sheet.
        why = QStringLiteral("avansų žiniaraštis ") +
              IntDate2Str4(static_cast<const advance_header_record_type*>(avhd.Data())->PeriodDate) +
              QStringLiteral(" dar „Paruoštas“: pažymėkite jį „Išmokėtas“ (Avansai).");
    }
    // The grey plus says why.
    const QString blocked = why.isEmpty() ? QString()
                                          : QStringLiteral("Naujo žiniaraščio pradėti negalima: paskutinis ") + why;
    // An empty text clears the note only if the note is this same refusal; a message from
    // elsewhere stays on screen.
    if (!blocked.isEmpty() || Note().startsWith(QStringLiteral("Naujo žiniaraščio")))
        ShowNote(blocked);
    enableBrowseButtons(add);
}

// ---- Starting and editing a sheet --------------------------------------------------------

void TPayRollForm::startSheet()
{
    lnList_->FreeAll();
    // The period is worked out before the header is cleared, because the search is given the same
    // sheet file whose current record the header is. Clearing first could leave values of the
    // record read last in the new sheet.
    const std::int32_t period = vx::newSheetPeriod(*Btr(dbWPHD), *Btr(dbAVHD), TodayDate);
    std::memset(&header(), 0, sizeof(wage_payment_header_record_type));
    header().PeriodDate = period;
    showing_ = true;
    elPeriod->setText(vx::sheetPeriodText(period));
    // The settings byte shares the pay day with a signature flag, which must be masked out or it
    // would be counted into the day.
    const int payDay = vx::byteAt(DefaultWages, vx::gnrl::WagesPayDayAt) & ~vx::gnrl::WagesSignatureBit;
    dtPayDate->setDate(vx::pay::shownDate(vx::sheetPayDate(period, payDay)));
    showing_ = false;
    // The lines are computed last, because context reads the tax fields and the period has to be
    // known by then.
    setLines(vx::newSheetLines(*Btr(dbPERS), context(period)), "ERROR in PAYROLL.AddStart: item not inserted");
}

// Computes every line again from the person file as it stands now. When recomputeEach answers
// false the method leaves at once, so the sheet is not marked as changed.
void TPayRollForm::recomputeAll()
{
    const PayLineContext sheet = context(header().PeriodDate);
    std::vector<wage_payment_line_record_type> lines = Lines();
    if (!vx::recomputeEach(lines, [&](const wage_payment_line_record_type& l) {
            return vx::recomputedLine(l, *Btr(dbPERS), sheet);
        }))
        return;
    setLines(lines, "ERROR in PAYROLL.EditStart: item not inserted");
    markChanged();
}

// Checks the fields and brings header and lines up to date for saving. The work is done on the
// copy h, and the header takes it in one assignment at the end. The order is fixed: period and
// taxes first, since the lines are computed from them, then the lines, then the totals taken from
// the lines.
void TPayRollForm::GetData()
{
    wage_payment_header_record_type h = header();
    vx::readKeepingRefusal(*this, [&] {
        TVexaBtrieve sheets(dbWPHD);
        sheets.Open();
        // Focus moves to each field before its check, so that a refused value leaves the cursor
        // where the correction is needed.
        elPeriod->setFocus();
        h.PeriodDate = vx::checkedSheetPeriod(elPeriod->text(), oldPeriod, sheets, *Btr(dbAVHD));
        h.PaymentDate = vx::pay::storedDate(dtPayDate->Date());
        // Only the second status button, id 1, gives 'I'; with no button checked the id is -1 and
        // the sheet stays 'P'.
        h.Status = rgStatus->checkedId() == 1 ? 'I' : 'P';
        for (std::size_t i = 0; i < 4; ++i) {
            elAddTax[i]->setFocus();
            wage_tax_record_type t{};
            t.Code = vx::checkedEmployerTax(elAddTax[i]->text(), *Btr(dbWDED));
            h.AddTaxes[i] = t;
        }
        // Uses the period just checked; header() still holds the old one until the end of this
        // method.
        const PayLineContext sheet = context(h.PeriodDate);
        std::vector<wage_payment_line_record_type> lines;
        for (const wage_payment_line_record_type& l : Lines())
            lines.push_back(vx::recomputedLine(l, *Btr(dbPERS), sheet));
        setLines(lines, "ERROR in PAYROLL.GetData: item not inserted");
        for (std::size_t i = 0; i < 4; ++i) {
            wage_tax_record_type t = h.AddTaxes[i];
            // The header amount of each tax is the sum over the lines by position, not by code:
            // line amounts 1770, 1770 and 885 in slot 0 give 4425 in AddTaxes[0]. The amount
            // restarts at 0, so an earlier total is not added in.
            t.Amnt = 0;
            for (const wage_payment_line_record_type& l : lines)
                t.Amnt += l.AddTaxes[i];
            h.AddTaxes[i] = t;
        }
        h.Sume = 0;
        // prt_ holds the totals of the lines as last shown, so these sums are right only after
        // setLines above has brought the recomputed lines on screen.
        for (std::int64_t a : prt_.Totals.Earnings)
            h.Sume += a;
        h.AmountToPay = prt_.Totals.toPay;
        h.TransNo = linkedEntry(h.TransNo);
    });
    header() = h;
}

// Writes the lines under the header's period, so the header must already carry the period that
// GetData accepted.
void TPayRollForm::EditSaveInTransaction()
{
    std::vector<wage_payment_line_record_type> lines = Lines();
    vx::saveSheetLines(*Btr(dbWPLN), header().PeriodDate, lines);
}

// The lines to delete are taken from the list on screen and not read from the file again.
void TPayRollForm::DeleteInTransaction() { vx::deleteSheetLines(*Btr(dbWPLN), Lines()); }

// ---- The lines -----------------------------------------------------------------------------

int TPayRollForm::insertLineOf(const person_record_type& aPerson)
{
    // The new line is computed in full from the person's record before it is inserted; the list
    // item is owned here until insertPersonLine takes it over.
    auto item = std::make_unique<wp_line_class_type>();
    ComputePayLine(aPerson, context(header().PeriodDate), item->Line);
    return insertPersonLine(std::move(item), aPerson.PersonCode, "ERROR in PAYROLL.LookupPersonDblClick: item not inserted");
}

// A person not on file any more starts again from the line: its codes, not their amounts.
void TPayRollForm::prefillPerson(int aLine, person_record_type& aPerson) const
{
    const wage_payment_line_record_type& line = lnList_->At(aLine)->Line;
    aPerson.PersonCode = line.PersonCode;
    aPerson.ControlAcct = line.ControlAcct;
    aPerson.Dept = line.Dept;
    aPerson.Name = line.Name;
    aPerson.DaysWorked = line.DaysWorked;
    for (int k = 0; k < 8; ++k) {
        // A fresh zeroed entry takes the code alone, so an amount from the old line cannot pass
        // for the person's agreed wage.
        person_wage_record_type w{};
        w.Code = line.Wages[k].Code;
        aPerson.Wages[k] = w;
    }
    aPerson.PrivSume = line.PrivSume;
}

// Recomputes just the edited line, but puts the whole list back through setLines so that the
// totals follow.
void TPayRollForm::lineEdited(int aLine)
{
    std::vector<wage_payment_line_record_type> lines = Lines();
    lines[std::size_t(aLine)] = vx::recomputedLine(lines[std::size_t(aLine)], *Btr(dbPERS), context(header().PeriodDate));
    setLines(lines, "ERROR in PAYROLL.EditLine: item not inserted");
    markChanged();
}

// ---- Fields --------------------------------------------------------------------------------

void TPayRollForm::eAddTaxChange(int aField)
{
    // Runs at each keystroke in a tax field. Fields filled by the program and a sheet merely being
    // browsed are passed over.
    if (showing_ || ldMode == ldLOOKUP || !Btr(dbWDED))
        return;
    TLookupEdit* edit = elAddTax[std::size_t(aField)];
    const QString text = edit->text().trimmed();
    code_type code{};
    code.setText(text);
    TVexaBtrieve& wded = *Btr(dbWDED);
    const bool found = !code.isEmpty() && vx::findEqual(wded, keys::WDED::Code, code.Chars, sizeof code.Chars);
    // An empty field is accepted and means no tax in that slot. A code not on file, or one whose
    // mode is not tmxADDED, is shaded and blocks saving, and the lines keep their last amounts.
    // While a longer code is being typed its unfinished part is usually refused this way until the
    // last letter.
    if (!code.isEmpty() && (!found || static_cast<const deduction_record_type*>(wded.Data())->Mode != tmxADDED)) {
        vx::shadeError(edit, true);
        vx::enableSave(*this, false);
        return;
    }
    vx::shadeError(edit, false);
    // Only that employer tax of every line changes: the lines stay as they were otherwise.
    const PayLineContext sheet = context(header().PeriodDate);
    std::vector<wage_payment_line_record_type> lines = Lines();
    for (wage_payment_line_record_type& l : lines) {
        const wage_payment_line_record_type again = vx::recomputedLine(l, *Btr(dbPERS), sheet);
        // recomputedLine would also bring in changes made to the person's record since. Taking
        // over one slot avoids that: a change in the second field, aField 1, replaces AddTaxes[1]
        // and leaves earnings, deductions and slots 0, 2 and 3 alone.
        l.AddTaxes[aField] = again.AddTaxes[aField];
    }
    setLines(lines, "ERROR in PAYROLL.eAddTaxChange: item not inserted");
    ChangesPending = true;
    vx::enableSave(*this, true);
}

// Opens the list of deductions at the typed code. It does nothing while browsing or while a person
// is being picked, so two pick lists are not open together.
void TPayRollForm::sbAddTaxClick(int aField)
{
    if (ldMode == ldLOOKUP || !Btr(dbWDED) || LookupPerson)
        return;
    TLookupEdit* edit = elAddTax[std::size_t(aField)];
    vx::PickRequest r;
    r.File = Btr(dbWDED);
    r.Key = keys::WDED::Code;
    r.Start = edit->text();
    r.Columns = vx::deductionPickColumns(GroupBox1->contentsRect().width(), 438);
    // The same condition that eAddTaxChange checks, so a code picked here is not refused there.
    r.Accept = [](const void* aRecord) { return static_cast<const deduction_record_type*>(aRecord)->Mode == tmxADDED; };
    r.Picked = [edit](const void* aRecord) {
        // setText fires textChanged, so the pick is checked and the lines are recomputed just as
        // after typing. setText also clears the field's modified flag, hence setModified after it.
        edit->setText(static_cast<const deduction_record_type*>(aRecord)->Code.text().trimmed());
        edit->setModified(true);
    };
    r.Closed = [edit] { edit->setFocus(); };
    taxPick_.Start(GroupBox1, "LookupAddTax", r);
}

// Describes the columns for finding a sheet. Only the first of the four employer taxes is listed,
// and a sheet without a payment date shows an empty cell.
vx::RecordSearchColumns TPayRollForm::sheetColumns(int aWidth) const
{
    return vx::keyOrderColumns(
        {QStringLiteral("Periodas"), QStringLiteral("Išmokėta"), QStringLiteral("Būvis"), QStringLiteral("Suma"),
         QStringLiteral("Mokestis"), QStringLiteral("Išmokėti")},
        {70, 70, 110, 80, 90, 90}, {0, 1, 2, 3, 4, 5}, aWidth, 800, [](const void* aRecord) {
            const auto& h = *static_cast<const wage_payment_header_record_type*>(aRecord);
            const wage_tax_record_type first = h.AddTaxes[0];
            return QStringList{IntDate2Str4(h.PeriodDate), vx::pay::isNoDate(h.PaymentDate) ? QString() : IntDate2Str4(h.PaymentDate),
                               h.Status == 'I' ? QStringLiteral("PRISKAIČIUOTAS") : QStringLiteral("Paruoštas"),
                               Money2Text(h.Sume), first.Code.text().trimmed(), Money2Text(h.AmountToPay)};
        });
}

// Gathers all that a printout needs: the shown figures in prt_, the header's dates and employer
// taxes, and print options and signatories from the settings. The caller must have the sheet
// shown, since prt_ is taken as it is.
vx::PaySheetPrint TPayRollForm::printOf(const vx::PaySheetColumns& aColumns,
                                        const std::vector<wage_payment_line_record_type>& aLines) const
{
    const wage_payment_header_record_type h = header();
    vx::PaySheetPrint sheet{prt_, aColumns, aLines, h.PeriodDate, {}, {}, PaySortMode(), false, {}, {}};
    for (std::size_t i = 0; i < 4; ++i)
        sheet.EmployerTaxes[i] = h.AddTaxes[i];
    sheet.AddPTaxes = SumAddPTaxes(*lnList_);
    sheet.ExtraRow = vx::byteAt(DefaultWages, vx::gnrl::WagesPrintFlagsAt) & vx::gnrl::WagesExtraRowBit;
    QByteArray managers;
    GetGnrl("DEFAULT MANAGER", 274, managers);
    sheet.Manager = vx::managerName(managers, vx::gnrl::ManagerAt);
    sheet.FinanceManager = vx::managerName(managers, vx::gnrl::ChiefAccountantAt);
    return sheet;
}

// Common path of the three printouts; aBuild lays out the grids. It works only on a browsed sheet
// that has lines, so unsaved edits are not printed.
void TPayRollForm::report(std::uint16_t aReportNo, const QString& aCaption,
                          const std::function<void(TReportGrids&, const vx::PaySheetPrint&)>& aBuild)
{
    if (ldMode != ldLOOKUP || lnList_->Count() == 0)
        return;
    GroupBox1->setEnabled(false);
    try {
        const vx::PaySheetColumns columns = vx::PaySheetColumns::loaded();
        const std::vector<wage_payment_line_record_type> lines = Lines();
        const vx::PaySheetPrint sheet = printOf(columns, lines);
        vx::ReportRun run(*this, aReportNo, aCaption + vx::sheetPeriodText(header().PeriodDate));
        run.build([&](TReportGrids& aGrids) {
            aBuild(aGrids, sheet);
            return int(lines.size());
        });
    } catch (...) {
        // The sheet was disabled for the build, so it must be enabled here too, or a failed or
        // stopped report would leave the form locked.
        GroupBox1->setEnabled(true);
        throw;
    }
    GroupBox1->setEnabled(true);
}

void TPayRollForm::F2Click()
{
    report(1035, QStringLiteral("Priskaičiuotas atlyginimas "), vx::buildPaySheetReport);
}

void TPayRollForm::PrintPayList()
{
    const int copies = vx::markedByte(DefaultWages, vx::gnrl::WagesSlipCopiesMarkerAt, 3);
    // Titled apart from the pay sheet, whose exported files its own would otherwise replace.
    report(1034, QStringLiteral("Atsiskaitymo lapeliai "),
           [copies](TReportGrids& g, const vx::PaySheetPrint& s) { vx::buildSettlementSlips(g, s, copies); });
}

void TPayRollForm::PrintPerson()
{
    const std::int32_t payDate = header().PaymentDate;
    report(1032, QStringLiteral("Atlyginimų lapeliai "),
           [payDate](TReportGrids& g, const vx::PaySheetPrint& s) { vx::buildPaySlips(g, s, payDate); });
}

// Writes a cash order for the sheet's pay lines through a cash order form made for this run. It
// answers 0 if the sheet cannot be paid now or the user declines the date, otherwise what
// wageCashOrders answers.
int TPayRollForm::PrintKIO()
{
    if (ldMode != ldLOOKUP || lnList_->Count() == 0)
        return 0;
    CheckLicence(pwADD);
    // The orders pay the sheet: they carry its payment date (the working date without one). A
    // date the books cannot take is named, with the nearest open day offered in its place.
    std::int32_t date = vx::pay::isNoDate(header().PaymentDate) ? TodayDate : header().PaymentDate;
    if (TPeriodRange open; !IsOpenPeriodDate(date, open)) {
        // With the open range 1 to 31 March, a payment date of 5 April offers 31 March and one of
        // 10 February offers 1 March.
        const std::int32_t inside = date > open.Last ? open.Last : open.First;
        const QString question =
            QStringLiteral("Išmokėjimo data %1 yra už aktyvaus laikotarpio [%2, %3] ribų. Ar išrašyti kasos išlaidų orderius %4 data?")
                .arg(vx::pay::isNoDate(date) ? QStringLiteral("(nenurodyta)") : IntDate2Str4(date), IntDate2Str4(open.First),
                     IntDate2Str4(open.Last), IntDate2Str4(inside));
        if (ConfirmYesNo(question) != vx::mrYes)
            return 0;
        date = inside;
    }
    // The pointer turns null if the form is destroyed during the run, which the checks inside the
    // callback rely on; deleting a null pointer at the end does nothing.
    QPointer<TKIOForm> form = new TKIOForm(vx::mainFormOf(this));
    vx::setControlTag(form, vx::newFormTag());
    // The form goes at the end, whatever stopped the run.
    const auto free = qScopeGuard([&form] { delete form.data(); });
    form->ShowBuilt();
    form->RaiseRefusals = true;
    const QString salary = vx::settingsCodeAt(DefaultWages, vx::gnrl::WagesSalaryAccountAt);
    const vx::WaitCursor cursor;
    // The order form goes with the run, so the sheet tells where the orders' files went.
    QStringList files;
    // Runs on every way out, so files written before a stop are still reported. One file is named
    // as it is; with three the text says (3) and gives the last path. The list is declared before
    // this guard because the guard reads it on leaving.
    const auto tell = qScopeGuard([this, &files] {
        if (!files.isEmpty())
            TellWrittenFile(*this,
                            files.size() == 1 ? QStringLiteral("PDF failas")
                                              : QStringLiteral("PDF failai (%1), paskutinis").arg(files.size()),
                            files.back());
    });
    return vx::wageCashOrders(Lines(), *Btr(dbPERS),
                              [&](const wage_payment_line_record_type& aLine, const person_record_type* aPerson,
                                  std::int64_t aPay) {
                                  if (!form)
                                      return false;
                                  // Each order is a fresh record in the same form. The pay values
                                  // go in after AddStart and GetData and before SetData, so the
                                  // fields show them by the time EditSave runs.
                                  form->ldDataRef = 0;
                                  form->AddStart();
                                  form->GetData();
                                  mp_trans_header_record_type& mp = form->CurMpTh();
                                  const person_code_type code = aLine.PersonCode;
                                  const name_type name = aLine.Name;
                                  mp.Date = date;
                                  mp.PersonCode = code;
                                  mp.PersonName = name;
                                  mp.Payer.Amount = aPay;
                                  mp.Description[0].setText(QStringLiteral("Darbo užmokestis"));
                                  // Takes at most the first 10 characters of the person code.
                                  mp.Code2.setText(code.text().left(10));
                                  mp._Notes.setText(aPerson ? aPerson->Notes.text() : QString());
                                  // Without a salary account in the settings the order keeps the
                                  // debit account it was started with.
                                  if (!salary.isEmpty())
                                      mp.DBAccount.setText(salary);
                                  form->SetData();
                                  form->ChangesPending = true;
                                  form->EditSave();
                                  // The form must still exist and be back in browse mode;
                                  // otherwise the order does not count as saved and no file is
                                  // written for it.
                                  if (!form || form->ldMode != ldLOOKUP)
                                      return false;
                                  files << form->CtrlF2Click(this);
                                  return true;
                              });
}

void TPayRollForm::F12Click()
{
    if (ldMode != ldLOOKUP || lnList_->Count() == 0)
        return;
    // Offers the four printouts of a browsed sheet; the chosen item comes back through this
    // callback.
    auto* choice = new TPayPrintForm(this, [this](int aItem) {
        switch (aItem) {
        case TPayPrintForm::piSheet: F2Click(); break;
        case TPayPrintForm::piSlips: PrintPayList(); break;
        case TPayPrintForm::piPersons: PrintPerson(); break;
        case TPayPrintForm::piCashOrders: PrintKIO(); break;
        default: break;
        }
    });
    GroupBox1->setEnabled(false);
    NavPanel->setEnabled(false);
    // The sheet is locked while the choice is open and released when that window is destroyed,
    // however it was closed. Merely hiding it would leave the sheet locked.
    connect(choice, &QObject::destroyed, this, [this] {
        GroupBox1->setEnabled(true);
        NavPanel->setEnabled(true);
    });
    choice->show();
}

// Builds the ledger proposal from the current header and the lines in the list, with the deduction
// file and wage settings for the accounts.
vx::GlProposal TPayRollForm::glProposal()
{
    return vx::paySheetGlProposal(header(), Lines(), *Btr(dbWDED), DefaultWages);
}

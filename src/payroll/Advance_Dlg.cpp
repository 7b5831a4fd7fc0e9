/*
 * Runs the dialog in which advance sheets are browsed, prepared, saved, registered in the ledger
 * and printed. The base classes drive the modes and buttons and call the overrides here, which
 * supply the header, the lines and the texts, while the amounts and period checks come from the
 * advance rules. The header lives in the current record of dbAVHD, so searches that must not
 * disturb it use a table handle of their own. Lines are edited as a whole: copied out of the list,
 * changed and set again.
 */
#include "payroll/Advance_Dlg.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/KBL.h"
#include "data/Money.h"
#include "data/MyErrors.h"
#include "data/PayValues.h"
#include "data/Pers_Dat.h"
#include "data/Vexa_DB.h"
#include "ledger/CardRecords.h"
#include "ledger/GlLink.h"
#include "ledger/LedgerRun.h"
#include "payroll/Advance.h"
#include "payroll/AdvancePrint.h"
#include "payroll/ErrorShade.h"
#include "payroll/PayGlProposal.h"
#include "payroll/PaySheet.h"
#include "payroll/PersonLink.h"
#include "payroll/SheetDialog.h"
#include "payroll/SheetLineList.h"
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
#include "shell/SaveRefusal.h"
#include "shell/mmDropDownPanel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <cstring>

namespace {

// The constant exists for its initialiser, which registers the class under its name while the
// program starts.
const bool advanceFormRegistered = registerDialogClass<TAdvanceForm>(QStringLiteral("TAdvanceForm"));

}  // namespace

TAdvanceForm::TAdvanceForm(QWidget* aOwner)
    : TSheetLinesForm(aOwner, QStringLiteral("AdvanceForm"),
                 {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiALT_EDIT, bbiSAVE, bbiREG_GL, bbiDELETE, bbiNEXT, bbiLAST,
                  bbiPRINT, bbiCANCEL})
{
    setWindowTitle(QStringLiteral("Avansai"));
    buildControls();
    ControlsBuilt();
    connectSheetButtons();
    if (QToolButton* save = Button(bbiSAVE))
        save->setToolTip(QStringLiteral("Išsaugoti"));
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Spausdinti"));
        // The button passes itself as the sender, by which F2Click tells a click from the key.
        connect(print, &QToolButton::clicked, this, [this, print] { F2Click(print); });
    }
    PostAfterCreate(dbpwPERSONNEL);
}

TAdvanceForm::~TAdvanceForm() = default;

void TAdvanceForm::buildControls()
{
    resize(560, 480);
    QGridLayout* g = buildSheetBox(QStringLiteral("Išmokėtas"), 5);
    addSheetList(g, 2, 5);
}

advance_header_record_type& TAdvanceForm::header() const { return *Cur<advance_header_record_type>(dbAVHD); }

TSheetForm::SheetHead TAdvanceForm::head() const
{
    const advance_header_record_type& h = header();
    return {h.PeriodDate, h.TransNo, h.Status};
}

void TAdvanceForm::clearShownTransNo() { header().TransNo = 0; }

void TAdvanceForm::CreateForm()
{
    OpenBtrs({dbGLTH, dbPERS, dbWEXT, dbAVHD, dbAVLN, dbWPHD, dbWPLN});
    ldBtr = Btr(dbAVHD);
    ldBtr->SetKeyNumber(keys::AVHD::PeriodDate);
    elPeriod->fBtr = Btr(dbAVHD);
    showLastSheet();
}

void TAdvanceForm::showSheet()
{
    const vx::AdvanceListText text = vx::advanceListText(Lines());
    sHeader1->setText(text.Header);
    sTotal->setText(text.Total);
    showRows(text.Rows);
}

void TAdvanceForm::SetData()
{
    if (!ldBtr)
        return;
    // The header is copied out once, so the field and line calls below work from one set of
    // values.
    const advance_header_record_type h = header();
    // The flag is up while the code itself fills the head fields, and must come down before the
    // user can type in them.
    showing_ = true;
    showHeadFields(h.PeriodDate, h.PaymentDate, h.Status);
    showing_ = false;
    // Period 0 means that no sheet is shown, so the list is emptied without reading any lines.
    setLines(h.PeriodDate ? vx::readAdvanceLines(*Btr(dbAVLN), h.PeriodDate) : std::vector<advance_line_record_type>{},
             "ERROR in ADVANCE.SetData: item not inserted");
    registeredText();
    // No new advance sheet while the last pay sheet is still being prepared.
    TVexaBtrieve& wphd = *Btr(dbWPHD);
    wphd.SetKeyNumber(keys::WPHD::PeriodDate);
    // This leaves dbWPHD on its last record. With no pay sheet on file nothing is being prepared,
    // and adding stays possible.
    const bool payPrepared =
        wphd.LastRecord() && static_cast<const wage_payment_header_record_type*>(wphd.Data())->Status == 'P';
    if (ldMode != ldLOOKUP) {
        // While a sheet is edited this button adds a line: it needs a selected line as its place,
        // or an empty list.
        if (QToolButton* add = Button(bbiADD))
            add->setEnabled(!payPrepared && (iSel >= 0 || lnList_->Count() == 0));
        return;
    }
    // A second handle looks up the last advance sheet, so dbAVHD stays on the sheet being shown.
    TVexaBtrieve scan(dbAVHD);
    scan.Open();
    scan.SetKeyNumber(keys::AVHD::PeriodDate);
    // A last advance sheet still marked P blocks a new one just as a prepared pay sheet does.
    const bool add =
        !scan.LastRecord() || static_cast<const advance_header_record_type*>(scan.Data())->Status != 'P';
    enableBrowseButtons(add && !payPrepared);
}

void TAdvanceForm::SetMode(ld_mode_type aMode)
{
    // The base sets the buttons first; switching the print button off before that call could be
    // undone by it.
    TSheetForm::SetMode(aMode);
    if (QToolButton* print = Button(bbiPRINT); print && aMode != ldLOOKUP)
        print->setEnabled(false);
}

// ---- Starting and editing a sheet --------------------------------------------------------

void TAdvanceForm::startSheet()
{
    lnList_->FreeAll();
    // The month is found by searching dbAVHD itself, so this has to come before the header in its
    // record is cleared and filled.
    const std::int32_t month = vx::newAdvanceMonth(*Btr(dbAVHD), TodayDate);
    const int day = vx::byteAt(DefaultWages, vx::gnrl::WagesAdvanceDayAt);
    const std::int32_t payDate = vx::sheetPayDate(month, day);
    std::memset(&header(), 0, sizeof(advance_header_record_type));
    // A month of 20240201 paid on the 15th gives the period 20240215. The lines computed at the
    // end carry this date, so it must be set before them.
    header().PeriodDate = vx::advancePeriodDate(month, payDate);
    showing_ = true;
    elPeriod->setText(vx::sheetPeriodText(month));
    dtPayDate->setDate(vx::pay::shownDate(payDate));
    showing_ = false;
    setLines(vx::newAdvanceLines(*Btr(dbPERS), *Btr(dbWEXT), header().PeriodDate),
             "ERROR in ADVANCE.AddStart: item not inserted");
}

advance_line_record_type TAdvanceForm::recomputed(const advance_line_record_type& aLine)
{
    return vx::recomputedAdvanceLine(aLine, *Btr(dbPERS), *Btr(dbWEXT), header().PeriodDate);
}

void TAdvanceForm::recomputeAll()
{
    std::vector<advance_line_record_type> lines = Lines();
    // When no line comes out different the list stays as it is and the sheet is not marked as
    // changed.
    if (!vx::recomputeEach(lines, [this](const advance_line_record_type& l) { return recomputed(l); }))
        return;
    setLines(lines, "ERROR in ADVANCE.EditStart: item not inserted");
    markChanged();
}

void TAdvanceForm::GetData()
{
    // The fields are read into a copy, so the header itself is not touched while the checks can
    // still raise an error.
    advance_header_record_type h = header();
    vx::readKeepingRefusal(*this, [&] {
        // The period checks search the advance sheets; with their own handle they leave the record
        // being saved in place.
        TVexaBtrieve sheets(dbAVHD);
        sheets.Open();
        // The focus moves before the checks, so that a refused period finds the cursor in its
        // field.
        elPeriod->setFocus();
        // The payment date is read first because its day decides the period date checked next.
        h.PaymentDate = vx::pay::storedDate(dtPayDate->Date());
        h.PeriodDate = vx::checkedAdvancePeriod(elPeriod->text(), h.PaymentDate, oldPeriod, sheets, *Btr(dbWPHD));
        h.Status = rgStatus->checkedId() == 1 ? 'I' : 'P';
        h.Sume = vx::advanceSheetTotal(Lines());
        h.TransNo = linkedEntry(h.TransNo);
    });
    header() = h;
}

void TAdvanceForm::EditSaveInTransaction()
{
    // A copy is handed over because the save sets the period and line numbers in the vector it is
    // given.
    std::vector<advance_line_record_type> lines = Lines();
    vx::saveAdvanceLines(*Btr(dbAVLN), header().PeriodDate, lines);
}

void TAdvanceForm::DeleteInTransaction() { vx::deleteAdvanceLines(*Btr(dbAVLN), Lines()); }

// ---- The lines -----------------------------------------------------------------------------

int TAdvanceForm::insertLineOf(const person_record_type& aPerson)
{
    auto item = std::make_unique<advance_line_class_type>();
    // The line starts with No 0, which the save takes as a line to be inserted.
    item->Line = vx::computeAdvanceLine(aPerson, *Btr(dbWEXT), header().PeriodDate);
    return insertPersonLine(std::move(item), aPerson.PersonCode, "ERROR in ADVANCE.LookupPersonDblClick: item not inserted");
}

// A person not on file any more starts again with this line's advance as a fixed amount.
void TAdvanceForm::prefillPerson(int aLine, person_record_type& aPerson) const
{
    const advance_line_record_type& line = lnList_->At(aLine)->Line;
    aPerson.PersonCode = line.PersonCode;
    aPerson.ControlAcct = line.ControlAcct;
    aPerson.Dept = line.Dept;
    aPerson.Name = line.Name;
    aPerson.DaysWorked = 0;
    new_extra_payment_type advance{};
    // With a fixed amount computeAdvanceLine ignores the wages, so a line of 250.00 comes back as
    // 250.00 once this card is stored.
    advance._Type = wpAMOUNT;
    advance.Amount = line.Amount;
    aPerson.Advance = advance;
    aPerson.PrivSume = 0;
}

void TAdvanceForm::lineEdited(int aLine)
{
    std::vector<advance_line_record_type> lines = Lines();
    // The line is computed from the card again, so its amount follows what the edit changed there;
    // aLine must be an index in the list.
    lines[std::size_t(aLine)] = recomputed(lines[std::size_t(aLine)]);
    setLines(lines, "ERROR in ADVANCE.EditLine: item not inserted");
    markChanged();
}

// ---- The sheet browser, the ledger and the print -------------------------------------------

vx::RecordSearchColumns TAdvanceForm::sheetColumns(int aWidth) const
{
    return vx::keyOrderColumns(
        {QStringLiteral("Periodas"), QStringLiteral("Išmokėta"), QStringLiteral("Būvis"), QStringLiteral("Suma")},
        {70, 70, 110, 80}, {0, 1, 2, 3}, aWidth, 800, [](const void* aRecord) {
            const auto& h = *static_cast<const advance_header_record_type*>(aRecord);
            return QStringList{IntDate2Str4(h.PeriodDate),
                               vx::pay::isNoDate(h.PaymentDate) ? QString() : IntDate2Str4(h.PaymentDate),
                               h.Status == 'I' ? QStringLiteral("Išmokėtas") : QStringLiteral("Paruoštas"),
                               Money2Text(h.Sume)};
        });
}

vx::GlProposal TAdvanceForm::glProposal() { return vx::advanceGlProposal(header(), Lines(), DefaultWages); }

void TAdvanceForm::F2Click(QObject* aSender)
{
    if (ldMode != ldLOOKUP || lnList_->Count() == 0)
        return;
    const std::vector<advance_line_record_type> lines = Lines();
    bool signature = false;
    // Once one person paid in cash is found, the test on the left spares the searches for the
    // rest.
    for (const advance_line_record_type& l : lines)
        signature = signature || vx::paidInCash(l, *Btr(dbPERS));
    QByteArray managers;
    GetGnrl("DEFAULT MANAGER", 274, managers);
    // The sheet holds a reference to lines, not a copy, so that local has to live until the build
    // below is done.
    const vx::AdvanceSheetPrint sheet{lines, header().PeriodDate, signature,
                                      vx::managerName(managers, vx::gnrl::ManagerAt),
                                      vx::managerName(managers, vx::gnrl::ChiefAccountantAt)};
    GroupBox1->setEnabled(false);
    // The guard enables the box again on every way out, also when building the report raises an
    // error.
    const auto enable = qScopeGuard([this] { GroupBox1->setEnabled(true); });
    vx::ReportRun run(*this, 1035, QStringLiteral("Išmokėtas avansas ") + vx::sheetPeriodText(header().PeriodDate));
    auto* button = qobject_cast<QToolButton*>(aSender);
    // The tooltip compared here is the one set in the constructor, and the two texts must stay
    // equal. A call from the keyboard passes the form, the cast gives null and the report is only
    // shown.
    if (button && button->toolTip() == QStringLiteral("Spausdinti"))
        run.viewer()->PrintPreview1->DirectPrint = true;
    run.build([&](TReportGrids& aGrids) {
        vx::buildAdvanceSheetReport(aGrids, sheet);
        return int(lines.size());
    });
}

bool TAdvanceForm::FormKeyDown(QKeyEvent* e)
{
    // F2 from the keyboard shows the list first; only the button prints at once.
    if (e->key() == Qt::Key_F2 && !(e->modifiers() & Qt::ShiftModifier)) {
        // F2 counts as handled even when the print button is off, so it goes no further; with
        // Shift it is left to the base class.
        if (QToolButton* print = Button(bbiPRINT); print && print->isEnabled())
            F2Click(this);
        return true;
    }
    return TSheetForm::FormKeyDown(e);
}

#include "payroll/Advance_Dlg.h"

#include "data/DUtils.h"
#include "data/GL_Dat.h"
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
#include "shell/Comps.h"
#include "shell/DialogRegistry.h"
#include "shell/LookupListView.h"
#include "shell/Messages.h"
#include "shell/MyDlgs.h"
#include "shell/Report.h"
#include "shell/ReportLayout.h"
#include "shell/ReportPreview.h"
#include "shell/ReportRun.h"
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

const bool advanceFormRegistered = registerDialogClass<TAdvanceForm>(QStringLiteral("TAdvanceForm"));


bool sameAdvanceLine(const advance_line_record_type& a, const advance_line_record_type& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TAdvanceForm::TAdvanceForm(QWidget* aOwner)
    : TLookupForm(aOwner, QStringLiteral("AdvanceForm"),
                  {bbiFIRST, bbiPREV, bbiADD, bbiEDIT, bbiALT_EDIT, bbiSAVE, bbiREG_GL, bbiDELETE, bbiNEXT, bbiLAST,
                   bbiPRINT, bbiCANCEL}),
      lnList_(std::make_unique<TAdvanceLineCollection>(99999, 16))
{
    setWindowTitle(QStringLiteral("Avansai"));
    buildControls();
    ControlsBuilt();
    if (QToolButton* alt = Button(bbiALT_EDIT)) {
        alt->setToolTip(QStringLiteral("Paredaguoti"));
        connect(alt, &QToolButton::clicked, this, [this] { AltEditStart(); });
    }
    if (QToolButton* save = Button(bbiSAVE))
        save->setToolTip(QStringLiteral("Išsaugoti"));
    if (QToolButton* cancel = Button(bbiCANCEL))
        cancel->setToolTip(QStringLiteral("Grįžti"));
    if (QToolButton* reg = Button(bbiREG_GL)) {
        reg->setToolTip(QStringLiteral("Užregistruoti bendrajame žurnale"));
        connect(reg, &QToolButton::clicked, this, [this] { CtrlF10Click(); });
    }
    if (QToolButton* print = Button(bbiPRINT)) {
        print->setToolTip(QStringLiteral("Spausdinti"));
        connect(print, &QToolButton::clicked, this, [this, print] { F2Click(print); });
    }
    PostAfterCreate(dbpwPERSONNEL);
}

TAdvanceForm::~TAdvanceForm() = default;

void TAdvanceForm::buildControls()
{
    resize(560, 480);
    GroupBox1 = vx::addFieldsBox(this, 48);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(6, 6, 6, 0);
    elPeriod = new TLookupEdit(GroupBox1);
    elPeriod->setObjectName(QStringLiteral("elPeriod"));
    elPeriod->setMaxLength(7);
    vx::setControlTag(elPeriod, vx::tagSearch);
    elPeriod->LeftButton()->setVisible(false);
    elPeriod->RightButton()->setProperty("ImageIndex", 0);
    connect(elPeriod->RightButton(), &QAction::triggered, this, [this] { sbWagesClick(); });
    connect(elPeriod, &QLineEdit::textChanged, this, [this] { ePeriodChange(); });
    sPeriod = new QLabel(GroupBox1);
    auto* payPlace = new QWidget(GroupBox1);
    vx::setControlTag(payPlace, vx::tagData);
    payPlace->setFixedHeight(21);
    payPlace->setMinimumWidth(110);
    g->addWidget(new QLabel(QStringLiteral("Laikotarpis"), GroupBox1), 0, 0);
    g->addWidget(elPeriod, 0, 1);
    g->addWidget(sPeriod, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Išmokėjimo data"), GroupBox1), 0, 3);
    g->addWidget(payPlace, 0, 4);
    dtPayDate = new TDemoDate(payPlace);
    dtPayDate->GetControl()->setObjectName(QStringLiteral("dtPayDate"));
    dtPayDate->setOnChange([this](QObject*) { markChanged(); });

    auto* status = new QGroupBox(QStringLiteral("Būvis"), GroupBox1);
    auto* statusRow = new QHBoxLayout(status);
    rgStatus = new QButtonGroup(this);
    const QStringList statuses{QStringLiteral("Paruoštas"), QStringLiteral("Išmokėtas")};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(statuses[i], status);
        rgStatus->addButton(r, i);
        statusRow->addWidget(r);
    }
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { markChanged(); });
    g->addWidget(status, 1, 0, 1, 5);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sHeader1 = new QLabel(GroupBox1);
    sTotal = new QLabel(GroupBox1);
    lbLines = new QListWidget(GroupBox1);
    lbLines->setObjectName(QStringLiteral("lbLines"));
    for (QWidget* w : {static_cast<QWidget*>(sHeader1), static_cast<QWidget*>(sTotal), static_cast<QWidget*>(lbLines)})
        w->setFont(fixed);
    for (QLabel* l : {sHeader1, sTotal})
        l->setContentsMargins(lbLines->frameWidth() + 2, 0, 0, 0);
    connect(lbLines, &QListWidget::currentRowChanged, this, [this](int row) { LineSelect(row); });
    g->addWidget(sHeader1, 2, 0, 1, 5);
    g->addWidget(lbLines, 3, 0, 1, 5);
    g->addWidget(sTotal, 4, 0, 1, 5);
    sRegistered = new QLabel(GroupBox1);
    sRegistered->setObjectName(QStringLiteral("sRegistered"));
    g->addWidget(sRegistered, 5, 0, 1, 5);
    g->setRowStretch(3, 1);
    g->setColumnStretch(2, 1);
}

advance_header_record_type& TAdvanceForm::header() const { return *Cur<advance_header_record_type>(dbAVHD); }

void TAdvanceForm::CreateForm()
{
    OpenBtrs({dbGLTH, dbPERS, dbWEXT, dbAVHD, dbAVLN, dbWPHD, dbWPLN});
    ldBtr = Btr(dbAVHD);
    ldBtr->SetKeyNumber(keys::AVHD::PeriodDate);
    elPeriod->fBtr = Btr(dbAVHD);
    Clear();
    SetMode(ldLOOKUP);
    LastItem();
    if (ldBtr->ldPosition == ldpEMPTY)
        SetData();
    SetStretched(strHORIZONTAL | strVERTICAL);
    TLookupForm::CreateForm();
}

void TAdvanceForm::Clear()
{
    TLookupForm::Clear();
    lnList_->FreeAll();
    vx::checkRadio(rgStatus, 0);
    oldPeriod = 0;
    iSel = -1;
}

std::vector<advance_line_record_type> TAdvanceForm::Lines() const
{
    std::vector<advance_line_record_type> lines;
    for (const advance_line_class_type* l : *lnList_)
        lines.push_back(l->Line);
    return lines;
}

void TAdvanceForm::setLines(const std::vector<advance_line_record_type>& aLines, const char* aRefusal)
{
    lnList_->FreeAll();
    for (const advance_line_record_type& l : aLines) {
        auto item = std::make_unique<advance_line_class_type>();
        item->Line = l;
        if (lnList_->Insert(std::move(item)))
            throw EVexadorException(1133, QString::fromLatin1(aRefusal));
    }
    showSheet();
}

void TAdvanceForm::showSheet()
{
    const vx::AdvanceListText text = vx::advanceListText(Lines());
    sHeader1->setText(text.Header);
    sTotal->setText(text.Total);
    const QSignalBlocker block(lbLines);
    lbLines->clear();
    lbLines->addItems(text.Rows);
    if (iSel >= 0 && iSel < lbLines->count())
        lbLines->setCurrentRow(iSel);
    else
        iSel = -1;
}

void TAdvanceForm::registeredText()
{
    sRegistered->setText(ldMode == ldLOOKUP ? vx::sheetLinkText(*Btr(dbGLTH), header().TransNo) : QString());
}

void TAdvanceForm::SetData()
{
    if (!ldBtr)
        return;
    const advance_header_record_type h = header();
    showing_ = true;
    oldPeriod = h.PeriodDate;
    elPeriod->setText(h.PeriodDate ? vx::sheetPeriodText(h.PeriodDate) : QString());
    dtPayDate->setDate(vx::pay::shownDate(h.PaymentDate));
    vx::checkRadio(rgStatus, h.Status == 'I' ? 1 : 0);
    showing_ = false;
    setLines(h.PeriodDate ? vx::readAdvanceLines(*Btr(dbAVLN), h.PeriodDate) : std::vector<advance_line_record_type>{},
             "ERROR in ADVANCE.SetData: item not inserted");
    registeredText();
    const auto enable = [this](TsbName b, bool on) {
        if (QToolButton* button = Button(b))
            button->setEnabled(on);
    };
    // No new advance sheet while the last pay sheet is still being prepared.
    TVexaBtrieve& wphd = *Btr(dbWPHD);
    wphd.SetKeyNumber(keys::WPHD::PeriodDate);
    const bool payPrepared =
        wphd.LastRecord() && static_cast<const wage_payment_header_record_type*>(wphd.Data())->Status == 'P';
    if (ldMode != ldLOOKUP) {
        enable(bbiADD, !payPrepared && (iSel >= 0 || lnList_->Count() == 0));
        return;
    }
    TVexaBtrieve scan(dbAVHD);
    scan.Open();
    scan.SetKeyNumber(keys::AVHD::PeriodDate);
    const bool add =
        !scan.LastRecord() || static_cast<const advance_header_record_type*>(scan.Data())->Status != 'P';
    const bool shown = h.PeriodDate != 0;
    enable(bbiADD, add && !payPrepared);
    enable(bbiALT_EDIT, shown);
    enable(bbiEDIT, shown && h.Status == 'P');
    enable(bbiDELETE, shown && h.Status == 'P');
    enable(bbiPRINT, shown && lnList_->Count() > 0);
    enable(bbiREG_GL, h.TransNo != 0 || (shown && lnList_->Count() > 0 && h.Status != 'P'));
}

void TAdvanceForm::SetMode(ld_mode_type aMode)
{
    TLookupForm::SetMode(aMode);
    vx::setControlTag(elPeriod, aMode == ldLOOKUP ? vx::tagSearch : vx::tagData);
    elPeriod->setReadOnly(aMode == ldEDIT);
    if (QToolButton* alt = Button(bbiALT_EDIT))
        alt->setEnabled(aMode == ldLOOKUP && ldBtr && header().PeriodDate != 0);
    if (QToolButton* reg = Button(bbiREG_GL); reg && aMode != ldLOOKUP)
        reg->setEnabled(false);
    if (QToolButton* print = Button(bbiPRINT); print && aMode != ldLOOKUP)
        print->setEnabled(false);
    lineButtons();
}

void TAdvanceForm::markChanged()
{
    if (!showing_)
        vx::markCardChanged(*this);
}

// ---- Starting and editing a sheet --------------------------------------------------------

void TAdvanceForm::AddStart()
{
    if (ldMode != ldLOOKUP) {
        LineAdd();
        return;
    }
    TLookupForm::AddStart();
    if (ldMode != ldADD)
        return;
    lnList_->FreeAll();
    vx::checkRadio(rgStatus, 0);
    const std::int32_t month = vx::newAdvanceMonth(*Btr(dbAVHD), TodayDate);
    const int day = vx::byteAt(DefaultWages, vx::gnrl::WagesAdvanceDayAt);
    const std::int32_t payDate = vx::sheetPayDate(month, day);
    std::memset(&header(), 0, sizeof(advance_header_record_type));
    header().PeriodDate = vx::advancePeriodDate(month, payDate);
    showing_ = true;
    elPeriod->setText(vx::sheetPeriodText(month));
    dtPayDate->setDate(vx::pay::shownDate(payDate));
    showing_ = false;
    setLines(vx::newAdvanceLines(*Btr(dbPERS), *Btr(dbWEXT), header().PeriodDate),
             "ERROR in ADVANCE.AddStart: item not inserted");
    sRegistered->clear();
    ChangesPending = true;
    vx::enableSave(*this, true);
    for (TsbName b : {bbiALT_EDIT, bbiREG_GL})
        if (QToolButton* button = Button(b))
            button->setEnabled(false);
    lineButtons();
}

advance_line_record_type TAdvanceForm::recomputed(const advance_line_record_type& aLine)
{
    return vx::recomputedAdvanceLine(aLine, *Btr(dbPERS), *Btr(dbWEXT), header().PeriodDate);
}

void TAdvanceForm::recomputeAll()
{
    const std::vector<advance_line_record_type> before = Lines();
    std::vector<advance_line_record_type> after;
    bool changed = false;
    for (const advance_line_record_type& l : before) {
        after.push_back(recomputed(l));
        changed = changed || !sameAdvanceLine(after.back(), l);
    }
    if (!changed)
        return;
    setLines(after, "ERROR in ADVANCE.EditStart: item not inserted");
    markChanged();
}

void TAdvanceForm::EditStart()
{
    if (ldMode != ldLOOKUP) {
        LineEdit();
        return;
    }
    TLookupForm::EditStart();
    if (ldMode != ldEDIT)
        return;
    if (!altFlag_)
        recomputeAll();
    lineButtons();
}

void TAdvanceForm::AltEditStart()
{
    if (ldMode != ldLOOKUP)
        return;
    altFlag_ = true;
    const auto reset = qScopeGuard([this] { altFlag_ = false; });
    EditStart();
}

void TAdvanceForm::GetData()
{
    ldError = 0;
    advance_header_record_type h = header();
    try {
        TVexaBtrieve sheets(dbAVHD);
        sheets.Open();
        elPeriod->setFocus();
        h.PaymentDate = vx::pay::storedDate(dtPayDate->Date());
        h.PeriodDate = vx::checkedAdvancePeriod(elPeriod->text(), h.PaymentDate, oldPeriod, sheets, *Btr(dbWPHD));
        h.Status = rgStatus->checkedId() == 1 ? 'I' : 'P';
        h.Sume = vx::advanceSheetTotal(Lines());
        if (h.TransNo > 0) {
            const std::int32_t no = h.TransNo;
            if (!vx::findEqual(*Btr(dbGLTH), keys::GLTH::HeaderNo, &no, sizeof no))
                h.TransNo = 0;  // the entry is gone
        }
    } catch (const EVexadorException& e) {
        ldError = e.ErrorCode();
        throw;
    }
    header() = h;
}

void TAdvanceForm::EditSave()
{
    iSel = -1;
    TLookupForm::EditSave();
    if (ldMode == ldLOOKUP)
        SetData();
}

void TAdvanceForm::EditSaveInTransaction()
{
    std::vector<advance_line_record_type> lines = Lines();
    vx::saveAdvanceLines(*Btr(dbAVLN), header().PeriodDate, lines);
}

void TAdvanceForm::DeleteInTransaction() { vx::deleteAdvanceLines(*Btr(dbAVLN), Lines()); }

void TAdvanceForm::Delete()
{
    if (ldMode != ldLOOKUP) {
        LineDelete();
        return;
    }
    TLookupForm::Delete();
}

// ---- The lines -----------------------------------------------------------------------------

void TAdvanceForm::lineButtons() { vx::sheetLineButtons(*this, iSel >= 0, lnList_->Count() == 0); }

void TAdvanceForm::LineSelect(int aRow)
{
    if (ldMode == ldLOOKUP) {
        if (aRow >= 0) {
            const QSignalBlocker block(lbLines);
            lbLines->setCurrentRow(-1);
        }
        iSel = -1;
        return;
    }
    iSel = aRow;
    lineButtons();
}

void TAdvanceForm::LineAdd()
{
    if (ldMode == ldLOOKUP)
        return;
    vx::PickRequest r;
    r.File = Btr(dbPERS);
    r.Key = keys::PERS::PersonCode;
    r.Columns = vx::sheetPersonColumns(contentsRect().width());
    r.Accept = [this](const void* aRecord) {
        const auto& p = *static_cast<const person_record_type*>(aRecord);
        for (const advance_line_class_type* l : *lnList_)
            if (l->Line.PersonCode.raw() == p.PersonCode.raw())
                return false;
        return true;
    };
    r.Picked = [this](const void* aRecord) {
        const person_record_type person = *static_cast<const person_record_type*>(aRecord);
        try {
            auto item = std::make_unique<advance_line_class_type>();
            item->Line = vx::computeAdvanceLine(person, *Btr(dbWEXT), header().PeriodDate);
            const person_code_type code = person.PersonCode;
            if (lnList_->Insert(std::move(item)))
                throw EVexadorException(1133, QStringLiteral("ERROR in ADVANCE.LookupPersonDblClick: item not inserted"));
            std::uint16_t n = 0;
            for (advance_line_class_type* l : *lnList_) {
                l->Line.LineNo = n++;
                if (l->Line.PersonCode.raw() == code.raw())
                    iSel = int(n) - 1;
            }
            showSheet();
            markChanged();
            lineButtons();
        } catch (const EVexadorException& e) {
            ShowError(e.message());
        }
    };
    pick_.Start(GroupBox1, "LookupPerson", r);
}

void TAdvanceForm::LineEdit()
{
    if (ldMode == ldLOOKUP || iSel < 0 || iSel >= lnList_->Count())
        return;
    const advance_line_record_type line = lnList_->At(iSel)->Line;
    // A person not on file any more starts again with this line's advance as a fixed amount.
    const auto prefill = [&line](person_record_type& p) {
        p.PersonCode = line.PersonCode;
        p.ControlAcct = line.ControlAcct;
        p.Dept = line.Dept;
        p.Name = line.Name;
        p.DaysWorked = 0;
        new_extra_payment_type advance{};
        advance._Type = wpAMOUNT;
        advance.Amount = line.Amount;
        p.Advance = advance;
        p.PrivSume = 0;
    };
    const person_code_type code = line.PersonCode;
    GroupBox1->setEnabled(false);
    const auto enable = qScopeGuard([this] { GroupBox1->setEnabled(true); });
    if (vx::OpenPersonCard(this, {code.text(), prefill}) != vx::FormOutcome::Done)
        return;
    std::vector<advance_line_record_type> lines = Lines();
    lines[std::size_t(iSel)] = recomputed(line);
    setLines(lines, "ERROR in ADVANCE.EditLine: item not inserted");
    markChanged();
}

void TAdvanceForm::LineDelete()
{
    if (ldMode == ldLOOKUP || iSel < 0 || iSel >= lnList_->Count())
        return;
    lnList_->AtFree(iSel);
    if (iSel >= lnList_->Count())
        iSel = lnList_->Count() - 1;
    showSheet();
    markChanged();
    lineButtons();
}

// ---- Fields --------------------------------------------------------------------------------

void TAdvanceForm::ePeriodChange()
{
    const QString text = elPeriod->text().trimmed();
    const std::int32_t period = vx::periodOfText(text);
    vx::shadeError(elPeriod, !text.isEmpty() && period == 0);
    sPeriod->setText(vx::sheetPeriodName(period));
    if (!showing_ && ldMode != ldLOOKUP)
        markChanged();
}

void TAdvanceForm::sbWagesClick()
{
    if (ldMode != ldLOOKUP)
        return;
    const vx::RecordSearchColumns c = vx::keyOrderColumns(
        {QStringLiteral("Periodas"), QStringLiteral("Išmokėta"), QStringLiteral("Būvis"), QStringLiteral("Suma")},
        {70, 70, 110, 80}, {0, 1, 2, 3}, contentsRect().width(), 800, [](const void* aRecord) {
            const auto& h = *static_cast<const advance_header_record_type*>(aRecord);
            return QStringList{IntDate2Str4(h.PeriodDate),
                               vx::pay::isNoDate(h.PaymentDate) ? QString() : IntDate2Str4(h.PaymentDate),
                               h.Status == 'I' ? QStringLiteral("Išmokėtas") : QStringLiteral("Paruoštas"),
                               Money2Text(h.Sume)};
        });
    const std::int32_t period = vx::periodOfText(elPeriod->text());
    search_.Start(GroupBox1, "LookupWages", keys::AVHD::PeriodDate, period != 0 ? QString::number(period) : QString(),
                  c);
}

// ---- The ledger and the print --------------------------------------------------------------

void TAdvanceForm::CtrlF10Click()
{
    if (ldMode != ldLOOKUP || ldDataRef == 0)
        return;
    const advance_header_record_type h = header();
    if (h.TransNo == 0 && (h.Status == 'P' || lnList_->Count() == 0))
        return;
    const auto restore = qScopeGuard([this] {
        if (!QCoreApplication::closingDown())
            registeredText();
    });
    vx::openSheetJournalEntry(
        *this, h.TransNo, [this, &h] { return vx::advanceGlProposal(h, Lines(), DefaultWages); }, [this] { header().TransNo = 0; });
}

void TAdvanceForm::F2Click(QObject* aSender)
{
    if (ldMode != ldLOOKUP || lnList_->Count() == 0)
        return;
    const std::vector<advance_line_record_type> lines = Lines();
    bool signature = false;
    for (const advance_line_record_type& l : lines)
        signature = signature || vx::paidInCash(l, *Btr(dbPERS));
    QByteArray managers;
    GetGnrl("DEFAULT MANAGER", 274, managers);
    const vx::AdvanceSheetPrint sheet{lines, header().PeriodDate, signature,
                                      Kbl2String(vx::countedTextAt(managers, 18, 63)),
                                      Kbl2String(vx::countedTextAt(managers, 82, 63))};
    GroupBox1->setEnabled(false);
    const auto enable = qScopeGuard([this] { GroupBox1->setEnabled(true); });
    vx::ReportRun run(*this, 1035, QStringLiteral("Išmokėtas avansas ") + vx::sheetPeriodText(header().PeriodDate));
    auto* button = qobject_cast<QToolButton*>(aSender);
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
        if (QToolButton* print = Button(bbiPRINT); print && print->isEnabled())
            F2Click(this);
        return true;
    }
    return TLookupForm::FormKeyDown(e);
}

bool TAdvanceForm::event(QEvent* e)
{
    if (int(e->type()) == WM_DBCHANGED && ldBtr) {
        const auto& m = *static_cast<const TWindowMessage*>(e);
        const bool ret = TLookupForm::event(e);
        if ((m.WParam & 0xFF) == dbGNRL)
            showSheet();
        return ret;
    }
    return TLookupForm::event(e);
}

// The accountable-person card's advance report: the range asked, the shared folder's
// template filled from the card, the company's settings and the person's employee record,
// then saved as the user's workbook or a PDF and opened.
#include "debts/OnAccDlg.h"

#include "data/Cust_Dat.h"
#include "data/DUtils.h"
#include "data/Data_Utl.h"
#include "data/Globals.h"
#include "data/GnrlSettings.h"
#include "data/Gnrl_Dat.h"
#include "data/KBL.h"
#include "data/Pers_Dat.h"
#include "data/SysUtils.h"
#include "data/TxBtrieve.h"
#include "debts/OnAccPrint.h"
#include "ledger/CardRecords.h"
#include "platform/workbook/TemplateWorkbook.h"
#include "shell/ReportRun.h"
#include "shell/TemplateOutput.h"
#include "shell/ftDate.h"

#include <QFileInfo>
#include <QFrame>
#include <QToolButton>
#include <cstring>

namespace {

// CtrlF2Click asks the range and hands it on to PrintForm in ftDate, where PrintForm and the read
// inside it pick it up. PrintForm lets the button pressed choose between a workbook and a PDF, has
// reportValues gather the card, person and company data in one read, and only then fills the
// template and shows the result. RunButtonsHeld spans that whole run, so the print buttons and the
// navigation can't be used until the output has been handed over or an error has left the
// function.
const QString kTemplateName = QStringLiteral("Avanso_apyskaita.xlsx");

// A counted text of the record's own fixed array.
template <std::size_t N>
QString countedField(const uint8_t (&aField)[N])
{
    // The first byte of the array is the count, which leaves N - 1 bytes for the text.
    return Kbl2String(vx::countedTextAt(QByteArray(reinterpret_cast<const char*>(aField), int(N)), 0, int(N) - 1)).trimmed();
}

// Takes item aItem from the record now in aFile's buffer, so a search must have succeeded on that
// file just before.
QString itemText(TVexaBtrieve& aFile, uint8_t aItem)
{
    QString text;
    Data2String(aFile, aFile.Data(), aItem, text);
    return text.trimmed();
}

// The buttons and the navigation as they were before a run, given back on every way out.
class RunButtonsHeld {
public:
    explicit RunButtonsHeld(TOnAccForm& aForm) : form_(aForm)
    {
        // The states are kept by index into kButtons. A button the form lacks is passed over here
        // and again in the destructor.
        for (std::size_t i = 0; i < kButtons.size(); ++i)
            if (QToolButton* b = form_.Button(kButtons[i])) {
                enabled_[i] = b->isEnabled();
                b->setEnabled(false);
            }
        if (form_.NavPanel)
            form_.NavPanel->setEnabled(false);
    }
    ~RunButtonsHeld()
    {
        // Also ends a progress display still running when an exception leaves PrintForm, and the
        // animated one of the PDF, which PrintForm starts without stopping it.
        form_.ProgressStop();
        for (std::size_t i = 0; i < kButtons.size(); ++i)
            if (QToolButton* b = form_.Button(kButtons[i]))
                b->setEnabled(enabled_[i]);
        if (form_.NavPanel)
            form_.NavPanel->setEnabled(true);
    }
    RunButtonsHeld(const RunButtonsHeld&) = delete;
    RunButtonsHeld& operator=(const RunButtonsHeld&) = delete;

private:
    static constexpr std::array<TsbName, 2> kButtons{bbiEXCEL, bbiADOBE};
    TOnAccForm& form_;
    std::array<bool, 2> enabled_{};
};

}  // namespace

bool TOnAccForm::AskRange(std::array<int32_t, 2>& aRange)
{
    // A dateRangeAsker, when set, answers in place of the dialog. Either way aRange brings in the
    // proposed dates and takes back the chosen ones.
    if (dateRangeAsker)
        return dateRangeAsker(aRange);
    return vx::AskDateRange(this, aRange, QStringLiteral("Parametrai"), windowIcon());
}

void TOnAccForm::CtrlF2Click(QObject* Sender)
{
    // The range below is proposed from the first and last line, so the list must hold at least
    // one.
    if (ldMode != ldLOOKUP || !lnList || lnList->Count() == 0)
        return;
    // The dates of the first and last line as listed, not the earliest and latest found by a
    // search.
    ftDate = {lnList->At(0)->Line.Date, lnList->At(lnList->Count() - 1)->Line.Date};
    if (!AskRange(ftDate))
        return;
    PrintForm(Sender, GeneralFolder + kTemplateName);
}

// Runs inside PrintForm's read. It copies every line of the card, whatever its date, and passes
// the range along beside them. A record that isn't found leaves its fields empty and doesn't stop
// the report.
vx::AdvanceReportValues TOnAccForm::reportValues(int32_t aFrom, int32_t aTo) const
{
    vx::AdvanceReportValues v;
    for (const oa_line_class_type* item : *lnList)
        v.Lines.push_back(item->Line);
    v.From = aFrom;
    v.To = aTo;
    v.Today = TodayIntDate();
    v.Person = CurOaHd().Name.text().trimmed();
    v.CtrlAcct = CurOaHd().ControlAcct.text().trimmed();
    v.Manager = vx::managerName(vx::gnrl::ManagerAt).trimmed();
    v.Accountant = vx::managerName(vx::gnrl::ChiefAccountantAt).trimmed();

    if (TVexaBtrieve* pers = Btr(dbPERS);
        pers && vx::findByCode(*pers, keys::PERS::PersonCode, CurOaHd().PersonCode.raw())) {
        const auto p = *static_cast<const person_record_type*>(pers->Data());
        v.Department = p.Dept.text().trimmed();
        v.Post = p.Post.text().trimmed();
        v.Speciality = countedField(p.Speciality);
        // The employee record holds the post's code. The job file's text replaces it when that
        // code is found there; otherwise the code itself is printed.
        if (TVexaBtrieve* job = Btr(dbJOB); job && !p.Post.isEmpty() && vx::findByCode(*job, keys::JOB::Code, p.Post.raw()))
            v.Post = itemText(*job, 2);
    }
    // The company's own customer code is cut out of the default invoice settings. With that code
    // empty or unknown, the three company fields stay empty.
    code_type own{};
    own.setRaw(DefaultInvoice.mid(vx::gnrl::InvoiceCompanyAt, int(sizeof own.Chars)));
    if (TVexaBtrieve* cust = Btr(dbCUST); cust && !own.isEmpty() && vx::findByCode(*cust, keys::CUST::Code, own.raw())) {
        v.CompanyName = itemText(*cust, 2);
        v.CompanyRegister = itemText(*cust, 3);
        v.CompanyAddress = itemText(*cust, 6);
    }
    GetCurrencyWords(vx::homeCurrencyCode(), Currencies, v.UnitWord, v.CentWord);
    v.UnitWord = v.UnitWord.trimmed();
    v.CentWord = v.CentWord.trimmed();
    return v;
}

void TOnAccForm::PrintForm(QObject* Sender, const QString& aTemplate)
{
    const bool pdf = Sender == Button(bbiADOBE);
    if (!pdf && Sender != Button(bbiEXCEL))
        return;
    // Declared before the workbook is opened and the data read, so that an exception from either
    // still gives the buttons back.
    RunButtonsHeld run(*this);
    vx::TemplateWorkbook book(aTemplate);
    // The card, the person and the company as one state of the books; the workbook is made
    // after it, so that no output holds the store.
    vx::AdvanceReportValues values;
    vx::ReportRun read(*this, 0, QString());
    read.build(
        [&](TReportGrids&) {
            values = reportValues(ftDate[0], ftDate[1]);
            return 1;  // the form is made for any range, an empty one too
        },
        false);
    vx::fillAdvanceReport(book, values,
                          {[this](int aSteps) { ProgressStart(QStringLiteral("minutėlę..."), aSteps); },
                           [this](int aSteps) { ProgressStep(aSteps); }, [this] { ProgressStop(); }});
    // The template's name without folder and last extension, then the person and the range:
    // "Avanso_apyskaita.xlsx" gives a name starting with "Avanso_apyskaita".
    const QString document = QFileInfo(aTemplate).completeBaseName() + u' ' + values.Person + u' ' +
                             IntDate2Str4(ftDate[0]) + u'-' + IntDate2Str4(ftDate[1]);
    if (pdf) {
        // Only the PDF changes the page: the side, header and footer margins go to 0, while the
        // top and bottom ones stay as the template has them.
        vx::PageMargins m = book.margins();
        m.left = m.right = m.header = m.footer = 0;
        book.setMargins(m);
        ProgressStartAnimated(QStringLiteral("minutėlę..."));
        ShowTemplateOutput(*this, book, TemplateOutputKind::Pdf, document);
    } else {
        ShowTemplateOutput(*this, book, TemplateOutputKind::Spreadsheet, document);
    }
}

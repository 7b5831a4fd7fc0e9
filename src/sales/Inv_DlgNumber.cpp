// The invoice dialog's number proposal, new invoice and copy.
#include "sales/Inv_Dlg.h"

#include "data/DUtils.h"
#include "data/DocStatus.h"
#include "data/Gnrl_Dat.h"
#include "data/Gnrl_Utl.h"
#include "data/Money.h"
#include "sales/InvNumber.h"
#include "shell/Comps.h"
#include "shell/mmDropDownPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The code as stored, blanks kept.
QString invoiceCode(int aAt)
{
    code_type code{};
    code.setRaw(DefaultInvoice.mid(aAt, int(code_type::Size)));
    return code.text();
}

}  // namespace

// When Btr gives no invoice file the number field stays as it was. Otherwise the list is rebuilt
// from the proposal, with the field's signals held back so that the rebuild does not pass for
// typing.
void TInvcForm::ProposeInvoiceNumbers(const QString& aText)
{
    TVexaBtrieve* invoices = Btr(dbINVC);
    if (!invoices)
        return;
    const vx::InvoiceNumberProposal p = vx::proposeInvoiceNumbers(*invoices, aText, CurInvc(), ldDataRef);
    const QSignalBlocker block(cbNO);
    cbNO->clear();
    // One candidate alone is shown in the edit field without a list. A negative Shown leaves the
    // field empty.
    if (p.Candidates.size() > 1)
        cbNO->addItems(p.Candidates);
    cbNO->setEditText(p.Shown >= 0 ? p.Candidates[p.Shown] : QString());
}

void TInvcForm::AddStart()
{
    TInvcFormLow::AddStart();
    // Without add mode the header may still belong to a stored invoice, so the defaults below must
    // not touch it.
    if (ldMode != ldADD)
        return;
    invoice_header_record_type& h = CurInvc();
    h.InvType = invtVAT;
    h.Status = invsPREPARED;
    h.Mode = invmNONE;
    // Checked in code: the click handlers do not run.
    rzrgInvType->button(0)->setChecked(true);
    rgStatus->button(0)->setChecked(true);

    int32_t date = TodayDate;
    TPeriodRange range;
    // When today is outside the open period the new invoice takes the period's last date instead.
    if (!IsOpenPeriodDate(date, range))
        date = range.Last;
    dtDate->setDate(IntDate2DateRaw(date));
    dtDateChange();

    eCurrency->setText(vx::homeCurrencyCode());
    elCustomerCode->setText(invoiceCode(vx::gnrl::InvoiceCompanyAt));
    niDueDays->setValue(0);

    // findText compares whole item texts, so the blanks matter. A code not in the list gives -1,
    // which clears the selection and shades the field.
    const int taxItem = cbTax->findText(invoiceCode(vx::gnrl::InvoiceTaxCodeAt));
    {
        const QSignalBlocker block(cbTax);
        cbTax->setCurrentIndex(taxItem);
    }
    Shade(cbTax, taxItem < 0);
    // The totals are those of the new invoice's empty grid, not the ones shown before.
    RecalcTax();
    RecalcTotal();

    ProposeInvoiceNumbers(QString());
    statusText->clear();
    // A fresh company has no tax code: without this its invoices would carry no VAT unsaid.
    if (!hasTaxCodes())
        statusText->setText(NoTaxCodesNotice());
    sgLines->scrollToTop();
    SetFocusedControl(cbNO);
}

bool TInvcForm::hasTaxCodes() const
{
    for (int i = 0; i < cbTax->count(); ++i)
        if (!cbTax->itemText(i).trimmed().isEmpty())
            return true;
    return false;
}

QString TInvcForm::NoTaxCodesNotice()
{
    return QStringLiteral("Nėra nė vieno PVM kodo, todėl sąskaitoje PVM nebus. Sukurkite PVM kodus: Žinynai -> "
                          "Atskaitymai.");
}

void TInvcForm::CopyStart()
{
    // Read before AddStart begins a new record; the source's reference and number are needed after
    // it.
    const int32_t source = ldDataRef;
    if (source == 0 || !ldBtr)
        return;
    const QString sourceNumber = CurInvc().InvCode.text();
    AddStart();
    if (ldMode != ldADD)
        return;
    // Overwrites the defaults AddStart put in the header, so the source's links, status and mode
    // are reset after this read.
    ldBtr->GetDirect(source);
    invoice_header_record_type& h = CurInvc();
    h.TransNo = 0;
    h.LinkedCredit = {};
    h.LinkedFACode.clear();
    h.Status = invsPREPARED;
    h.Mode = invmNONE;
    const QString home = vx::homeCurrencyCode();
    if (home == EuroSign)
        h.Currency.setText(home);
    // A discount date keeps its distance from the invoice date.
    if (h.DiscDate > h.Date)
        h.DiscDate = IncIntDate(h.DiscDate, int(IntDate2DateRaw(h.Date).daysTo(IntDate2DateRaw(TodayDate))), 0, 0);
    SetData();
    // A blank oldCode makes the save treat the copy as new: no stored lines are looked up and no
    // number is carried.
    oldCode = {};
    oldMode = invmNONE;

    ProposeInvoiceNumbers(sourceNumber);

    // Set only now, because the discount shift above measures from the source's date. A source of
    // 1 March with discount until 11 March, copied on 5 April, shifts by 35 days to 15 April.
    dtDate->setDate(IntDate2DateRaw(TodayDate));
    dtDateChange();
    {
        const QSignalBlocker block(cbPayed);
        cbPayed->setEditText(QStringLiteral("0"));
    }
    for (invoice_detail_class_type* l : lnList)
        l->Line.No = 0;  // inserted as new lines
    statusText->clear();
    // EditSave skips its own steps when nothing is pending, so an untouched copy has to count as
    // changed.
    ChangesPending = true;
    if (QToolButton* save = Button(bbiSAVE))
        save->setEnabled(true);
}

// The invoice window's EDI export keys.
#include "sales/Inv_LowForm.h"

#include <QLineEdit>

#include "data/Data_Utl.h"
#include "sales/InvcSend.h"
#include "sales/InvcViad.h"

namespace {

// The dialog, owned by the invoice form, with the invoice shown in its invoice field.
template <class F>
void openExport(TInvcFormLow& aForm)
{
    QString code;
    Data2String(*aForm.Btr(dbINVC), &aForm.CurInvc(), 1, code);
    auto* dialog = new F(&aForm);
    dialog->elInvoice->setText(code.trimmed());
    dialog->show();
}

}  // namespace

void TInvcFormLow::AltF2Click() { openExport<TInvoiceSendForm>(*this); }
void TInvcFormLow::AlvF2Click() { openExport<TInvoiceViadaForm>(*this); }

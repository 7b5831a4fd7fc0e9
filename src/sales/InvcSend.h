#pragma once
// The invoice export to ediSoft: the "Document-Invoice" document of one sales invoice
// (vx::EdiSoftDocument, no widgets) and TInvoiceSendForm "Sąskaita ---> ediSoft", which the
// invoice window opens from Alt+F2 with its current invoice. The file is "INVOICE_" + the
// invoice code + ".XML" in the export folder, by default EdiConnector/export/ beside the
// program's folder. UI thread only.
#include "sales/InvcEdi.h"

#include <functional>

namespace vx {

// The document of the invoice whose code is aInvoiceCode. Errors 1052 (no invoice, no
// delivery card), 1087 (no delivery place) and 1017 (an ILN of the delivery, seller or buyer
// card that is not 13 digits, a product card's bar code not 13 characters).
QDomDocument EdiSoftDocument(EdiFiles& aFiles, const QString& aInvoiceCode,
                             const std::function<void(const QDomDocument&)>& aStarted = {});

// ProgramRoot cut before its "VEXADOR" component, then "EdiConnector/export/".
QString EdiSoftDefaultFolder();

}  // namespace vx

class TInvoiceSendForm : public TInvoiceEdiForm {
    Q_OBJECT
public:
    explicit TInvoiceSendForm(QWidget* aOwner);

protected:
    QDomDocument BuildDocument(vx::EdiFiles& aFiles, const QString& aInvoiceCode,
                               const std::function<void(const QDomDocument&)>& aStarted) override;
};

#pragma once
// The invoice export to Viada: the "EdiDoc" document of one sales invoice, sent as a waybill
// or as a VAT invoice (vx::ViadaDocument, no widgets), the city and postal code a customer
// card gives it, and TInvoiceViadaForm "Sąskaita ---> Viada", which the invoice window opens
// with its current invoice. The file is "INVOICE_" + the invoice code + ".xml" in the export
// folder, by default Viada/export/ in the program's folder. The channel's namespace and
// mailbox addresses are per-user settings under the dialog's key ("Namespace",
// "SenderMail", "ReceiverMail"), empty unless the channel's operator gave them. UI thread
// only.
#include "sales/InvcEdi.h"

#include <functional>

class QButtonGroup;
class QGroupBox;
struct customer_record_type;

namespace vx {

struct ViadaOptions {
    bool Waybill = true;   // else a VAT invoice
    QString Namespace{};   // the root's default namespace; empty: none
    QString SenderMail{};
    QString ReceiverMail{};
};

// The document of the invoice whose code is aInvoiceCode. Errors 1052 (no invoice, no
// delivery card), 1143 (a header discount), 1087 (an empty postal code of the seller or the
// buyer, no delivery place) and 1017 (a written line's bar code not 13 characters).
QDomDocument ViadaDocument(EdiFiles& aFiles, const QString& aInvoiceCode, const ViadaOptions& aOptions,
                           const std::function<void(const QDomDocument&)>& aStarted = {});

// The card's city, else the first town of TownList in its address (a name ending in "ė"
// followed by "S" passed over), else the village and district marks of the address.
QString ViadaCity(const customer_record_type& aCard);
// The card's postal code, else "LT-" and the digits after it in the address, else empty.
QString ViadaPostalCode(const customer_record_type& aCard);

// ProgramRoot + "/Viada/export/".
QString ViadaDefaultFolder();

}  // namespace vx

class TInvoiceViadaForm : public TInvoiceEdiForm {
    Q_OBJECT
public:
    explicit TInvoiceViadaForm(QWidget* aOwner);

    // The document settings as the user's store holds them, the kind as the radio group.
    vx::ViadaOptions Options() const;

    QGroupBox* rzrgDocType = nullptr;
    QButtonGroup* rzrgDocTypeButtons = nullptr;  // 0 "Važtaraštis", 1 "PVM SF"

protected:
    QDomDocument BuildDocument(vx::EdiFiles& aFiles, const QString& aInvoiceCode,
                               const std::function<void(const QDomDocument&)>& aStarted) override;
    bool TreeShowsDeclaration() const override { return true; }
};

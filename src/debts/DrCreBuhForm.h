#pragma once
// TDrCreBuhalterisForm, "Skola -> eBuhalteris": shows the debt line the card sends to the
// debt-reporting service (the access key masked) and, on "Vykdyti", calls the service and
// closes, whatever the outcome; a failure is shown first. While the call waits the dialog's
// controls and its Close are disabled and the progress animation runs, the window stays
// alive. When no key is stored the masked "Raktas" edit takes one, and a successful call
// stores it. UI thread only.
#include "debts/DrCreBuh.h"
#include "shell/Lookup.h"
#include "shell/ServicePost.h"

class QLabel;
class QLineEdit;
class TDrCrForm;
struct drcr_line_record_type;

class TDrCreBuhalterisForm : public TLookupForm {
    Q_OBJECT
public:
    explicit TDrCreBuhalterisForm(QWidget* aOwner);

    void SetData() override;
    void F10Click();
    bool sending() const { return busy_; }

    debitor_record_type Debitor;
    QString eBuhKey;  // the stored access key; empty when none is stored
    vx::ServicePostLimits postLimits{20000, 60000, 256 * 1024};

    QLineEdit* eKey = nullptr;
    QLineEdit* eCreditorCode = nullptr;
    QLabel* sRecordId = nullptr;
    QLineEdit* eDebitorCode = nullptr;
    QLineEdit* eDebitorName = nullptr;
    QLineEdit* eAmmount = nullptr;
    QLabel* sCurrency = nullptr;
    QLineEdit* eDate = nullptr;
    QLineEdit* eDocument = nullptr;
    QLabel* Panel1 = nullptr;

protected:
    bool FormClose() override;
    void done(int r) override;

private:
    QString send(const QUrl& aUrl, const QString& aKey, bool aKeyTyped);
    bool busy_ = false;
    QString keyFailure_;  // why the stored key could not be read
};

namespace vx {

// What the card sends for aLine: the own company's VAT code ("DEFAULT INVOICE"), the line,
// the card's customer.
debitor_record_type debitorOf(const TDrCrForm& aCard, const drcr_line_record_type& aLine);

}  // namespace vx

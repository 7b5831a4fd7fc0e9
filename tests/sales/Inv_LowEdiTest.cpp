// The invoice window's EDI buttons open their export dialogs for the invoice shown.
#include "InvoiceFormFixture.h"

#include "sales/InvcSend.h"
#include "sales/InvcViad.h"

#include <QLineEdit>
#include <QToolButton>

namespace vxtest {
namespace {

// Clicks an enabled button and returns the dialog of class F it opened as a direct child of the
// form. Exactly one such dialog is expected. If there is none, value(0) returns null, so callers
// check the result before using it.
template <class F>
F* openedBy(TInvcForm* aForm, TsbName aButton)
{
    EXPECT_TRUE(aForm->Button(aButton)->isEnabled());
    aForm->Button(aButton)->click();
    const QList<F*> dialogs = aForm->findChildren<F*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(dialogs.size(), 1);
    return dialogs.value(0);
}

TEST_F(InvoiceForm, EdiButtonsOpenTheExportsWithTheInvoiceShown)
{
    TInvcForm* f = showing(addInvoice({.Code = "A.7"}));
    auto* send = openedBy<TInvoiceSendForm>(f, bbiSEND);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->elInvoice->text(), QStringLiteral("A.7"));
    // The number comes from the invoice shown and cannot be changed in the export dialog.
    EXPECT_FALSE(send->elInvoice->isEnabled());
    EXPECT_TRUE(send->isVisible());
    EXPECT_EQ(send->windowTitle(), QStringLiteral("Sąskaita ---> ediSoft"));
    auto* viada = openedBy<TInvoiceViadaForm>(f, bbiVIADA);
    ASSERT_NE(viada, nullptr);
    EXPECT_EQ(viada->elInvoice->text(), QStringLiteral("A.7"));
    EXPECT_EQ(viada->windowTitle(), QStringLiteral("Sąskaita ---> Viada"));
    // The dialog starts with its export button enabled and its save button disabled, before
    // anything has been pressed in it.
    EXPECT_TRUE(viada->Button(bbiVIADA)->isEnabled());
    EXPECT_FALSE(viada->Button(bbiSAVE)->isEnabled());
}

}  // namespace
}  // namespace vxtest

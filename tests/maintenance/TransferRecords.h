#pragma once
// The documents, lines and cards the transfer tests put into companies and sets: purchases from
// a supplier and sales invoices to a buyer, with links to journals and debts that a transfer
// must clear, lines naming products of account 2010 in store S1, and their cards.
#include "data/Inv_Dat.h"
#include "data/Prch_Dat.h"
#include "data/Prod_Dat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace vxtest {

// Journal links are unique in a company's files: each document its own.
inline int32_t nextTransferLink()
{
    static int32_t link = 100;
    return ++link;
}

inline purchase_header_record_type transferPurchase(const char* aCode, int32_t aDate, char aStatus = 'G',
                                                    const char* aSupplier = "TIEK")
{
    purchase_header_record_type h{};
    h.PrchCode.setText(QString::fromUtf8(aCode));
    h.Date = aDate;
    h.Status = aStatus;
    h.Mode = 'I';
    h.TransNo = nextTransferLink();
    h.DebtLinkNo = 12;
    h.oaLinkNo = 13;
    h.From.Code.setText(QString::fromUtf8(aSupplier));
    h.Currency.setText(QStringLiteral("EUR"));
    h.Amount = 1230000;
    return h;
}

inline purchase_detail_record_type transferPurchaseLine(const char* aCode, uint16_t aLineNo, const char* aProduct,
                                                        const char* aName = "")
{
    purchase_detail_record_type l{};
    l.PrchCode.setText(QString::fromUtf8(aCode));
    l.LineNo = aLineNo;
    l.ItemCtrlAcct.setText(QStringLiteral("2010"));
    l.ItemProdCode.setText(QString::fromUtf8(aProduct));
    l.ItemStore.setText(QStringLiteral("S1"));
    l.ItemName.setText(QString::fromUtf8(aName));
    l.Quantity = 10 * aLineNo;
    l.PrchPrice = 1.5;
    return l;
}

inline invoice_header_record_type transferInvoice(const char* aCode, int32_t aDate, const char* aBuyer = "PIRK")
{
    invoice_header_record_type h{};
    h.InvCode.setText(QString::fromUtf8(aCode));
    h.Date = aDate;
    h.Status = 'I';
    h.Mode = 'I';
    h.TransNo = nextTransferLink();
    h.LinkedCredit = {3, 4};
    h.Payee.Code.setText(QString::fromUtf8(aBuyer));
    h.Customer.Code.setText(QStringLiteral("PARD"));
    h.Currency.setText(QStringLiteral("EUR"));
    return h;
}

inline invoice_detail_record_type transferInvoiceLine(const char* aCode, uint16_t aLineNo, const char* aProduct)
{
    invoice_detail_record_type l{};
    l.InvCode.setText(QString::fromUtf8(aCode));
    l.LineNo = aLineNo;
    l.Item.CtrlAcct.setText(QStringLiteral("2010"));
    l.Item.ProdCode.setText(QString::fromUtf8(aProduct));
    l.Item.Store.setText(QStringLiteral("S1"));
    l.Item.Units = 5;
    l.UnitSale.Price = 3.0;
    return l;
}

inline product_header_record_type transferCard(const char* aProduct, double aPrice, int32_t aOnHand)
{
    product_header_record_type c{};
    c.CtrlAcct.setText(QStringLiteral("2010"));
    c.ProdCode.setText(QString::fromUtf8(aProduct));
    c.Store.setText(QStringLiteral("S1"));
    c.UnitSalePrice = aPrice;
    c.OnHandUnits = aOnHand;
    c.OnHand = 12.5;
    return c;
}

}  // namespace vxtest

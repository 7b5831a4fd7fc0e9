#include "ledger/CustForm.h"

#include "data/Data_Utl.h"
#include "data/Vexa_Dsc.h"

#include <memory>

namespace vx {

std::vector<CustomerColumnSpec> customerLookupColumns(int aTag)
{
    using C = CustomerColumn;
    const CustomerColumnSpec code{C::Code, QStringLiteral("Vardas"), 90};
    const CustomerColumnSpec property{C::Property, QStringLiteral("Požymis"), 70};
    const CustomerColumnSpec name{C::Name, QStringLiteral("Pavadinimas"), 120};
    const CustomerColumnSpec reg{C::Register, QStringLiteral("Įm.kodas"), 90};
    const CustomerColumnSpec vat{C::VatCode, QStringLiteral("PVM kodas"), 112};
    const CustomerColumnSpec phone{C::Phone, QStringLiteral("Tel."), 60};
    const CustomerColumnSpec address{C::Address, QStringLiteral("Adresas"), 200};
    switch (aTag) {
    case 1: return {code, property, name, reg, vat, phone, address};
    case 2: return {name, property, code, reg, vat, phone, address};
    case 3: return {reg, code, property, name, vat, phone, address};
    case 4: return {property, code, name, reg, vat, phone, address};
    default: return {};
    }
}

int customerColumnWidth(int aBaseWidth, int aClientWidth, int aBase) { return aClientWidth * aBaseWidth / aBase; }

QString customerAddressText(const customer_record_type& c)
{
    const QString lines[] = {c.Location.Address[0].text(), c.Location.Address[1].text(),
                             c.Location.Address[2].text(), c.Address22[0].text(), c.Address22[1].text()};
    QString text = lines[0].trimmed();
    for (int i = 1; i < 5; ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += line;
    }
    return text;
}

QStringList customerColumnTexts(const customer_record_type& c)
{
    static const std::unique_ptr<data_descr_type> descr = DataDescrOf(dbCUST);
    constexpr int itemPhone = 9;
    return {c.Code.text(), c.Proprty.text(), c.Name.text(), c._Register.text(), c.newVATRegisterCode.text(),
            dataToString(*descr, &c, itemPhone), customerAddressText(c)};
}

}  // namespace vx

/*
 * Creates rows of named check boxes for invoice kinds and statuses from fixed tables of name
 * endings and captions. Both public functions pass their table to one template, which stores each
 * new box through the caller's pointer and also returns the boxes in table order.
 */
#include "purchases/InvoiceChecks.h"

#include "shell/ToolFrame.h"

#include <QByteArray>
#include <QCheckBox>
#include <QString>

#include <utility>

namespace vx {

namespace {

// The table and the target array share N, so a caption without a place for its box does not
// compile.
template <std::size_t N>
std::vector<QCheckBox*> madeInvoiceChecks(QWidget* aParent, const char* aPrefix,
                                          const std::array<std::pair<const char*, QString>, N>& aFaces,
                                          const std::array<QCheckBox**, N>& aBoxes)
{
    std::vector<QCheckBox*> made;
    for (std::size_t i = 0; i < N; ++i) {
        const QByteArray name = QByteArray(aPrefix) + aFaces[i].first;
        // One assignment fills the caller's variable and the answer, so entry i of both is the
        // same box. Every pointer in aBoxes must be valid, as it is written through unchecked.
        made.push_back(*aBoxes[i] = namedCheck(aParent, name.constData(), aFaces[i].second));
    }
    return made;
}

}  // namespace

std::vector<QCheckBox*> invoiceKindChecks(QWidget* aParent, const std::array<QCheckBox**, 3>& aBoxes)
{
    static const std::array<std::pair<const char*, QString>, 3> kinds{{
        {"Tax", QStringLiteral("PVM")},
        {"Embarq", QStringLiteral("Važtar.")},
        {"NoTax", QStringLiteral("ne PVM")},
    }};
    return madeInvoiceChecks(aParent, "cbInvc", kinds, aBoxes);
}

std::vector<QCheckBox*> invoiceStatusChecks(QWidget* aParent, const char* aPrefix,
                                            const std::array<QCheckBox**, 8>& aBoxes)
{
    static const std::array<std::pair<const char*, QString>, 8> statuses{{
        {"Forward", QStringLiteral("Paruošta")},
        {"Open", QStringLiteral("Išduota")},
        {"Returned", QStringLiteral("Grąžinta")},
        {"Closed", QStringLiteral("Apmokėta")},
        {"Moved", QStringLiteral("Perkelta")},
        {"Ordered", QStringLiteral("Užsakyta")},
        {"WrittenOff", QStringLiteral("Nurašyta")},
        {"MovedWithPrice", QStringLiteral("Perkaina")},
    }};
    return madeInvoiceChecks(aParent, aPrefix, statuses, aBoxes);
}

}  // namespace vx

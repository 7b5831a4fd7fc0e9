/*
 * Adds the kind of repricing to the store and account dialog. The button index is the
 * product_move_type value in both directions, so the captions must keep the order of that enum.
 */
#include "stock/PrMvcDlg.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TProdMoveWithPriceForm::TProdMoveWithPriceForm(QWidget* aOwner, TxBtrieve* apdhdBtr, TxBtrieve* aacctBtr,
                                               code_type& atoStore, code_type& atoCtrlAcct, product_move_type& aType)
    : TProdTargetForm(aOwner, QStringLiteral("TProdMoveWithPriceForm"), QStringLiteral("Perkelti atsargas su kaina"),
                      apdhdBtr, aacctBtr, atoStore, atoCtrlAcct),
      moveType(&aType)
{
    auto* box = new QGroupBox(QStringLiteral("Perkainuoti"), this);
    auto* radios = new QVBoxLayout(box);
    const QString captions[] = {QStringLiteral("Mokesčius į savikainą"), QStringLiteral("Savikainą"),
                                QStringLiteral("Kainą")};
    for (int i = 0; i < 3; ++i) {
        rbType[std::size_t(i)] = new QRadioButton(captions[i], box);
        radios->addWidget(rbType[std::size_t(i)]);
    }
    // Values past the last button are held to pmtpPRICE, which keeps the index inside the array.
    rbType[std::min<std::size_t>(aType, pmtpPRICE)]->setChecked(true);
    Body->addWidget(box);
}

void TProdMoveWithPriceForm::AcceptChoice()
{
    // Reached only on acceptance; with no button checked the caller's value would stay as it was.
    for (std::size_t i = 0; i < rbType.size(); ++i)
        if (rbType[i]->isChecked())
            *moveType = product_move_type(i);
}

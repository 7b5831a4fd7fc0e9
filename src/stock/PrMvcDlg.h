#pragma once
// TProdMoveWithPriceForm "Perkelti atsargas su kaina": the target of a repricing, its store
// and account as TProdMoveForm asks them, and the kind of the new cost under "Perkainuoti".
// The caller's variables change only when the user accepts. UI thread.
#include "stock/PrMovDlg.h"
#include "stock/StoreMove.h"

#include <array>

class TProdMoveWithPriceForm : public TProdTargetForm {
public:
    // The radio button of aType is checked (any kind beyond the first two is "Kainą").
    TProdMoveWithPriceForm(QWidget* aOwner, TxBtrieve* apdhdBtr, TxBtrieve* aacctBtr, code_type& atoStore,
                           code_type& atoCtrlAcct, product_move_type& aType);

    product_move_type* moveType;
    std::array<QRadioButton*, 3> rbType{};  // by product_move_type

protected:
    void AcceptChoice() override;
};

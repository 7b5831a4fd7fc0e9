# Units of an area library that compile alone rather than in the area's unity batches: each
# defines a file-local name (a constant, a helper, a class) that another unit of its area defines
# too, which one batch cannot hold twice. A unit leaves this list once its names are its own or
# shared from one header; a new unit of an area either uses names of its own or joins the list.
set(VX_UNITY_ALONE
  src/cashbank/BankImpPost.cpp src/cashbank/CashOrderForm.cpp src/cashbank/MP_Low.cpp
  src/cashbank/MP_Print.cpp src/cashbank/SepaOrders.cpp
  src/data/FixedPoint.cpp src/data/Utils.cpp
  src/debts/DebtPrintLines.cpp src/debts/DrCrCard.cpp src/debts/DrCr_Dlg.cpp src/debts/OnAccDlg.cpp
  src/debts/OnAccLines.cpp src/debts/OnAccPrint.cpp src/debts/OnAccRegistration.cpp
  src/ledger/Customer.cpp src/ledger/CustomerForm.cpp src/ledger/DeduRules.cpp
  src/ledger/GlEntry.cpp src/ledger/GlGrid.cpp src/ledger/GlTransWrite.cpp
  src/ledger/LedgerReportRows.cpp src/ledger/PClose.cpp src/ledger/Periods.cpp src/ledger/Post.cpp
  src/ledger/RTrbActv.cpp src/ledger/RepBalSh.cpp src/ledger/RepCrAct.cpp src/ledger/RepGener.cpp
  src/ledger/RepGenerForm.cpp src/ledger/RepGlAct.cpp src/ledger/RepGlActForm.cpp
  src/ledger/RepGlJrn.cpp src/ledger/RepIncome.cpp src/ledger/RepTrBal.cpp src/ledger/YearEnd.cpp
  src/purchases/Prch_Grid.cpp src/purchases/Prch_Low.cpp src/purchases/Rep_Invc.cpp src/purchases/Rep_Prch.cpp
  src/sales/InvPrice.cpp src/sales/Inv_DlgSave.cpp src/sales/Inv_Low.cpp src/sales/Inv_LowGrid.cpp
  src/stock/CardReceipts.cpp src/stock/ProdCardSave.cpp src/stock/Prod_Off.cpp
  src/stock/SaleDocs.cpp src/stock/StockRequirement.cpp src/stock/prod_del.cpp
)

# The print templates the program ships: readable UTF-8 sources in resources/templates/
# (<name>.txt) turned into the stored 8-bit code page at build, and the spreadsheet
# templates that cmake/*Template.cpp generators write, all compiled into
# vx_shell's resources as :/templates/<name>, from where the start lays them into the
# shared folder.
add_executable(vx_kblconvert ${CMAKE_SOURCE_DIR}/cmake/KblConvert.cpp)
target_link_libraries(vx_kblconvert PRIVATE vx_data)
target_precompile_headers(vx_kblconvert REUSE_FROM vx_pch)
file(GLOB vx_template_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/templates/*.txt)
set(vx_templates "")
foreach(source IN LISTS vx_template_sources)
  get_filename_component(name ${source} NAME_WLE)
  set(target ${CMAKE_BINARY_DIR}/templates/${name})
  add_custom_command(OUTPUT ${target}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
                     COMMAND vx_kblconvert ${source} ${target}
                     DEPENDS vx_kblconvert ${source}
                     COMMENT "Template ${name} in the stored code page")
  list(APPEND vx_templates ${target})
endforeach()
# The spreadsheet templates are written at build by small generators (cmake/<Name>Template.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VX_TEMPLATE_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
function(vx_generated_template generator source file what)
  add_executable(${generator} ${CMAKE_SOURCE_DIR}/cmake/${source})
  target_link_libraries(${generator} PRIVATE PkgConfig::VX_TEMPLATE_XLSXWRITER)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/templates/${file}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
                     COMMAND ${generator} ${CMAKE_BINARY_DIR}/templates/${file}
                     DEPENDS ${generator}
                     COMMENT "${what} template ${file}")
  set(vx_templates ${vx_templates} ${CMAKE_BINARY_DIR}/templates/${file} PARENT_SCOPE)
endfunction()
vx_generated_template(vx_invoicetemplate InvoiceTemplate.cpp Invoice.xlsx "Invoice")
vx_generated_template(vx_debtacttemplate DebtActTemplate.cpp AktasDelSkoluSuderinimo.xlsx "Debt reconciliation act")
vx_generated_template(vx_advancetemplate AdvanceTemplate.cpp Avanso_apyskaita.xlsx "Advance report")
vx_generated_template(vx_stocklisttemplate StockListTemplate.cpp Atsargu_sarasas.xlsx "Stock list")
vx_generated_template(vx_assetinventorytemplate AssetInventoryTemplate.cpp FA_inventorizacija.xlsx "Fixed-asset inventory")
vx_generated_template(vx_acceptanceacttemplate AcceptanceActTemplate.cpp ITIEAktas.xlsx "Fixed-asset acceptance act")
vx_generated_template(vx_purchasetemplate PurchaseTemplate.cpp Purchase.xlsx "Purchase")
vx_generated_template(vx_sdtemplate SdTemplate.cpp SD.xlsx "Social-insurance report")
vx_generated_template(vx_paymentordertemplate PaymentOrderTemplate.cpp "Mokejimo nurodymas.xlsx" "Payment order")
# One generator for the three cash orders: the output's name tells the kind.
vx_generated_template(vx_kpotemplate CashOrderTemplate.cpp kpo.xlsx "Cash receipt order")
vx_generated_template(vx_kiotemplate CashOrderTemplate.cpp kio.xlsx "Cash disbursement order")
vx_generated_template(vx_ppktemplate CashOrderTemplate.cpp ppk.xlsx "Cash receipt voucher")
if(vx_templates)
  qt_add_resources(vx_shell vx_shipped_templates PREFIX /templates BASE ${CMAKE_BINARY_DIR}/templates
                   FILES ${vx_templates})
endif()

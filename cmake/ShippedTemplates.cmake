# The print templates the program ships: readable UTF-8 sources in resources/templates/
# (<name>.txt) turned into the stored 8-bit code page at build, and the spreadsheet
# templates that cmake/*Template.cpp generators write, all compiled into
# vx_shell's resources as :/templates/<name>, from where the start lays them into the
# shared folder.
add_executable(vx_kblconvert ${CMAKE_SOURCE_DIR}/cmake/KblConvert.cpp)
target_link_libraries(vx_kblconvert PRIVATE vx_data)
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
# The invoice template is a spreadsheet written at build by a small generator.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VX_TEMPLATE_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(vx_invoicetemplate ${CMAKE_SOURCE_DIR}/cmake/InvoiceTemplate.cpp)
target_link_libraries(vx_invoicetemplate PRIVATE PkgConfig::VX_TEMPLATE_XLSXWRITER)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/templates/Invoice.xlsx
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
                   COMMAND vx_invoicetemplate ${CMAKE_BINARY_DIR}/templates/Invoice.xlsx
                   DEPENDS vx_invoicetemplate
                   COMMENT "Invoice template Invoice.xlsx")
list(APPEND vx_templates ${CMAKE_BINARY_DIR}/templates/Invoice.xlsx)
# So is the debt reconciliation act.
add_executable(vx_debtacttemplate ${CMAKE_SOURCE_DIR}/cmake/DebtActTemplate.cpp)
target_link_libraries(vx_debtacttemplate PRIVATE PkgConfig::VX_TEMPLATE_XLSXWRITER)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/templates/AktasDelSkoluSuderinimo.xlsx
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
                   COMMAND vx_debtacttemplate ${CMAKE_BINARY_DIR}/templates/AktasDelSkoluSuderinimo.xlsx
                   DEPENDS vx_debtacttemplate
                   COMMENT "Debt reconciliation act template AktasDelSkoluSuderinimo.xlsx")
list(APPEND vx_templates ${CMAKE_BINARY_DIR}/templates/AktasDelSkoluSuderinimo.xlsx)
# So is the advance report of accountable persons.
add_executable(vx_advancetemplate ${CMAKE_SOURCE_DIR}/cmake/AdvanceTemplate.cpp)
target_link_libraries(vx_advancetemplate PRIVATE PkgConfig::VX_TEMPLATE_XLSXWRITER)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/templates/Avanso_apyskaita.xlsx
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/templates
                   COMMAND vx_advancetemplate ${CMAKE_BINARY_DIR}/templates/Avanso_apyskaita.xlsx
                   DEPENDS vx_advancetemplate
                   COMMENT "Advance report template Avanso_apyskaita.xlsx")
list(APPEND vx_templates ${CMAKE_BINARY_DIR}/templates/Avanso_apyskaita.xlsx)
if(vx_templates)
  qt_add_resources(vx_shell vx_shipped_templates PREFIX /templates BASE ${CMAKE_BINARY_DIR}/templates
                   FILES ${vx_templates})
endif()

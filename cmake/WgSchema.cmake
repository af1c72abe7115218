# Table, field and index tag names as constants, generated from the structure files at
# build time: a misspelt name is a compile error. `#include "schema/tables.h"`.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(WG_SCHEMA_DIR ${CMAKE_BINARY_DIR}/generated)
set(WG_SCHEMA_SOURCES ${CMAKE_SOURCE_DIR}/resources/wingldgr.ads ${CMAKE_SOURCE_DIR}/resources/wgprogram.ads)
set(WG_SCHEMA_GENERATOR ${CMAKE_SOURCE_DIR}/resources/tools/gen_table_names.py)

# The headers are rewritten only when their text changes (byproducts are restat), so a
# structure change that leaves the names alone recompiles nothing; the stamp is the output.
add_custom_command(
  OUTPUT ${WG_SCHEMA_DIR}/schema/tables.stamp
  BYPRODUCTS ${WG_SCHEMA_DIR}/schema/tables.h ${WG_SCHEMA_DIR}/schema/tablecatalog.h
  COMMAND Python3::Interpreter ${WG_SCHEMA_GENERATOR} --out-dir ${WG_SCHEMA_DIR}
          --stamp ${WG_SCHEMA_DIR}/schema/tables.stamp ${WG_SCHEMA_SOURCES}
  DEPENDS ${WG_SCHEMA_GENERATOR} ${CMAKE_SOURCE_DIR}/resources/tools/check_structure.py ${WG_SCHEMA_SOURCES}
  COMMENT "Generating schema/tables.h"
  VERBATIM)
add_custom_target(wg_schema_headers DEPENDS ${WG_SCHEMA_DIR}/schema/tables.stamp)

add_library(wg_schema INTERFACE)
target_include_directories(wg_schema INTERFACE ${WG_SCHEMA_DIR})
target_link_libraries(wg_schema INTERFACE Qt6::Core)
# Followed through to every target that links wg_schema: the headers exist before they compile.
add_dependencies(wg_schema wg_schema_headers)

# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the page with its scripts inside: OUTPUT from TEMPLATE, whose markers @MACHINE_JS@,
# @PAGE_JS@ and @MACHINE_WASM@ are replaced by the files MACHINE_JS and PAGE_JS and by the
# WebAssembly MACHINE_WASM in base64.
cmake_minimum_required(VERSION 3.25)
file(READ ${TEMPLATE} html)
foreach(part MACHINE_JS PAGE_JS)
  file(READ ${${part}} script)
  # A script that closed its own element early would end the page's script there.
  string(FIND "${script}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${${part}} contains </script and cannot be inlined")
  endif()
  string(REPLACE "@${part}@" "${script}" html "${html}")
endforeach()
execute_process(COMMAND base64 -w 0 ${MACHINE_WASM} OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
if(failed OR wasm STREQUAL "")
  message(FATAL_ERROR "cannot encode ${MACHINE_WASM}")
endif()
string(REPLACE "@MACHINE_WASM@" "${wasm}" html "${html}")
file(WRITE ${OUTPUT} "${html}")

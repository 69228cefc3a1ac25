# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a page with its scripts inside: OUTPUT from TEMPLATE, whose markers @MACHINE_JS@,
# @PAGE_JS@, @MACHINE_WASM@ and @EXAMPLE_TASKS@ are replaced by the file MACHINE_JS, by the
# page's modules PAGE_JS (a comma-separated list, in order) in one strict function of their
# own, by the WebAssembly MACHINE_WASM in base64 (gzipped first where GZIP_WASM is set), and
# by the task files in the folder EXAMPLE_TASKS where it is given.
cmake_minimum_required(VERSION 3.25)
file(READ ${TEMPLATE} html)

# A script that closed its own element early would end the page's script there.
function(read_script file into)
  file(READ ${file} script)
  string(FIND "${script}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} contains </script and cannot be inlined")
  endif()
  set(${into} "${script}" PARENT_SCOPE)
endfunction()

read_script(${MACHINE_JS} machine)
string(REPLACE "@MACHINE_JS@" "${machine}" html "${html}")
string(REPLACE "," ";" modules "${PAGE_JS}")
set(page "(() => {\n'use strict';\n")
foreach(module IN LISTS modules)
  read_script(${module} script)
  string(APPEND page "${script}")
endforeach()
string(APPEND page "})();\n")
string(REPLACE "@PAGE_JS@" "${page}" html "${html}")

# The example tasks, each in a script element of its own that the page reads as text.
set(tasks "")
if(EXAMPLE_TASKS)
  file(GLOB task_files ${EXAMPLE_TASKS}/*.txt)
  list(SORT task_files)
  foreach(task_file IN LISTS task_files)
    get_filename_component(task_name ${task_file} NAME_WE)
    read_script(${task_file} task)
    string(APPEND tasks "<script type=\"text/plain\" data-task=\"${task_name}\">\n${task}</script>\n")
  endforeach()
endif()
string(REPLACE "@EXAMPLE_TASKS@" "${tasks}" html "${html}")
# A page that needs the browser's DecompressionStream anyway carries its WebAssembly gzipped.
if(GZIP_WASM)
  execute_process(COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w 0" sh ${MACHINE_WASM}
                  OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
else()
  execute_process(COMMAND base64 -w 0 ${MACHINE_WASM} OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
endif()
if(failed OR wasm STREQUAL "")
  message(FATAL_ERROR "cannot encode ${MACHINE_WASM}")
endif()
string(REPLACE "@MACHINE_WASM@" "${wasm}" html "${html}")
file(WRITE ${OUTPUT} "${html}")

# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the page with its scripts inside: OUTPUT from TEMPLATE, whose markers @MACHINE_JS@
# and @PAGE_JS@ are replaced by the files MACHINE_JS and PAGE_JS.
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
file(WRITE ${OUTPUT} "${html}")

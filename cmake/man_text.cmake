# Renders the man page as plain text for the Windows package, where no man
# reader is at hand: groff's ASCII output without overstrikes or hyphenation,
# with CR LF line ends so that Notepad shows it as it is.
#
#   cmake -DGROFF=groff -DINPUT=docs/drvn.1 -DOUTPUT=drvn.txt -P cmake/man_text.cmake
foreach(variable GROFF INPUT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "man_text.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${GROFF} -man -Tascii -rHY=0 -P-c -P-b -P-u ${INPUT}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "man_text.cmake: ${GROFF} failed on ${INPUT} (${result}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")

# Writes a text file as a Windows user reads one: CR LF line ends. Run as a
# script at build time:
#   cmake -DINPUT=file -DOUTPUT=file [-DMANDOC=mandoc | -DGROFF=groff] -P WindowsText.cmake
# With MANDOC or GROFF, INPUT is a manual page, rendered as plain text first,
# with the register `windows` set to 1: the pages then speak of Windows
# paths (C:\DAYS\, -LIB=dir\) where they otherwise speak of this system's.
# The renderers mark bold and underlined letters by overstriking
# ("N<BS>N", "_<BS>n"), which a Windows editor shows as rubbish, so every
# character before a backspace goes with the backspace.
if((DEFINED MANDOC AND NOT MANDOC STREQUAL "") OR
   (DEFINED GROFF AND NOT GROFF STREQUAL ""))
  file(READ "${INPUT}" page)
  set(windows_page "${OUTPUT}.roff")
  file(WRITE "${windows_page}" ".nr windows 1\n${page}")
  if(DEFINED MANDOC AND NOT MANDOC STREQUAL "")
    execute_process(COMMAND "${MANDOC}" -Tascii "${windows_page}"
                    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  else()
    execute_process(COMMAND "${GROFF}" -man -Tascii -P-c "${windows_page}"
                    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  endif()
  file(REMOVE "${windows_page}")
else()
  file(READ "${INPUT}" text)
  set(status 0)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot render ${INPUT} (status ${status})")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")

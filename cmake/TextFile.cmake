# Writes a text file for the packages, run as
#   cmake -DIN=FILE -DOUT=FILE [-DMAN=1] [-DWINDOWS=1] [-DGROFF=PATH] [-DCRLF=1] [-DGZIP=1] -P TextFile.cmake
# MAN renders a manual page as plain text with groff (WINDOWS: its text for Windows, paths
# and commands as cmd takes them), CRLF gives every line a CR LF end (for
# Windows), GZIP compresses it the way Debian wants: best compression and no time stamp.
if(MAN)
  set(windows 0)
  if(WINDOWS)
    set(windows 1)
  endif()
  execute_process(COMMAND ${GROFF} -mandoc -rwindows=${windows} -Tascii -P-c -P-b -P-u -P-o ${IN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "groff could not render ${IN}")
  endif()
else()
  file(READ ${IN} text)
endif()
if(CRLF)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
if(GZIP)
  file(WRITE ${OUT}.plain "${text}")
  execute_process(COMMAND gzip -9n -c ${OUT}.plain OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
  file(REMOVE ${OUT}.plain)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${IN}")
  endif()
else()
  file(WRITE ${OUT} "${text}")
endif()

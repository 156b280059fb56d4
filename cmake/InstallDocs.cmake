# Run by `cmake --install` (and by cpack) before the files it makes are
# installed: the manual pages as installed, and the Debian package's
# copyright and changelog.  RCV_SOURCE_DIR, RCV_BINARY_DIR and RCV_DATADIR
# are set by the install rule before it.

# Compressed without a name or a time stamp, so that the same page gives
# the same file.
function(rcv_gzip from to)
  execute_process(COMMAND gzip -9 -n -c "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${from}: ${status}")
  endif()
endfunction()

# The sample database's path in rcvdesk(1) follows the prefix installed to.
file(MAKE_DIRECTORY "${RCV_BINARY_DIR}/man")
file(READ "${RCV_SOURCE_DIR}/man/rcvdesk.1" page)
string(REPLACE "/usr/share/rcvdesk/" "${CMAKE_INSTALL_PREFIX}/${RCV_DATADIR}/rcvdesk/" page
       "${page}")
file(WRITE "${RCV_BINARY_DIR}/man/rcvdesk.1" "${page}")
rcv_gzip("${RCV_BINARY_DIR}/man/rcvdesk.1" "${RCV_BINARY_DIR}/man/rcvdesk.1.gz")
rcv_gzip("${RCV_SOURCE_DIR}/man/r7000sim.1" "${RCV_BINARY_DIR}/man/r7000sim.1.gz")

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE (the paragraphs after the copyright line).
file(MAKE_DIRECTORY "${RCV_BINARY_DIR}/debian")
file(READ "${RCV_SOURCE_DIR}/LICENSE" text)
if(NOT text MATCHES "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence")
endif()
set(holder "${CMAKE_MATCH_1}")
# One blank before each line, a point for an empty one.
string(REPLACE "\n\n" "\n.\n" licence "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " licence " ${licence}")
file(WRITE "${RCV_BINARY_DIR}/debian/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: rcvdesk\n"
     "Upstream-Contact: ${RCV_MAINTAINER}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "\n"
     "License: Expat\n"
     "${licence}\n")
rcv_gzip("${RCV_SOURCE_DIR}/packaging/changelog" "${RCV_BINARY_DIR}/debian/changelog.gz")

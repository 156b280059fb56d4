# What `make install` puts where, and the Debian package made from it.
include(GNUInstallDirs)

# Who answers for the package.
set(RCV_MAINTAINER "rcvdesk maintainers <maintainers@rcvdesk.org>")
# The Debian package's copyright and changelog go to the documentation
# directory; make package builds with this on, make install without.
option(RCV_DEBIAN_DOCS "Install the Debian package's copyright and changelog" OFF)

install(TARGETS rcvdesk r7000sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES tools/demo/RCVDESK.DB DESTINATION ${CMAKE_INSTALL_DATADIR}/rcvdesk)
# The compressed manual pages and the package's documents, made at install
# time: the sample database's path in rcvdesk(1) follows the prefix given
# then.
install(CODE "
  set(RCV_SOURCE_DIR \"${CMAKE_CURRENT_SOURCE_DIR}\")
  set(RCV_BINARY_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
  set(RCV_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(RCV_MAINTAINER \"${RCV_MAINTAINER}\")")
install(SCRIPT cmake/InstallDocs.cmake)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/rcvdesk.1.gz ${CMAKE_CURRENT_BINARY_DIR}/man/r7000sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(RCV_DEBIAN_DOCS)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
                ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rcvdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${RCV_MAINTAINER}")
# Binaries without their symbol tables, as Debian ships them.
set(CPACK_STRIP_FILES TRUE)
# The default editor falls back on sensible-editor.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal control desk for the ICOM IC-R7000 receiver")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "rcvdesk operates an ICOM IC-R7000 communications receiver over CI-V from a\n"
    "full-screen terminal program: tuning, memory channels with descriptions,\n"
    "seek and scan with a squelch cable, and a plain-text frequency database.\n"
    "r7000sim, a simulated IC-R7000, lets it be tried without the receiver.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binaries link (ncurses, the C++ runtime) as dpkg works
# them out, so the dependencies follow the system the package is built on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

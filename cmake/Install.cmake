# What `make install` puts where, and the Debian package made from it.
include(GNUInstallDirs)

install(TARGETS rcvdesk r7000sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/rcvdesk.1 man/r7000sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES tools/demo/RCVDESK.DB DESTINATION ${CMAKE_INSTALL_DATADIR}/rcvdesk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rcvdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "rcvdesk project <rcvdesk@localhost>")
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

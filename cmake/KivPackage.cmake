# The Debian packages (cpack -G DEB in the build directory): kiv holds the
# plug-ins, libalchemw, the programs without windows, the services, the
# manual pages and the sample board; kiv-windows the programs with windows
# (Qt Widgets) and depends on kiv. Their other dependencies are read from
# the libraries they link (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kiv)
set(CPACK_PACKAGE_VENDOR "Kiv Pro for Linux developers")
# The maintainer named in the packages (and in packaging/debian/changelog).
set(KIV_PACKAGE_CONTACT "Kiv Pro for Linux developers <developers@kivpro.invalid>" CACHE STRING
  "The maintainer of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${KIV_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The units are written for the prefix they are installed under: /usr.
set(CPACK_SET_DESTDIR ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
kiv_package_components(CPACK_COMPONENTS_ALL)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libalchemw is the packages' own: dpkg-shlibdeps finds it in lib/kiv through
# the programs' RUNPATH and asks no package for it.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_KIV_PACKAGE_NAME kiv)
set(CPACK_COMPONENT_KIV_DESCRIPTION "plug-ins, host programs and services of Kiv Pro for Linux
The screen plug-in kivpro, the text plug-in kivprotp and the screen support
library kivprost for a graphical bulletin board system, with the host
stand-in kivhost, the statistics program kivstats, the board database tool
kivdb, the screen file tool kivscr, kivver, the database server
grail-server and the web host kivweb, their systemd units, manual pages and
a sample board. Nothing here needs Qt Widgets.")
set(CPACK_DEBIAN_KIV_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_KIV_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# postinst makes the services' account with adduser where systemd-sysusers is missing.
set(CPACK_DEBIAN_KIV_PACKAGE_DEPENDS adduser)


set(CPACK_DEBIAN_KIV-WINDOWS_PACKAGE_NAME kiv-windows)
set(CPACK_COMPONENT_KIV-WINDOWS_DEPENDS kiv)
set(CPACK_COMPONENT_KIV-WINDOWS_DESCRIPTION "programs with windows of Kiv Pro for Linux
The collector kivcoll (conferences, file libraries and mail as text files),
the properties program kvconfig and the live screen preview kivpreview.")

include(CPack)

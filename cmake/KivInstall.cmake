# Where `cmake --install` puts things, under any prefix:
#
#   bin/                  the programs
#   lib/kiv/              the plug-ins and libalchemw (win::InstalledPluginDirectory
#                         finds them from the program: <prefix>/bin/../lib/kiv)
#   share/kiv/            the sample board and the Grail seed
#   share/man/man1, man5  the manual pages
#   lib/systemd/system/   the services and the statistics timer
#   /etc/kiv/             each service's options (<prefix>/etc/kiv for a prefix
#                         other than /usr; packaging/CMakeLists.txt)
#
# Each file belongs to one package (install component): kiv holds everything
# that needs no Qt Widgets, kiv-windows the three window programs.
include(GNUInstallDirs)

set(KIV_INSTALL_BINDIR bin)
set(KIV_INSTALL_PLUGINDIR lib/kiv)
set(KIV_INSTALL_DATADIR share/kiv)
set(KIV_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR})
set(KIV_INSTALL_UNITDIR lib/systemd/system)
set(KIV_INSTALL_SYSUSERSDIR lib/sysusers.d)
set(KIV_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# The programs with windows (Qt Widgets); every other program is in kiv.
set(KIV_WINDOW_PROGRAMS kivcoll kvconfig kivpreview)

# A program in bin/ finds libalchemw in lib/kiv; a plug-in finds it beside itself.
set(KIV_PROGRAM_INSTALL_RPATH "$ORIGIN/../${KIV_INSTALL_PLUGINDIR}")
set(KIV_PLUGIN_INSTALL_RPATH "$ORIGIN")

# kiv_install_component(<program> <variable>): the package a program goes to.
function(kiv_install_component name variable)
  if(name IN_LIST KIV_WINDOW_PROGRAMS)
    set(${variable} kiv-windows PARENT_SCOPE)
  else()
    set(${variable} kiv PARENT_SCOPE)
  endif()
endfunction()

# kiv_package_components(<variable>): the packages this build makes: kiv, and
# kiv-windows only where its programs are built (not with KIV_WITH_QT=OFF).
# Called once the programs' folders are added.
function(kiv_package_components variable)
  set(components kiv)
  foreach(program ${KIV_WINDOW_PROGRAMS})
    if(TARGET ${program})
      set(components kiv kiv-windows)
    endif()
  endforeach()
  set(${variable} ${components} PARENT_SCOPE)
endfunction()

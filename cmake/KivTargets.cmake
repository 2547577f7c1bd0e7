# One helper per kind of target. Each sets what every target of its kind
# shares once: the include root (the source tree, so includes read
# "folder/file.h"), position-independent code, visibility and the version
# resource. The folders' CMakeLists.txt name only their sources and links.
#
#   kiv_library(<name> [OBJECT|SHARED] [HIDDEN] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
#     a library (static unless OBJECT or SHARED); LIBS are public links.
#     HIDDEN keeps its symbols out of any shared library it goes into.
#   kiv_plugin(<name> [NO_FRAME] SOURCES ... [LIBS ...] DESCRIPTION d VERSION v
#              [INTERNAL_NAME n] [ORIGINAL_FILENAME f])
#     a host plug-in <name>.so in <build>/bin, linked to alchemw, with the
#     plug-in frame's exports (unless NO_FRAME) and nothing else visible;
#     installed to lib/kiv.
#   kiv_program(<name> [NO_INSTALL] SOURCES ... [LIBS ...] [DESCRIPTION d VERSION v
#               [INTERNAL_NAME n] [ORIGINAL_FILENAME f]])
#     a program in <build>/bin, with a version resource when described;
#     installed to bin/ (in the package cmake/KivInstall.cmake names) unless
#     NO_INSTALL.
#   kiv_add_test(<name> SOURCES ... LIBS ...)   (tests/CMakeLists.txt)
#     one GoogleTest program, registered with CTest.
#   kiv_needs_qt()
#     at the top of a folder whose targets use Qt: the folder is left out of
#     a build configured with KIV_WITH_QT=OFF.

macro(kiv_needs_qt)
  if(NOT KIV_WITH_QT)
    return()
  endif()
endmacro()

function(_kiv_hidden target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(_kiv_describe target)
  cmake_parse_arguments(D "" "DESCRIPTION;VERSION;INTERNAL_NAME;ORIGINAL_FILENAME" "" ${ARGN})
  if(NOT D_DESCRIPTION)
    return()
  endif()
  set(extra)
  if(D_INTERNAL_NAME)
    list(APPEND extra INTERNAL_NAME ${D_INTERNAL_NAME})
  endif()
  if(D_ORIGINAL_FILENAME)
    list(APPEND extra ORIGINAL_FILENAME ${D_ORIGINAL_FILENAME})
  endif()
  kiv_version_resource(${target} DESCRIPTION "${D_DESCRIPTION}" VERSION ${D_VERSION} ${extra})
endfunction()

function(kiv_library name)
  cmake_parse_arguments(L "OBJECT;SHARED;HIDDEN" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  set(kind STATIC)
  if(L_OBJECT)
    set(kind OBJECT)
  elseif(L_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  if(L_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${L_PRIVATE_LIBS})
  endif()
  if(L_HIDDEN)
    _kiv_hidden(${name})
  endif()
endfunction()

function(kiv_plugin name)
  cmake_parse_arguments(P "NO_FRAME" "DESCRIPTION;VERSION;INTERNAL_NAME;ORIGINAL_FILENAME"
    "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT P_NO_FRAME)
    target_link_libraries(${name} PRIVATE kivplugin)
  endif()
  target_link_libraries(${name} PRIVATE ${P_LIBS} alchemw)
  set_target_properties(${name} PROPERTIES PREFIX "")
  _kiv_hidden(${name})
  # Symbols of the static helper libraries stay inside the plug-in, and a
  # missing symbol is an error at link time, not when the host loads it.
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")
  # Every plug-in names the C library, as a distribution's shared objects do,
  # also one that calls nothing but the host (kivprost).
  target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  _kiv_describe(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "${KIV_PLUGIN_INSTALL_RPATH}")
  install(TARGETS ${name} LIBRARY DESTINATION ${KIV_INSTALL_PLUGINDIR} COMPONENT kiv)
endfunction()

function(kiv_program name)
  cmake_parse_arguments(P "NO_INSTALL" "DESCRIPTION;VERSION;INTERNAL_NAME;ORIGINAL_FILENAME"
    "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  _kiv_describe(${name} ${ARGN})
  if(NOT P_NO_INSTALL)
    kiv_install_component(${name} component)
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "${KIV_PROGRAM_INSTALL_RPATH}")
    install(TARGETS ${name} RUNTIME DESTINATION ${KIV_INSTALL_BINDIR} COMPONENT ${component})
  endif()
endfunction()

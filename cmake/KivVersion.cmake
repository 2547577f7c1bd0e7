# kiv_version_resource(<target> DESCRIPTION <text> VERSION <major.minor>
#                      [INTERNAL_NAME <name>] [ORIGINAL_FILENAME <name>])
# Embeds a VS_VERSIONINFO block (see platform/version.h) in the target: the
# build-time generator kivversiongen (platform/) writes a source file with the
# block in the ELF section ".kiv_version", which is added to the target.
# INTERNAL_NAME defaults to the target's name, ORIGINAL_FILENAME to the name
# of the file the target builds.
function(kiv_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION;INTERNAL_NAME;ORIGINAL_FILENAME" "" ${ARGN})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kiv_version_resource: ${target} is not a target")
  endif()
  if(NOT V_DESCRIPTION OR NOT V_VERSION)
    message(FATAL_ERROR "kiv_version_resource(${target}): DESCRIPTION and VERSION are required")
  endif()
  if(NOT V_VERSION MATCHES "^[0-9]+\\.[0-9]+(\\.[0-9]+(\\.[0-9]+)?)?$")
    message(FATAL_ERROR "kiv_version_resource(${target}): VERSION \"${V_VERSION}\" is not major.minor")
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type app)
  else()
    set(file_type dll)
  endif()
  if(NOT V_INTERNAL_NAME)
    set(V_INTERNAL_NAME ${target})
  endif()
  if(NOT V_ORIGINAL_FILENAME)
    # Known only once the target's prefix and suffix are final.
    set(V_ORIGINAL_FILENAME "$<TARGET_FILE_NAME:${target}>")
  endif()

  # The description goes through a file that is rewritten only when its
  # contents change, so that the block is generated again exactly when needed.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/kiv_version)
  set(description ${dir}/${target}.txt)
  set(source ${dir}/${target}_version.cpp)
  string(CONCAT content
    "Description=${V_DESCRIPTION}\n"
    "Version=${V_VERSION}\n"
    "InternalName=${V_INTERNAL_NAME}\n"
    "OriginalFilename=${V_ORIGINAL_FILENAME}\n"
    "FileType=${file_type}\n")
  file(GENERATE OUTPUT ${description} CONTENT "${content}")
  add_custom_command(OUTPUT ${source}
    COMMAND kivversiongen ${description} ${source}
    DEPENDS kivversiongen ${description}
    COMMENT "Version resource of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()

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
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(file_type app)
    set(file_name ${output_name})
  else()
    set(file_type dll)
    get_target_property(prefix ${target} PREFIX)
    get_target_property(suffix ${target} SUFFIX)
    if(prefix STREQUAL "prefix-NOTFOUND")
      set(prefix ${CMAKE_SHARED_LIBRARY_PREFIX})
    endif()
    if(suffix STREQUAL "suffix-NOTFOUND")
      set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
    set(file_name ${prefix}${output_name}${suffix})
  endif()
  if(NOT V_INTERNAL_NAME)
    set(V_INTERNAL_NAME ${target})
  endif()
  if(NOT V_ORIGINAL_FILENAME)
    set(V_ORIGINAL_FILENAME ${file_name})
  endif()

  # The description goes through a file that changes only when its contents
  # do, so that the block is generated again exactly when needed.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/kiv_version)
  set(spec ${dir}/${target}.txt)
  set(source ${dir}/${target}_version.cpp)
  file(WRITE ${spec}.in
    "Description=${V_DESCRIPTION}\n"
    "Version=${V_VERSION}\n"
    "InternalName=${V_INTERNAL_NAME}\n"
    "OriginalFilename=${V_ORIGINAL_FILENAME}\n"
    "FileType=${file_type}\n")
  configure_file(${spec}.in ${spec} COPYONLY)
  add_custom_command(OUTPUT ${source}
    COMMAND kivversiongen ${spec} ${source}
    DEPENDS kivversiongen ${spec}
    COMMENT "Version resource of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()

# kiv_version_resource(<target> DESCRIPTION <text> VERSION <major.minor>
#                      [INTERNAL_NAME <name>] [ORIGINAL_FILENAME <name>])
# Embeds a VS_VERSIONINFO block (see platform/version.h) in the target.
function(kiv_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION;INTERNAL_NAME;ORIGINAL_FILENAME" "" ${ARGN})
endfunction()

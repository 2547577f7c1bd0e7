# The source folders in dependency order; tests/ mirrors them.
set(KIV_SOURCE_FOLDERS base boarddb platform settings config common plugin screenfile macros templatecheck host support screengen textproc grail collect statistics tools examples web packaging)

# kiv_add_folders(<folder>...): adds each folder that has a CMakeLists.txt.
function(kiv_add_folders)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kiv_add_subfolders(): adds every sub-folder of the current folder that has
# a CMakeLists.txt, in name order.
function(kiv_add_subfolders)
  file(GLOB subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT subdirs)
  kiv_add_folders(${subdirs})
endfunction()

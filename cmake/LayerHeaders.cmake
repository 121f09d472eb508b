# kelvo_layer_headers(TARGET FOLDER): TARGET and whatever links it include
# the headers of FOLDER (a folder of the source tree, such as
# converter/rules) by their path from the top, "converter/rules/name.h", and
# see no other folder of the tree.
#
# Each target has a folder of its own in the build tree holding one link to
# its source folder; that folder, not the top of the tree, is on the include
# path. Where links cannot be made, the top of the tree is used instead: the
# build works, but no longer refuses a header of a higher layer.
function(kelvo_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layer_headers/${target})
  set(link ${root}/${folder})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} RESULT failed SYMBOLIC)
    if(failed)
      message(WARNING "No link to ${folder} (${failed}): the build cannot refuse an include "
                      "of a higher layer")
      set(root ${CMAKE_SOURCE_DIR})
    endif()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# orvalis_add_layer(<target> FOLDER <folder under src/> [FLAT] [DEPENDS <targets>...])
#
# Makes one folder of src/ a static library. Sources are the folder's .cpp and .h files, with
# its subfolders unless FLAT is given (a folder whose subfolders are layers of their own).
#
# A layer sees the headers of its own folder and of the layers it links, and no others: its
# include root holds nothing but a link named like the folder, so `#include "<folder>/x.h"`
# resolves, while an include of a layer it does not link is not found and fails to build.
function(orvalis_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "FLAT" "FOLDER" "DEPENDS")
  set(folder ${PROJECT_SOURCE_DIR}/src/${LAYER_FOLDER})
  if(LAYER_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  endif()
  add_library(${target} STATIC ${sources})
  orvalis_expose_folder(${target} ${LAYER_FOLDER})
  target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Gives `target` an include root of its own under the build tree, holding a link to
# src/<folder> under the folder's own name.
function(orvalis_expose_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The game's layers and the fences between them.
#
# Every folder under src/ is a layer. A layer's code is compiled with one project include root: a
# "view" folder in the build tree (build/src/layer-views/<layer>/) holding symbolic links to the
# layer's own folder and to the folders of the layers it declares, and nothing else. An #include of
# a layer the target did not declare is therefore a missing file, and the build stops there.
#
# Header visibility is not transitive. If a layer's code includes hunt/LevelManager.h and that
# header includes placement/Utility.h, the layer must declare placement too: what a header pulls
# in is part of the price of using it, and it shows in the user's declaration. The table below
# then also bounds what a layer's headers may include, since every user of them must be allowed
# to see it.
#
# The table is the game's design, not a list of what happens to compile: a declaration outside it
# stops the configure. Change the table only when the design changes.
#
# This file is also read in script mode (cmake -P) by the tests of the rules, so everything above
# the functions that create targets must stay plain logic.

set(TOVALINN_LAYER_NAMES platform state placement hunt animation menu net app)

set(TOVALINN_LAYER_ALLOWED_platform "")
set(TOVALINN_LAYER_ALLOWED_state platform hunt)
set(TOVALINN_LAYER_ALLOWED_placement platform state hunt)
set(TOVALINN_LAYER_ALLOWED_hunt platform state placement menu animation)
set(TOVALINN_LAYER_ALLOWED_animation platform hunt placement)
set(TOVALINN_LAYER_ALLOWED_menu platform state hunt placement net)
set(TOVALINN_LAYER_ALLOWED_net platform state menu placement hunt)
set(TOVALINN_LAYER_ALLOWED_app platform state placement hunt animation menu net)

# Stops the configure unless `layer` is a layer of the game and may use every layer in ARGN.
function(tovalinn_check_layer_uses layer)
  if(NOT layer IN_LIST TOVALINN_LAYER_NAMES)
    list(JOIN TOVALINN_LAYER_NAMES ", " known)
    message(FATAL_ERROR "'${layer}' is not a layer of the game (the layers are: ${known}). "
      "A new layer needs a row in the table in cmake/TovalinnLayers.cmake.")
  endif()
  set(allowed ${TOVALINN_LAYER_ALLOWED_${layer}})
  list(JOIN allowed ", " allowed_text)
  if(allowed_text STREQUAL "")
    set(allowed_text "none")
  endif()
  foreach(dep IN LISTS ARGN)
    if(dep STREQUAL layer)
      message(FATAL_ERROR "Layer '${layer}' lists itself among the layers it uses; "
        "a layer always sees its own folder, leave it out.")
    endif()
    if(NOT dep IN_LIST TOVALINN_LAYER_NAMES)
      message(FATAL_ERROR "Layer '${layer}' uses '${dep}', which is not a layer of the game.")
    endif()
    if(NOT dep IN_LIST allowed)
      message(FATAL_ERROR "Layer '${layer}' may not use layer '${dep}' "
        "(it may use: ${allowed_text}). The table in cmake/TovalinnLayers.cmake is the game's "
        "design; move the code that needs '${dep}' to a layer that may use it instead.")
    endif()
  endforeach()
endfunction()

# Stops the build if one of the files listed (one path a line) in `list_file` includes a file by
# a path that leaves the include roots ("../x.h", "/abs/x.h"): such a path would step around the
# view folders. Run at build time by each layer, and by the tests of the rules.
function(tovalinn_check_include_paths layer list_file)
  file(STRINGS "${list_file}" files)
  set(bad "")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
        set(path "${CMAKE_MATCH_1}")
        if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "^/")
          string(APPEND bad "\n  ${file}: #include \"${path}\"")
        endif()
      endif()
    endforeach()
  endforeach()
  if(bad)
    message(FATAL_ERROR "Layer '${layer}' includes files by paths that leave the include roots:"
      "${bad}\nInclude project headers as \"<layer>/<file>.h\"; the layer must declare that layer.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# tovalinn_layer(<layer> [TARGET <target>] [USES <layer>...] [LIBS <library>...])
#
# Makes the layer's OBJECT library (default name tovalinn_<layer>) from the .cpp files of
# src/<layer>/, with a view that shows the layer itself and the layers in USES. A layer whose
# folder is missing or has no code yet becomes an INTERFACE library, and its view is still made
# (the links point at where its folder will be). LIBS are the external libraries the layer's code
# and headers need; they reach the layers that use it only through platform, whose target every
# user of platform links. A layer other than platform should bring no libraries its headers need.
function(tovalinn_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET" "USES;LIBS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tovalinn_layer(${layer}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TARGET)
    set(arg_TARGET tovalinn_${layer})
  endif()
  tovalinn_check_layer_uses(${layer} ${arg_USES})

  # The view: made afresh on every configure, so that a dependency taken out is gone from it.
  set(view "${CMAKE_CURRENT_BINARY_DIR}/layer-views/${layer}")
  file(REMOVE_RECURSE "${view}")
  file(MAKE_DIRECTORY "${view}")
  foreach(seen IN ITEMS ${layer} ${arg_USES})
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${seen}" "${view}/${seen}" SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY TOVALINN_LAYER_VIEW_${layer} "${view}")
  set_property(GLOBAL PROPERTY TOVALINN_LAYER_USES_${layer} "${arg_USES}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  if(sources)
    add_library(${arg_TARGET} OBJECT ${sources})
    target_link_libraries(${arg_TARGET} PUBLIC ${arg_LIBS})
    tovalinn_use_layer_view(${arg_TARGET} ${layer})
    _tovalinn_add_include_path_check(${arg_TARGET} ${layer})
  else()
    add_library(${arg_TARGET} INTERFACE)
  endif()
endfunction()

# Compiles `target` as code of `layer`: the layer's view is its only project include root.
function(tovalinn_use_layer_view target layer)
  get_property(view GLOBAL PROPERTY TOVALINN_LAYER_VIEW_${layer})
  if(NOT view)
    message(FATAL_ERROR "tovalinn_use_layer_view(${target} ${layer}): no layer '${layer}' has been "
      "declared yet (see src/CMakeLists.txt).")
  endif()
  get_property(uses GLOBAL PROPERTY TOVALINN_LAYER_USES_${layer})
  target_include_directories(${target} PRIVATE "${view}")
  if("platform" IN_LIST uses)
    target_link_libraries(${target} PUBLIC tovalinn_platform)
  endif()
endfunction()

# Before the layer compiles, its files are checked for include paths that would leave the view.
function(_tovalinn_add_include_path_check target layer)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.hpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.inl" "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cxx")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/layer-checks")
  list(JOIN files "\n" files_text)
  file(CONFIGURE OUTPUT "${dir}/${layer}.files" CONTENT "${files_text}\n" @ONLY)
  add_custom_command(OUTPUT "${dir}/${layer}.checked"
    COMMAND ${CMAKE_COMMAND} -DTOVALINN_LAYER=${layer} "-DTOVALINN_FILES=${dir}/${layer}.files"
      -P "${CMAKE_SOURCE_DIR}/cmake/TovalinnLayerCheck.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${dir}/${layer}.checked"
    DEPENDS ${files} "${dir}/${layer}.files" "${CMAKE_SOURCE_DIR}/cmake/TovalinnLayers.cmake"
      "${CMAKE_SOURCE_DIR}/cmake/TovalinnLayerCheck.cmake"
    COMMENT "Checking the include paths of the ${layer} layer"
    VERBATIM)
  add_custom_target(${target}_include_paths DEPENDS "${dir}/${layer}.checked")
  add_dependencies(${target} ${target}_include_paths)
endfunction()

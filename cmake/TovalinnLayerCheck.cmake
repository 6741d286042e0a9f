# The layer rules from the command line:
#   cmake -DTOVALINN_LAYER=<layer> -DTOVALINN_FILES=<list file> -P TovalinnLayerCheck.cmake
#     checks that the files (one path a line) include nothing by a path that leaves the include roots;
#   cmake -DTOVALINN_LAYER=<layer> "-DTOVALINN_USES=<layer;...>" -P TovalinnLayerCheck.cmake
#     (the layers separated by ";" or ",")
#     checks a declaration against the table of allowed dependencies.
# Either stops with an error that says what is wrong.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/TovalinnLayers.cmake")

if(NOT DEFINED TOVALINN_LAYER)
  message(FATAL_ERROR "TovalinnLayerCheck.cmake: set TOVALINN_LAYER")
endif()
if(DEFINED TOVALINN_FILES)
  tovalinn_check_include_paths(${TOVALINN_LAYER} "${TOVALINN_FILES}")
endif()
if(DEFINED TOVALINN_USES)
  string(REPLACE "," ";" uses "${TOVALINN_USES}")
  tovalinn_check_layer_uses(${TOVALINN_LAYER} ${uses})
endif()

# The renderer's GLSL sources (the *.glsl files beside this one) are compiled into the program as
# string constants, so the game never looks for them on disk.
#
# Included from a CMakeLists, this file offers tovalinn_embed_shaders(target dir): a build step
# that writes <build>/generated/platform/render/shaders/Shaders.h, remade when a shader changes.
# Run as a script (cmake -DDIR=... -DOUT=... -P EmbedShaders.cmake) it writes that header: each
# file name.stage.glsl becomes `inline constexpr ShaderSource kNameStage{"name.stage.glsl", R"glsl(...)glsl"}`.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB shaders ${DIR}/*.glsl)
  list(SORT shaders)
  set(text "#pragma once\n// Made by EmbedShaders.cmake from src/platform/render/shaders/*.glsl: edit those, not this.\n\n")
  string(APPEND text "#include \"platform/render/gl/Program.h\"\n\nnamespace tov::gl::shaders {\n")
  foreach(path IN LISTS shaders)
    get_filename_component(file ${path} NAME)
    file(READ ${path} body)
    string(FIND "${body}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} contains the text )glsl\" that ends the embedded string: reword it")
    endif()
    string(REGEX REPLACE "\\.glsl$" "" stem ${file})
    string(REPLACE "." ";" parts ${stem})
    set(id "k")
    foreach(part IN LISTS parts)
      string(SUBSTRING ${part} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${part} 1 -1 rest)
      string(APPEND id ${first}${rest})
    endforeach()
    string(APPEND text "\ninline constexpr ShaderSource ${id}{\"${file}\", R\"glsl(${body})glsl\"};\n")
  endforeach()
  string(APPEND text "\n} // namespace tov::gl::shaders\n")
  # Written only when it changes, so that touching a shader's date rebuilds nothing.
  file(WRITE ${OUT}.new "${text}")
  file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.new)
  return()
endif()

function(tovalinn_embed_shaders target dir)
  file(GLOB shaders CONFIGURE_DEPENDS ${dir}/*.glsl)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/platform/render/shaders/Shaders.h)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DOUT=${out} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${shaders} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding the renderer's shaders"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()

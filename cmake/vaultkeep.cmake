# Shared by the main build and the fuzz build: the libraries the engine links against, and the
# tagging of sources with their path for assertion reports. VK_ROOT is the project root.

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDLMIXER REQUIRED IMPORTED_TARGET SDL_mixer)
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED)

# Every source file gets VK_FILE, its path from the project root without extension; the
# assertion macro passes it on so that reports name the module ("src/system").
function(vk_tag_sources)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel "${VK_ROOT}" "${src}")
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${rel}")
    set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS "VK_FILE=\"${stem}\"")
  endforeach()
endfunction()

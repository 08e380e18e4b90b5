# Shared by the main build and the fuzz build: the libraries the engine links against, the
# tagging of sources with their path for assertion reports, and the engine and game libraries
# themselves. VK_ROOT is the project root.

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDLMIXER REQUIRED IMPORTED_TARGET SDL_mixer)
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED)

# The engine's layers, lowest first. A layer includes only its own headers and those of the
# layers before it, and the game sits above them all; tests/layering.cmake checks that.
set(VK_ENGINE_LAYERS core audio render text fx gui app)

# Every source file gets VK_FILE, its path from the project root without extension; the
# assertion macro passes it on so that reports name the module. The engine's layer folders
# are left out of that name, so that reports say "src/system" wherever the file lives; the
# widget toolkit and the game keep their folder ("src/gui/widget", "src/game/gamestate"), but
# not the game's rooms (world, screens, tools).
function(vk_tag_sources)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel "${VK_ROOT}" "${src}")
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${rel}")
    string(REGEX REPLACE "^src/(core|audio|render|text|fx|app)/" "src/" stem "${stem}")
    string(REGEX REPLACE "^src/game/(world|screens|tools)/" "src/game/" stem "${stem}")
    # The level world was taken out of the level screen: its reports keep the screen's name.
    string(REGEX REPLACE "^src/game/level$" "src/game/gamestate" stem "${stem}")
    set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS "VK_FILE=\"${stem}\"")
  endforeach()
endfunction()

# One static library per engine layer, vk<layer> (vkcore ... vkapp), each linking only the
# layers below it and the system libraries its own files call, so that a call from a layer
# into one above it leaves an undefined symbol (tests/linkcheck.cmake proves there is none).
# vkengine links them all, for whatever sits on the engine; the game's room libraries sit
# above them (vkgame links those), and nothing links back to them. Headers are included by their path under src/
# ("render/drawing.h"), so that every include names its layer. VK_ENGINE_LIBRARIES lists the
# layer libraries, lowest first, and VK_GAME_LIBRARIES the game's.
function(vk_add_libraries)
  set(below "")
  set(libraries "")
  foreach(layer ${VK_ENGINE_LAYERS})
    file(GLOB layer_sources CONFIGURE_DEPENDS "${VK_ROOT}/src/${layer}/*.cpp")
    vk_tag_sources(${layer_sources})
    add_library(vk${layer} STATIC ${layer_sources})
    target_link_libraries(vk${layer} PUBLIC ${below})
    set(below vk${layer})
    list(APPEND libraries vk${layer})
  endforeach()
  target_include_directories(vkcore PUBLIC "${VK_ROOT}/src")
  target_link_libraries(vkcore PUBLIC PkgConfig::SDL m)
  target_link_libraries(vkaudio PUBLIC PkgConfig::SDLMIXER)
  target_compile_definitions(vkrender PUBLIC GL_GLEXT_PROTOTYPES)
  target_link_libraries(vkrender PUBLIC PNG::PNG OpenGL::GL)
  # The shape batch transforms positions as GL's vertex stage does, bit for bit; a fused
  # multiply-add (which compilers may form on processors that have one) would round once
  # instead of twice and move shapes by a fraction of a pixel.
  set_source_files_properties("${VK_ROOT}/src/render/drawbatch.cpp" PROPERTIES COMPILE_OPTIONS
                              -ffp-contract=off)

  add_library(vkengine INTERFACE)
  target_link_libraries(vkengine INTERFACE ${libraries})

  # The game's rooms, each its own library over the ones before it: the world (no GL of its
  # own; the render layer only decodes its level picture), the screens, the tools. vkgame
  # links them all.
  file(GLOB world_sources CONFIGURE_DEPENDS "${VK_ROOT}/src/game/world/*.cpp")
  file(GLOB screens_sources CONFIGURE_DEPENDS "${VK_ROOT}/src/game/screens/*.cpp")
  file(GLOB tools_sources CONFIGURE_DEPENDS "${VK_ROOT}/src/game/tools/*.cpp")
  vk_tag_sources(${world_sources} ${screens_sources} ${tools_sources})
  add_library(vkworld STATIC ${world_sources})
  target_link_libraries(vkworld PUBLIC vkrender)
  add_library(vkscreens STATIC ${screens_sources})
  target_link_libraries(vkscreens PUBLIC vkworld vkengine)
  add_library(vktools STATIC ${tools_sources})
  target_link_libraries(vktools PUBLIC vkscreens)
  add_library(vkgame INTERFACE)
  target_link_libraries(vkgame INTERFACE vktools)
  set(VK_ENGINE_LIBRARIES ${libraries} PARENT_SCOPE)
  set(VK_GAME_LIBRARIES vkworld vkscreens vktools PARENT_SCOPE)
endfunction()

# Installation into a prefix (cmake --install build --prefix P) and the Debian package
# (cpack -G DEB in the build folder). The program finds its data in P/share/vaultkeep from
# P/bin, so the installed tree can live under any prefix.

# The one application id: desktop entry, icons, AppStream metadata.
set(VK_APP_ID "io.github.vaultkeep.vaultkeep")
set(VK_PROJECT_URL "https://github.com/vaultkeep/vaultkeep"
    CACHE STRING "The project's web address, named by the AppStream metadata and the package")
set(VK_SCREENSHOT_URL "${VK_PROJECT_URL}/raw/main/docs"
    CACHE STRING "Where the AppStream metadata finds the screenshots of docs/")
set(VK_CONTACT "The Vaultkeep developers <developers@vaultkeep.invalid>"
    CACHE STRING "Maintainer of the Debian package")
set(VK_DIST "${CMAKE_SOURCE_DIR}/dist")
set(VK_DIST_OUT "${CMAKE_BINARY_DIR}/dist")

# The time of the sources, for what the build stamps with a date (the manual page, the times
# inside the package): SOURCE_DATE_EPOCH when the caller gives it, else the last commit's time,
# so that two builds of one commit make the same bytes. A tree without its history has none,
# and then the current time is used.
set(VK_SOURCE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(VK_SOURCE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE VK_SOURCE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT VK_SOURCE_EPOCH MATCHES "^[0-9]+$")
      set(VK_SOURCE_EPOCH "")
    endif()
  endif()
endif()
if(VK_SOURCE_EPOCH STREQUAL "")
  message(STATUS "No commit time and no SOURCE_DATE_EPOCH: the build is stamped with today's date")
  string(TIMESTAMP VK_MAN_DATE "%Y-%m-%d" UTC)
else()
  # string(TIMESTAMP) reads the epoch from the environment.
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${VK_SOURCE_EPOCH}")
  string(TIMESTAMP VK_MAN_DATE "%Y-%m-%d" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
endif()

# Hardened as Debian builds its packages (the compiler's part is in the top CMakeLists.txt):
# checked string and memory calls where the compiler optimises (fortify needs it, and it does
# not mix with the sanitizers), and the program's relocations made read-only at start.
if(NOT VK_SANITIZE)
  foreach(target ${VK_ENGINE_LIBRARIES} ${VK_GAME_LIBRARIES} vaultkeep)
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endforeach()
endif()
target_link_options(vaultkeep PRIVATE -Wl,-z,relro -Wl,-z,now)

install(TARGETS vaultkeep RUNTIME DESTINATION bin)
# The data, with the music and the shaders; the icons go to the desktop's icon theme instead.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION share/vaultkeep
        PATTERN icons EXCLUDE)
install(FILES "${VK_DIST}/${VK_APP_ID}.desktop" DESTINATION share/applications)
file(GLOB vk_icons CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/icons/vaultkeep-*.png")
foreach(icon ${vk_icons})
  string(REGEX REPLACE ".*vaultkeep-([0-9]+)\\.png$" "\\1" size "${icon}")
  install(FILES "${icon}" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
          RENAME "${VK_APP_ID}.png")
endforeach()
configure_file("${VK_DIST}/${VK_APP_ID}.metainfo.xml.in" "${VK_DIST_OUT}/${VK_APP_ID}.metainfo.xml"
               @ONLY)
install(FILES "${VK_DIST_OUT}/${VK_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
# The manual page carries the version and the date of the sources.
configure_file("${VK_DIST}/vaultkeep.6.in" "${VK_DIST_OUT}/vaultkeep.6" @ONLY)
install(FILES "${VK_DIST_OUT}/vaultkeep.6" DESTINATION share/man/man6)

# The data licences. The font page is made from two Debian fonts, whose licences must travel
# with it in full: their text is taken from the fonts' own copyright files.
function(vk_font_licence out package licence)
  set(file "/usr/share/doc/${package}/copyright")
  set(text "")
  if(EXISTS "${file}")
    file(READ "${file}" copyright)
    string(REGEX MATCH "\nLicense: ${licence}\n( [^\n]*\n)+" text "${copyright}")
    string(STRIP "${text}" text)
  endif()
  if(text STREQUAL "")
    message(STATUS "No licence text of ${package} in ${file}: the installed copyright file "
                    "names the licence without its text (install ${package})")
    set(text "License: ${licence}\n See the copyright file of the Debian package ${package}.")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
vk_font_licence(ofl fonts-allerta SIL-OFL-1.1)
vk_font_licence(vera fonts-dejavu-core bitstream-vera)
set(VK_FONT_LICENCES "${ofl}\n\n${vera}")
configure_file("${VK_DIST}/copyright.in" "${VK_DIST_OUT}/copyright" @ONLY)
install(FILES "${VK_DIST_OUT}/copyright" DESTINATION share/doc/vaultkeep)
configure_file("${VK_DIST}/changelog" "${VK_DIST_OUT}/changelog" @ONLY)

# The Debian package. Its dependencies come from the libraries the program links against
# (dpkg-shlibdeps). A script run on the staged tree makes it what Debian asks of a game: the
# program in /usr/games, the man page and the changelog compressed; a plain install keeps
# bin/ and a readable man page.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaultkeep)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Vaultkeep developers")
set(CPACK_PACKAGE_CONTACT "${VK_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time tactics game: guard the secret of your base")
# The summary above is the synopsis; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vaultkeep is a single-player, real-time tactics game. You command a small
squad inside a base drawn on a tile grid. Intruders come in through the entry
doors, hunt the squad and make for the secret it guards. Hold out for 180
seconds to win the level; if an intruder touches the secret, the level is
lost.
.
Select units with a click or a drag box and send them to walk, to lock,
unlock or fix doors, to attack intruders or to heal at medkits. Every image,
level, shader and sound can be replaced from a per-user folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VK_PROJECT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL.so.1 (GLX) itself when it makes the OpenGL window, so no linked library
# names it: the dependency is given here and merged with the worked-out ones.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information goes to a vaultkeep-dbgsym package (a .ddeb, found by the program's
# build ID), and the DEB generator strips the program itself; CPack must not strip it before.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/debian-tidy.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/debian-dbgsym.cmake")
set(VK_DEBIAN_CHANGELOG "${VK_DIST_OUT}/changelog")
set(CPACK_PROJECT_CONFIG_FILE "${VK_DIST_OUT}/cpack-project.cmake")
# Read by cpack when it runs: the changelog to compress, and the time every file in the
# package is dated with: a SOURCE_DATE_EPOCH given to cpack, else the last commit's time then
# (commits may come after the configure), else the one worked out above.
configure_file("${CMAKE_SOURCE_DIR}/cmake/cpack-project.cmake.in" "${VK_DIST_OUT}/cpack-project.cmake" @ONLY)
include(CPack)

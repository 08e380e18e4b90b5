# Checks the engine's layering from the link graph: for each library (the engine's layers and
# the game), a program made of the whole archive of that library and nothing but the libraries
# below it must link, so that no file calls into a layer above its own. First the check proves
# itself: a planted archive that calls from core up into app must fail the same link, naming
# the symbol.
# Run as: cmake -DVK_BINARY_DIR=<build> -DVK_CONFIG=<config> -DVK_LIBRARIES=<lib;...>
#         -DVK_PLANTED_SYMBOL=<what the planted call leaves undefined> -P tests/linkcheck.cmake
# The programs are build targets left out of the normal build (linkcheck_<library> and
# linkcheck_planted), so that an upward call fails this test, not the build.

# Builds one check program; sets ok and the linker's lines about undefined references.
function(vk_link_check target)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${VK_BINARY_DIR}" --config "${VK_CONFIG}" --target "${target}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX MATCHALL "[^\n]*undefined reference[^\n]*" undefined "${output}")
  list(REMOVE_DUPLICATES undefined)
  string(REPLACE ";" "\n" undefined "${undefined}")
  if(result EQUAL 0)
    set(ok TRUE PARENT_SCOPE)
  else()
    set(ok FALSE PARENT_SCOPE)
  endif()
  set(undefined "${undefined}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

vk_link_check(linkcheck_planted)
if(ok)
  message(FATAL_ERROR "linkcheck: the planted call from core up into app linked; the check "
                      "would not see an upward call")
endif()
string(FIND "${undefined}" "undefined reference to `${VK_PLANTED_SYMBOL}'" planted)
if(planted EQUAL -1)
  message(FATAL_ERROR "linkcheck: the planted archive failed to link, but not for the planted "
                      "call to ${VK_PLANTED_SYMBOL}:\n${output}")
endif()

set(faults 0)
foreach(library ${VK_LIBRARIES})
  vk_link_check(linkcheck_${library})
  if(ok)
    message(STATUS "linkcheck: ${library} links with the libraries below it alone")
  elseif(undefined STREQUAL "")
    message(SEND_ERROR "linkcheck: ${library}: the check program failed to build:\n${output}")
    math(EXPR faults "${faults} + 1")
  else()
    message(SEND_ERROR "linkcheck: ${library} calls what no library below it defines:\n"
                       "${undefined}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "linkcheck: ${faults} of the libraries reach above their layer")
endif()

# Run by CPack on the staged tree before it builds the Debian package: moves the program from
# /usr/bin to /usr/games, where Debian keeps games (it still finds /usr/share/vaultkeep beside
# its folder), takes the compiler's notes out of it, compresses the man page and adds the
# compressed changelog, both with gzip -9n (no name or time stamp inside, so the bytes do not
# depend on when the package was built).
file(GLOB_RECURSE staged_programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/vaultkeep")
foreach(program ${staged_programs})
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(usr "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${program}" "${usr}/games/vaultkeep")
  file(REMOVE_RECURSE "${bin}")
  # The compiler's version notes go, as Debian's own packages lose them. Only those: the DEB
  # generator moves the debug information into the -dbgsym package after this, and strips.
  execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
                          "${usr}/games/vaultkeep" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not tidy ${usr}/games/vaultkeep")
  endif()
endforeach()
file(GLOB_RECURSE staged_pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man6/*.6")
foreach(page ${staged_pages})
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not compress ${page}")
  endif()
endforeach()
file(GLOB_RECURSE staged_copyright "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/vaultkeep/copyright")
foreach(copyright ${staged_copyright})
  get_filename_component(doc "${copyright}" DIRECTORY)
  execute_process(COMMAND gzip -9nc "${VK_DEBIAN_CHANGELOG}" OUTPUT_FILE "${doc}/changelog.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not compress the changelog into ${doc}")
  endif()
endforeach()

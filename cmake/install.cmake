# `cmake --install` (and `make install PREFIX=...`): the command, both libraries, the
# public headers (cmake/public_headers.txt), a CMake package (find_package(Kelda) -> Kelda::kelda, Kelda::kelda_static),
# a pkg-config file and the Python client.
include(CMakePackageConfigHelpers)

set(KELDA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelda)
set(KELDA_PYTHON_DIR lib/python3/dist-packages
    CACHE STRING "Where the Python client is installed, relative to the prefix")

install(TARGETS kelda_shared kelda_static EXPORT KeldaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kelda_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers are listed, not globbed: the list is the surface a program may build on.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/public_headers.txt KELDA_PUBLIC_HEADERS REGEX "^kelda/")
foreach(header ${KELDA_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()

install(EXPORT KeldaTargets NAMESPACE Kelda:: DESTINATION ${KELDA_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KeldaConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/KeldaConfig.cmake
                              INSTALL_DESTINATION ${KELDA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KeldaConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KeldaConfig.cmake ${CMAKE_BINARY_DIR}/KeldaConfigVersion.cmake
        DESTINATION ${KELDA_CMAKE_DIR})

# The pkg-config file is made at install time, so that `--prefix` is honoured.
configure_file(${CMAKE_SOURCE_DIR}/cmake/kelda.pc.in ${CMAKE_BINARY_DIR}/kelda.pc.in @ONLY)
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/kelda.pc.in\" pc)
  string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/kelda.pc\" \"\${pc}\")")
install(FILES ${CMAKE_BINARY_DIR}/kelda.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/kelda DESTINATION ${KELDA_PYTHON_DIR}
        PATTERN "__pycache__" EXCLUDE)

# The man page and the shell completions are made by the built command from the option
# tables it parses with, so they always name the options it takes.
set(KELDA_REFERENCE_DIR ${CMAKE_BINARY_DIR}/reference)
add_custom_command(
  OUTPUT ${KELDA_REFERENCE_DIR}/kelda.1 ${KELDA_REFERENCE_DIR}/kelda.bash ${KELDA_REFERENCE_DIR}/_kelda
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELDA_REFERENCE_DIR}
  COMMAND sh -c "\"$1\" help --man >\"$2/kelda.1\" && \"$1\" completion bash >\"$2/kelda.bash\" && \"$1\" completion zsh >\"$2/_kelda\""
          kelda $<TARGET_FILE:kelda_tool> ${KELDA_REFERENCE_DIR}
  DEPENDS kelda_tool
  COMMENT "Making the man page and the shell completions of kelda"
  VERBATIM)
add_custom_target(kelda_reference ALL DEPENDS ${KELDA_REFERENCE_DIR}/kelda.1
                                              ${KELDA_REFERENCE_DIR}/kelda.bash ${KELDA_REFERENCE_DIR}/_kelda)
install(FILES ${KELDA_REFERENCE_DIR}/kelda.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KELDA_REFERENCE_DIR}/kelda.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME kelda)
install(FILES ${KELDA_REFERENCE_DIR}/_kelda DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)

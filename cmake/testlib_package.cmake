# The installed face of the grading library: libtestlib.a, the public
# headers under include/testlib/ (naming each other by their own file
# names), a CMake package (find_package(testlib CONFIG), target
# testlib::testlib) and a pkg-config file, testlib.pc. A jury's check for any
# task builds against these alone; the shunting check in this tree builds
# on the same headers, through their copies in the build tree.
include(CMakePackageConfigHelpers)

set(testlib_public_headers testlib.h text_reader.h diagnostic_line.h)
foreach(header IN LISTS testlib_public_headers)
  # Copied whenever the source changes, so the build tree's include/testlib/
  # is the installed face exactly.
  configure_file(${PROJECT_SOURCE_DIR}/grading/${header}
                 ${PROJECT_BINARY_DIR}/include/testlib/${header} COPYONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/grading/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/testlib)
endforeach()

install(TARGETS testlib shunt-compare EXPORT testlibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(testlib_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/testlib)
install(EXPORT testlibTargets NAMESPACE testlib::
        DESTINATION ${testlib_cmake_dir})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/testlibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/testlibConfig.cmake
  INSTALL_DESTINATION ${testlib_cmake_dir})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/testlibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/testlibConfig.cmake
              ${PROJECT_BINARY_DIR}/testlibConfigVersion.cmake
        DESTINATION ${testlib_cmake_dir})

# A library built with the sanitizers needs them at the link of every
# program made with it.
if(SHUNT_SANITIZE)
  set(testlib_pc_sanitize " -fsanitize=address,undefined")
else()
  set(testlib_pc_sanitize "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/testlib.pc.in
               ${PROJECT_BINARY_DIR}/testlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/testlib.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cmake --install: the header, the library, a CMake package (find_package(tarvo)
# gives the imported target tarvo::tarvo) and a pkg-config file (tarvo.pc). Both
# package files find the installed tree relative to themselves, so the tree may
# be installed under any prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARVO_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/tarvo")
set(TARVO_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(TARGETS tarvo EXPORT tarvoTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/include/tarvo.h" DESTINATION include)

install(EXPORT tarvoTargets NAMESPACE tarvo:: DESTINATION "${TARVO_PACKAGE_DIR}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/tarvoConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/package/tarvoConfig.cmake" INSTALL_DESTINATION "${TARVO_PACKAGE_DIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/package/tarvoConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/package/tarvoConfig.cmake"
  "${CMAKE_BINARY_DIR}/package/tarvoConfigVersion.cmake" DESTINATION "${TARVO_PACKAGE_DIR}")

# The prefix, seen from the folder of tarvo.pc.
file(RELATIVE_PATH TARVO_PC_TO_PREFIX "/prefix/${TARVO_PKGCONFIG_DIR}" "/prefix")
configure_file("${CMAKE_CURRENT_LIST_DIR}/tarvo.pc.in" "${CMAKE_BINARY_DIR}/package/tarvo.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/package/tarvo.pc" DESTINATION "${TARVO_PKGCONFIG_DIR}")

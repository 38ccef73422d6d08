# The install folder: `cmake --install build/release --prefix FOLDER` (or
# scripts/install) lays out one folder that holds everything the studio ships:
#
#   bin/                      zarnell-studio, scenewright, lensport and the standby card lensport serves
#   share/zarnell-zovuzo/     the resource folder the programs find above their bin (shell::paths)
#   share/applications/, share/icons/hicolor/, share/metainfo/
#                             the desktop's launcher, icon and AppStream entry
#   lib/udev/rules.d/         the keypads' udev rule
#   lib/systemd/user/         the camera daemon's user unit
#   zarnell-install           the marker the updater replaces only a folder with
#
# The launcher, the user unit and the marker name the folder they were
# installed into, so they are written at install time for the prefix given
# then. CPack packages the same install (cmake/package.cmake).

install(TARGETS zarnell-studio scenewright lensport RUNTIME DESTINATION bin)
install(FILES $<TARGET_FILE_DIR:lensport>/standby.bgra DESTINATION bin)
install(FILES ${ZZ_EFFECT_PICTURE} DESTINATION share/zarnell-zovuzo/show/fx)
install(FILES packaging/NOTICE DESTINATION share/zarnell-zovuzo)
install(FILES packaging/app.zarnell.studio.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES src/streamdeck/udev/70-zarnell-zovuzo-deck.rules DESTINATION lib/udev/rules.d)

string(TIMESTAMP ZZ_RELEASE_DATE "%Y-%m-%d" UTC)
install(CODE "
  set(ZZ_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ZZ_VERSION \"${ZZ_VERSION}\")
  set(ZZ_RELEASE_DATE \"${ZZ_RELEASE_DATE}\")")
install(SCRIPT cmake/install_entries.cmake)

include(cmake/package.cmake)

# The install folder laid out from this build into a temporary prefix, and its
# Debian package (packaging/tests/install_test.py).
set(zz_install_test ${PROJECT_SOURCE_DIR}/packaging/tests/install_test.py)
add_test(NAME install_folder COMMAND Python3::Interpreter -B ${zz_install_test}
  ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${ZZ_VERSION})
# A sanitizer build's package leaves out what dpkg-shlibdeps would read from
# its programs (a minute and a half on their 0.8 GB); scripts/package reads it.
set(zz_package_test_options --package)
if(ZZ_SANITIZE)
  list(APPEND zz_package_test_options --by-hand-depends)
endif()
add_test(NAME install_package COMMAND Python3::Interpreter -B ${zz_install_test}
  ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${ZZ_VERSION}
  ${zz_package_test_options})
set_tests_properties(install_package PROPERTIES SKIP_RETURN_CODE 77)

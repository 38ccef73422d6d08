# Run by CPack on the staged install before the Debian package is made: the
# desktop's entries are copied to where the system looks for them, and the
# updater's marker is replaced by the package marker (zarnell-package), since
# the package manager owns the packaged copy: the studio's updater hands the
# newer Debian package to it instead of replacing the folder.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE markers "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/zarnell-install")
list(FILTER markers INCLUDE REGEX "${CPACK_PACKAGING_INSTALL_PREFIX}/zarnell-install$")
list(LENGTH markers found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "package entries: no single install folder under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
get_filename_component(folder "${markers}" DIRECTORY)
string(LENGTH "${folder}" folder_length)
string(LENGTH "${CPACK_PACKAGING_INSTALL_PREFIX}" prefix_length)
math(EXPR root_length "${folder_length} - ${prefix_length}")
string(SUBSTRING "${folder}" 0 ${root_length} root)
file(REMOVE "${folder}/zarnell-install")
configure_file("${CPACK_ZZ_PACKAGE_MARKER}" "${folder}/zarnell-package" @ONLY)
foreach(entry IN ITEMS
    "share/applications/app.zarnell.studio.desktop|/usr/share/applications"
    "share/icons/hicolor/scalable/apps/app.zarnell.studio.svg|/usr/share/icons/hicolor/scalable/apps"
    "share/metainfo/app.zarnell.studio.metainfo.xml|/usr/share/metainfo"
    "lib/udev/rules.d/70-zarnell-zovuzo-deck.rules|/lib/udev/rules.d"
    "lib/systemd/user/zarnell-camera.service|/usr/lib/systemd/user")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 place)
  file(COPY "${folder}/${file}" DESTINATION "${root}${place}")
endforeach()

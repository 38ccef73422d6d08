# Run by `cmake --install`: writes the entries that name the install folder
# (the launcher, the camera's user unit, the marker) and the AppStream entry
# for the prefix of this install. ZZ_SOURCE_DIR, ZZ_VERSION and
# ZZ_RELEASE_DATE come from the build (cmake/install.cmake).
set(ZZ_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(entry IN ITEMS
    "app.zarnell.studio.desktop.in|share/applications/app.zarnell.studio.desktop"
    "app.zarnell.studio.metainfo.xml.in|share/metainfo/app.zarnell.studio.metainfo.xml"
    "zarnell-camera.service.in|lib/systemd/user/zarnell-camera.service"
    "zarnell-install.in|zarnell-install")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 template)
  list(GET parts 1 target)
  message(STATUS "Installing: ${root}/${target}")
  configure_file("${ZZ_SOURCE_DIR}/packaging/${template}" "${root}/${target}" @ONLY)
endforeach()

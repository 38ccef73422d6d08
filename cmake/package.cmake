# The Debian package of the install folder (scripts/package, `cpack -G DEB`).
# It installs the folder as /opt/zarnell-zovuzo and puts the desktop's entries
# where the system looks for them (cmake/package_entries.cmake). Its
# dependencies are the packages of the shared libraries the programs link
# (dpkg-shlibdeps), and the programs' run-time helpers, which no link shows.
set(ZZ_PACKAGE_MAINTAINER "Zarnell Zovuzo <packages@zarnell.invalid>" CACHE STRING
  "The Debian package's maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnell-zovuzo)
set(CPACK_PACKAGE_VERSION "${ZZ_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zarnell Zovuzo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live-streaming studio that publishes its show as a camera")
set(CPACK_PACKAGE_DESCRIPTION
  "Composes camera, phone, screen, clip and picture sources into scenes and publishes the result as a system\
 camera; with a virtual microphone, captions, gift powers, a show director, a 3-D stage renderer and Stream\
 Deck keypads.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zarnell-zovuzo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZZ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Started or loaded at run time, so no link names them: the stage renderer's
# picture downloads (/usr/bin/curl), the phone cameras' GStreamer elements
# (webrtcbin, ICE, RTP, the decoders' parsers) and the Secret Service the
# sign-in keeps its token in; a Vulkan driver and PipeWire are used when there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "curl, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-nice")
# pkexec asks for the password when the studio hands its update to apt.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, mesa-vulkan-drivers, pipewire, xdg-utils, lsof, pkexec")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "v4l2loopback-dkms")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/packaging/deb/postinst;${PROJECT_SOURCE_DIR}/packaging/deb/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/package_entries.cmake")
# Read by that script (CPack hands it only the CPACK_ variables).
set(CPACK_ZZ_PACKAGE_MARKER "${PROJECT_SOURCE_DIR}/packaging/zarnell-package.in")
include(CPack)

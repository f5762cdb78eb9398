# Installation and the Debian package. Destinations are relative, so --prefix and
# packaging both work.
include(GNUInstallDirs)

set(GLEANFOLD_APP_ID "com.quorrin.Gleanfold")
set(data "${PROJECT_SOURCE_DIR}/data")

install(TARGETS gleanfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${data}/${GLEANFOLD_APP_ID}.desktop"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${data}/${GLEANFOLD_APP_ID}.metainfo.xml"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${data}/icons/${GLEANFOLD_APP_ID}.svg"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${data}/icons/${GLEANFOLD_APP_ID}.png"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

set(CPACK_PACKAGE_NAME gleanfold)
set(CPACK_PACKAGE_VENDOR "Quorrin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Copy web-browser bookmarks from one browser to another")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gleanfold developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies come from the libraries the program really links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window-system plugins at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)

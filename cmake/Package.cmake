# What `cmake --install` lays down on Linux, and the Debian package CPack makes of it
# (lindavar_<version>_amd64.deb). The program's path to the writer and the polkit action's
# exec.path are fixed at configure time from CMAKE_INSTALL_PREFIX: build the package with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/ci/package.sh does), the only prefix polkit reads
# actions from.

# The Linux program, where its target exists.
if(TARGET lindavar)
  install(TARGETS lindavar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(TARGETS lindavar-hosts-writer RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/lindavar
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                    WORLD_EXECUTE)

configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/org.orvanta.lindavar.policy.in
               ${CMAKE_BINARY_DIR}/packaging/org.orvanta.lindavar.policy @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.orvanta.lindavar.policy
        DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/lindavar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/lindavar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME lindavar.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/lindavar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lindavar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvanta)
set(CPACK_PACKAGE_CONTACT "Orvanta <lindavar@orvanta.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hosts file editor for blocking web sites")
# One string: strings side by side in set() make a list, joined with semicolons.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Lindavar edits /etc/hosts to block web sites: type an address, press Add, and the line is\n"
       "in the hosts file at once, saved safely. The window runs as the user; saving asks for the\n"
       "administrator's password through polkit.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Saving goes through pkexec; polkitd decides and keeps the consent. Every text of the window is
# Chinese, and a desktop set up in another language may have no font that shows it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "pkexec, polkitd, fonts-wqy-microhei | fonts-wqy-zenhei | fonts-noto-cjk")
# Without Qt's Wayland platform plugin a Wayland session (GNOME's default) runs the window through
# XWayland, upscaled and blurred on a scaled screen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, qt6-wayland")
include(CPack)

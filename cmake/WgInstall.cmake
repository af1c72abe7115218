# Installing: the programs and what they read beside them in lib/wingledger (read-only once
# installed; every per-user file goes to the desktop's own folders), commands in bin, desktop
# entries and icons; a Debian package through CPack.
include(GNUInstallDirs)
set(WG_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/wingledger)
set(WG_PROGRAMS wingldgr wgdutil WGAccess wgcli)

install(TARGETS ${WG_PROGRAMS} RUNTIME DESTINATION ${WG_PROGRAM_DIR})
set(WG_SHIPPED wingldgr.ads DataTemp.zip REPORTS.wgt TABLE.wgt FIELD.wgt JOIN.wgt)
foreach(file ${WG_SHIPPED})
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${file} DESTINATION ${WG_PROGRAM_DIR})
endforeach()
install(FILES ${WG_LOG_FORMS} DESTINATION ${WG_PROGRAM_DIR})
install(FILES ${WG_REPORT_TEMPLATES} DESTINATION ${WG_PROGRAM_DIR}/Reports)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${WG_PROGRAM_DIR}/help)

# The commands: links in bin to the programs beside their files.
foreach(program ${WG_PROGRAMS})
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${WG_PROGRAM_DIR}/${program}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
endforeach()

foreach(entry wingledger wingledger-datamanager wingledger-access)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${entry}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${entry}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

set(CPACK_PACKAGE_NAME wingledger)
set(CPACK_PACKAGE_VENDOR "Wingledger")
set(CPACK_PACKAGE_CONTACT "Wingledger support <support@wingledger.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operational records of a FAR Part 135 air-charter operator")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

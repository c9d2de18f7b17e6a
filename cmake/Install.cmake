# make install: the program finds its symbol sheet and print helper beside
# its own executable, so they live together in lib/tovelka; bin/ holds links.
include(GNUInstallDirs)
set(TOVELKA_APPDIR ${CMAKE_INSTALL_LIBDIR}/tovelka)

install(TARGETS tovelka tovelka-render BrevadiPrintHelper RUNTIME DESTINATION ${TOVELKA_APPDIR})
install(FILES "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/記号１.png" DESTINATION ${TOVELKA_APPDIR})
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program tovelka tovelka-render)
    file(CREATE_LINK \"../${TOVELKA_APPDIR}/\${program}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\" SYMBOLIC)
  endforeach()
")
install(FILES ${CMAKE_SOURCE_DIR}/data/tovelka.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tovelka.png"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

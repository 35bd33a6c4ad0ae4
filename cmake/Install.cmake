# What `cmake --install` adds beside the programs, so that Quillmarrow appears in the desktop's
# menu and file managers offer it for pictures: the freedesktop desktop entry, the AppStream
# metainfo, the icon at the hicolor theme's usual sizes, the man page and the licence, and then
# the desktop's MIME cache brought up to date.
#
# The programs and the converter are installed next to their targets: quillmarrow and
# quillmarrow-sketch into bin/, libquilmarrow.so into lib/quillmarrow/, which is where the
# program looks for it (../lib/quillmarrow from its own folder). That relative place only
# holds while the programs stay in bin/.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
    message(WARNING "CMAKE_INSTALL_BINDIR is ${CMAKE_INSTALL_BINDIR}: the installed program looks for "
        "its converter in ../lib/quillmarrow beside that folder and will not find it")
endif()

# The desktop entry names the program by the absolute path it is installed at, known only when
# the install runs (its --prefix): completed then from data/quillmarrow.desktop.
install(CODE "set(quillmarrow_desktop_template \"${PROJECT_SOURCE_DIR}/data/quillmarrow.desktop\")
    set(quillmarrow_desktop_staging \"${PROJECT_BINARY_DIR}/installed-desktop-entry\")
    set(quillmarrow_install_bindir \"${CMAKE_INSTALL_BINDIR}\")
    set(quillmarrow_install_datadir \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/data/org.quillmarrow.quillmarrow.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# At 32 x 32 the icon the window shows is the one the menu shows; the other sizes are rendered
# from the scalable one (data/icons/render.sh).
install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/quillmarrow.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
foreach(size 16 22 24 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quillmarrow-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillmarrow.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quillmarrow.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmarrow.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence, with the documentation as the programs' notices say.
install(FILES ${PROJECT_SOURCE_DIR}/COPYING DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmarrow)

# The command-line companion's manual page and its bash completion, where bash-completion
# looks for completions it loads on demand.
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmarrow-sketch.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmarrow-sketch.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME quillmarrow-sketch)

# File managers that read the desktop's MIME cache (GIO's, for one) offer the program under
# "Open with" only once that cache lists its entry, so the install updates it when
# update-desktop-database is there. A staged install (DESTDIR) is left alone: packagers run it
# on the target system, in their packages' triggers.
install(CODE "set(quillmarrow_applications_dir \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        cmake_path(ABSOLUTE_PATH quillmarrow_applications_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
        find_program(quillmarrow_update_desktop_database update-desktop-database)
        if(quillmarrow_update_desktop_database)
            message(STATUS "Updating the desktop's MIME cache in ${quillmarrow_applications_dir}")
            execute_process(COMMAND "${quillmarrow_update_desktop_database}" -q "${quillmarrow_applications_dir}"
                RESULT_VARIABLE quillmarrow_update_result)
            if(NOT quillmarrow_update_result EQUAL 0)
                message(WARNING "update-desktop-database ${quillmarrow_applications_dir} failed "
                    "(${quillmarrow_update_result}): file managers may not offer Quillmarrow under \"Open with\"")
            endif()
        endif()
    endif()
]])

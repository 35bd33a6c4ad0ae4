# Run by `cmake --install` (install(SCRIPT) in Install.cmake): installs the desktop entry with
# its Exec naming the program by its absolute installed path, so that the desktop's menu and
# "Open with" start it whether or not the bin folder is on the PATH of the session (a first
# login often lacks ~/.local/bin). The path is the final one: CMAKE_INSTALL_PREFIX as the
# install gives it (--prefix), without DESTDIR, which only stages the files for a package.
#
# Set before this runs: quillmarrow_desktop_template (the entry with "Exec=quillmarrow %f"),
# quillmarrow_desktop_staging (a folder of the build tree for the copy made here),
# quillmarrow_install_bindir and quillmarrow_install_datadir (as GNUInstallDirs has them).

set(quillmarrow_program "${quillmarrow_install_bindir}/quillmarrow")
cmake_path(ABSOLUTE_PATH quillmarrow_program BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)

# A line break would end the Exec line; no quoting can carry one.
if(quillmarrow_program MATCHES "[\n\r]")
    message(FATAL_ERROR "The install prefix ${CMAKE_INSTALL_PREFIX} holds a line break; the desktop entry "
        "cannot name a program there")
endif()

# The freedesktop.org Desktop Entry format's rules for Exec: an argument holding a reserved character is
# quoted whole, with ", `, $ and \ escaped by a backslash inside the quotes; a literal % is %%;
# then the value's own string escapes double every backslash once more.
set(quillmarrow_exec "${quillmarrow_program}")
if(quillmarrow_exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" quillmarrow_exec "${quillmarrow_exec}")
    string(REPLACE "\"" "\\\"" quillmarrow_exec "${quillmarrow_exec}")
    string(REPLACE "`" "\\`" quillmarrow_exec "${quillmarrow_exec}")
    string(REPLACE "$" "\\$" quillmarrow_exec "${quillmarrow_exec}")
    set(quillmarrow_exec "\"${quillmarrow_exec}\"")
endif()
string(REPLACE "%" "%%" quillmarrow_exec "${quillmarrow_exec}")
string(REPLACE "\\" "\\\\" quillmarrow_exec "${quillmarrow_exec}")

file(READ "${quillmarrow_desktop_template}" quillmarrow_entry)
string(FIND "${quillmarrow_entry}" "\nExec=quillmarrow %f\n" quillmarrow_exec_at)
if(quillmarrow_exec_at EQUAL -1)
    message(FATAL_ERROR "${quillmarrow_desktop_template} has no line \"Exec=quillmarrow %f\" to complete")
endif()
string(REPLACE "\nExec=quillmarrow %f\n" "\nExec=${quillmarrow_exec} %f\n" quillmarrow_entry "${quillmarrow_entry}")

# Written in the build tree and installed from there, so that the install lists it in
# install_manifest.txt and DESTDIR applies as to every other file.
file(MAKE_DIRECTORY "${quillmarrow_desktop_staging}")
file(WRITE "${quillmarrow_desktop_staging}/quillmarrow.desktop" "${quillmarrow_entry}")
set(quillmarrow_applications "${quillmarrow_install_datadir}/applications")
cmake_path(ABSOLUTE_PATH quillmarrow_applications BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
file(INSTALL DESTINATION "${quillmarrow_applications}" TYPE FILE
    FILES "${quillmarrow_desktop_staging}/quillmarrow.desktop")

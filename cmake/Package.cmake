# The station's Debian package: `cmake --build <dir> --target package` makes
# <name>_<version>_amd64.deb from what the build made (the station library, the OPC library,
# erp-host, line-sim, station-db), with their manual pages, the console's desktop entry, the
# package's documents and the OPC UA bridge (bundled by tools/opc). The demo plant and its label
# layouts are compiled into the tools.

# The manual pages are made from each tool's --help and --version when it is installed.
set(STATION_PACKAGED_TOOLS erp-host line-sim station-db)
set(STATION_TOOL_SUMMARY_erp-host "stands in for the ERP host: runs the station's console and lines")
set(STATION_TOOL_SUMMARY_line-sim "plays the devices and label printer of one line of the station")
set(STATION_TOOL_SUMMARY_station-db "creates and queries the station's stand-in ERP database")
find_program(STATION_HELP2MAN help2man)
set(STATION_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(tool IN LISTS STATION_PACKAGED_TOOLS)
    install(CODE "
        if(NOT EXISTS \"${STATION_HELP2MAN}\")
            message(FATAL_ERROR \"help2man is needed for the manual pages (apt-get install help2man)\")
        endif()
        file(MAKE_DIRECTORY \"${STATION_MAN_DIR}\")
        execute_process(
            COMMAND \"${STATION_HELP2MAN}\" --no-info --no-discard-stderr
                    --name \"${STATION_TOOL_SUMMARY_${tool}}\"
                    --output \"${STATION_MAN_DIR}/${tool}.1\" \"$<TARGET_FILE:${tool}>\"
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND gzip -9nf \"${STATION_MAN_DIR}/${tool}.1\"
                        COMMAND_ERROR_IS_FATAL ANY)")
    install(FILES ${STATION_MAN_DIR}/${tool}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The console's desktop entry, and the documents every Debian package carries.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${STATION_PACKAGE_NAME}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(STATION_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${STATION_PACKAGE_NAME})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${STATION_DOC_DIR})
set(CPACK_PACKAGE_CONTACT "Production station developers <estacao@orvex.invalid>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")
string(TIMESTAMP STATION_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
install(CODE "execute_process(COMMAND gzip -9nc \"${CMAKE_CURRENT_BINARY_DIR}/changelog\"
                              OUTPUT_FILE \"${CMAKE_CURRENT_BINARY_DIR}/changelog.gz\"
                              COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${STATION_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${STATION_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "automated production station of a meat-plant ERP")
# The summary is the control file's first line; this text follows it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The station library the ERP host loads reads the boxes that pass a weighing
point (conveyors over TCP, a PLC through the OPC library, a barcode reader with
a serial or IP scale), checks them, stores their stock entries and prints their
labels in ZPL.
.
The package also holds erp-host, which stands in for the ERP host, line-sim,
which plays a line's devices, and station-db, which makes the stand-in ERP
database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from what the binaries link; the label pictures draw with the
# DejaVu fonts, the OPC UA bridge runs on Node.js, and the error sound plays through aplay.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, nodejs (>= 18)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "alsa-utils, cups")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# Where the station installs: the FHS paths of a Debian system. The package is named after
# the station (a Debian name takes no underscore); its private folder holds the libraries that
# are loaded at run time rather than linked: the station library and the OPC library.
include(GNUInstallDirs)
# Debian's multiarch folder, lib/<triplet>, whatever the prefix: GNUInstallDirs gives it only
# under /usr, and Qt's package has already run it with the default prefix /usr/local.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
string(REPLACE "_" "-" STATION_PACKAGE_NAME ${PROJECT_NAME})
set(STATION_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/${STATION_PACKAGE_NAME})

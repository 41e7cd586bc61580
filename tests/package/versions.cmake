# SPDX-License-Identifier: GPL-3.0-or-later
# The version every shipped file gives agrees with the project's: the Debian
# package's (debian/changelog, less a Debian revision), the newest release of
# the AppStream data that is not a development one (the next release, listed
# while it is made) and the manual page's.
#
#   cmake -DVERSION=<project version> -DSOURCE=<source root> -P versions.cmake
cmake_minimum_required(VERSION 3.21)

file(STRINGS ${SOURCE}/debian/changelog changelog LIMIT_COUNT 1)
string(REGEX MATCH "^orvalis \\(([0-9]+:)?([^)-]+)(-[^)]+)?\\)" matched "${changelog}")
set(found_debian "${CMAKE_MATCH_2}")

file(READ ${SOURCE}/resources/org.orvalis.orvalis.metainfo.xml metainfo)
string(REGEX MATCHALL "<release [^>]*>" releases "${metainfo}")
set(found_appstream)
foreach(release IN LISTS releases)
    if(NOT release MATCHES "type=\"development\"")
        string(REGEX MATCH "version=\"([^\"]+)\"" matched "${release}")
        set(found_appstream "${CMAKE_MATCH_1}")
        break()
    endif()
endforeach()

file(STRINGS ${SOURCE}/resources/orvalis.1 title REGEX "^\\.TH ")
string(REGEX MATCH "\"Orvalis ([^\"]+)\"" matched "${title}")
set(found_manual "${CMAKE_MATCH_1}")

set(wrong)
foreach(where debian appstream manual)
    if(NOT found_${where} STREQUAL VERSION)
        list(APPEND wrong "${where} says '${found_${where}}'")
    endif()
endforeach()
if(wrong)
    list(JOIN wrong ", " wrong)
    message(FATAL_ERROR "The project is version ${VERSION}, but ${wrong}")
endif()
message(STATUS "debian/changelog, the AppStream release and the manual page say ${VERSION}")

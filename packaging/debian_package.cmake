# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: everything `cmake --install` puts in place, under /usr, with Debian's
# copyright file and changelog beside it. The dependencies come from the libraries the program
# links (dpkg-shlibdeps), plus the two things Qt loads at run time that no link shows: the
# platform plugins, without which no window opens, and Qt's Arabic words.
#   cpack --preset release

set(NADRASIL_DEBIAN_VERSION ${PROJECT_VERSION}-1)
execute_process(
  COMMAND date -u -R -d ${NADRASIL_RELEASE_DATE}
  OUTPUT_VARIABLE NADRASIL_RELEASE_DATE_RFC2822
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY
)
configure_file(debian/copyright.in debian/copyright @ONLY)
configure_file(debian/changelog.in debian/changelog @ONLY)
set(debian_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
nadrasil_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog ${debian_changelog})
add_custom_target(nadrasil_debian_changelog ALL DEPENDS ${debian_changelog})
# Only the package has them: a plain install leaves Debian's files out.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${debian_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nadrasil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${NADRASIL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the book Nadrasil on Qur'an recitation")
# Lines of the extended description as dpkg shows them: at most 80 columns, an empty one
# between paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Nadrasil is a short didactic poem in Arabic on points of Qur'an recitation,"
  "with a prose commentary, in twenty-two chapters."
  ""
  "This program is the book. Its main window is the table of contents; a click"
  "on a chapter opens a window with the chapter's verses, its commentary and a"
  "small control that plays a recording of the verses recited. The interface"
  "is in Arabic and can be read with a screen reader."
  ""
  "Every picture, text and recording is built into the program: it needs no"
  "files, settings or network, and saves nothing."
)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package of the program's files and Debian's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NADRASIL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so no link shows them to dpkg-shlibdeps: Qt's platform plugins, Qt's Arabic
# words, libavcodec and libavutil, whose packages are named by the major versions the reader was
# built against (it opens libavcodec.so.MAJOR), the sound server's client library (libpulse.so.0)
# and SoundTouch's C interface (libSoundTouchDll.so.1).
string(REGEX MATCH "^[0-9]+" avcodec_major "${FFMPEG_libavcodec_VERSION}")
string(REGEX MATCH "^[0-9]+" avutil_major "${FFMPEG_libavutil_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, libavcodec${avcodec_major}, libavutil${avutil_major}, libpulse0, libsoundtouch1")

include(CPack)

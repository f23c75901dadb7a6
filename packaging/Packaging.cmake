# The Debian package, built with CPack by scripts/package.sh. Dependencies
# come from the libraries the programs link (dpkg-shlibdeps) plus the Qt
# plugins they load at run time, which no linker sees.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR Kelvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvara <vantrel@kelvara.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make MP3 CDs from WAV, MP3, WMA, OGG and APE files")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kelvara.example/vantrel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG icon engine and image plugin draw the window icons; the platform
# themes let the file dialogs follow the desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Vantrel gathers audio files into a tracks list, converts every marked track
to MP3 with the settings and ID3 tags chosen per track, checks the total
against the free space of the blank disc and writes all tracks as files to
the disc (ISO 9660 with Joliet and Rock Ridge). Without an optical drive it
writes the disc into an ISO image file.

Beside the burner it offers an audio converter, an ID3v1 and ID3v2 tag
editor, reports of the tracks list, a notes window, an audio file browser
and vantrel-cli, which does the same from a terminal.")

# Debian policy: a compressed change log and the copyright file under
# /usr/share/doc/vantrel.
set(VANTREL_PACKAGE_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
execute_process(COMMAND date -u -R -d "${VANTREL_RELEASE_DATE}"
  OUTPUT_VARIABLE VANTREL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in"
  "${PROJECT_BINARY_DIR}/packaging/changelog.Debian" @ONLY)
add_custom_command(
  OUTPUT "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz"
  COMMAND gzip -9 -n -c "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
          > "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz"
  DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
  VERBATIM)
add_custom_target(vantrel_package_docs ALL DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz")
install(FILES "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz" "${CMAKE_CURRENT_LIST_DIR}/copyright"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

include(CPack)

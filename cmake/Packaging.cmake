# The desktop integration (menu entry, icon, manual pages) and the Debian package that
# scripts/package builds with CPack: dist/vormid_<version>-<release>_<arch>.deb.
include(GNUInstallDirs)
# Installed folders are 0755 whatever the umask of the machine that builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VORMID_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VORMID_GENERATED_DIR ${PROJECT_BINARY_DIR}/packaging)

# The menu icon is the program's own picture, drawn at build time by the function the
# windows use, at the usual sizes of the hicolor theme.
set(VORMID_ICON_SIZES 16 22 24 32 48 64 128 256 512)
qt_add_executable(vormid-icons ${VORMID_PACKAGING_DIR}/IconExport.cpp ${PROJECT_SOURCE_DIR}/src/app/DocumentIcon.cpp)
target_include_directories(vormid-icons PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vormid-icons PRIVATE Qt6::Gui)
set(icon_files)
foreach(size IN LISTS VORMID_ICON_SIZES)
  list(APPEND icon_files ${VORMID_GENERATED_DIR}/icons/${size}x${size}/apps/vormid.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND vormid-icons ${VORMID_GENERATED_DIR}/icons ${VORMID_ICON_SIZES}
  DEPENDS vormid-icons
  COMMENT "Drawing the menu icon")

# Manual pages carry the project's version; they and the changelog go compressed as
# Debian wants them: gzip -9n (no name, no time stamp).
find_program(GZIP gzip REQUIRED)
set(compressed_files)
function(vormid_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${GZIP} -9n -c ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
  set(compressed_files ${compressed_files} ${target} PARENT_SCOPE)
endfunction()
foreach(page vormid vormid-cli)
  configure_file(${VORMID_PACKAGING_DIR}/${page}.1.in ${VORMID_GENERATED_DIR}/${page}.1 @ONLY)
  vormid_gzip(${VORMID_GENERATED_DIR}/${page}.1 ${VORMID_GENERATED_DIR}/${page}.1.gz)
endforeach()
vormid_gzip(${VORMID_PACKAGING_DIR}/changelog ${VORMID_GENERATED_DIR}/changelog.Debian.gz)
add_custom_target(vormid-desktop-files ALL DEPENDS ${icon_files} ${compressed_files})

install(FILES ${VORMID_PACKAGING_DIR}/vormid.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS VORMID_ICON_SIZES)
  install(FILES ${VORMID_GENERATED_DIR}/icons/${size}x${size}/apps/vormid.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VORMID_GENERATED_DIR}/vormid.1.gz ${VORMID_GENERATED_DIR}/vormid-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VORMID_PACKAGING_DIR}/copyright ${VORMID_GENERATED_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vormid)
install(FILES ${VORMID_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vormid)

# The package's version is the project's, with the Debian release after it; the changelog's
# latest entry must name the same.
set(VORMID_DEBIAN_RELEASE 1)
file(STRINGS ${VORMID_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vormid \\(${PROJECT_VERSION}-${VORMID_DEBIAN_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not for ${PROJECT_VERSION}-${VORMID_DEBIAN_RELEASE}: ${changelog_head}")
endif()

# The AppStream description that software centres list the program by: its component is named
# after the maintainer's domain, and its release is the changelog's latest entry.
set(VORMID_APPSTREAM_ID org.example.vormid)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORMID_PACKAGING_DIR}/changelog)
file(STRINGS ${VORMID_PACKAGING_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ", ([0-9]+) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in the latest entry's trailer: ${changelog_trailer}")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH ${release_month} length)
if(length EQUAL 1)
  set(release_month 0${release_month})
endif()
string(LENGTH ${release_day} length)
if(length EQUAL 1)
  set(release_day 0${release_day})
endif()
set(VORMID_RELEASE_DATE ${release_year}-${release_month}-${release_day})
set(VORMID_METAINFO ${VORMID_GENERATED_DIR}/${VORMID_APPSTREAM_ID}.metainfo.xml)
configure_file(${VORMID_PACKAGING_DIR}/vormid.metainfo.xml.in ${VORMID_METAINFO} @ONLY)
install(FILES ${VORMID_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vormid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vormid developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "office documents from Word templates")
set(CPACK_PACKAGE_DESCRIPTION
"Vormid keeps a catalogue of Word (.docx) templates. A client template holds
anchors <q1>, <q2>, ... that the user fills in a window; the filled document
is written into the user's document folder. Standard documents are copied as
they are. New templates are registered with their categories and fields.
.
The interface is in Russian. The package also holds vormid-cli, a command-line
tool for the same catalogue and for filling documents without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VORMID_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vormid developers <vormid@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from the binaries (dpkg-shlibdeps); what is loaded later cannot be seen
# there: Qt's plugins (the SQLite driver, the platform plugins xcb, wayland, offscreen) and the
# libraries loaded when first called (base/LaterLibrary.h): libpq, SQLite, libcsv, libmdb.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, libpq5, libsqlite3-0, libcsv3, libmdb3")
# Opening a saved document for the user goes through xdg-open; Qt's own dialogs speak
# Russian with Qt's translations; PDF output and printing need LibreOffice and CUPS's lp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "xdg-utils, qt6-translations-l10n, libreoffice-writer | libreoffice-writer-nogui, cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# `make package`: a Debian package on Linux, a disk image with Quorvane.app on macOS.
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane <feedback@quorvane.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Relink Final Cut Pro timeline clips to new media")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorvane.app/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
    set(CPACK_PACKAGE_FILE_NAME "Quorvane-${PROJECT_VERSION}")
    set(CPACK_DMG_VOLUME_NAME "Quorvane ${PROJECT_VERSION}")
    set(CPACK_DMG_FORMAT UDZO)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvane_VERSION_ARCH.deb
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvane <feedback@quorvane.app>")
    set(CPACK_DEBIAN_PACKAGE_SECTION video)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries come from the binaries; Qt's platform plugins are loaded at run time.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme")
    # CPack puts the summary above as the first line; this is the long description.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvane rewrites an FCPXML file exported from Final Cut Pro so that the
timeline's offline or proxy clips point at new media: camera originals,
conformed files or media from another edit system.
.
Open an Event XML export, pair each target clip with its replacement (by
hand, or automatically by file name stem and compatible frame rate),
review the warnings of each pair (frame rate, format, timecode, clips that
would fall outside the new media) and save a new FCPXML file to import
back into Final Cut Pro. Clips inside compound and multicam clips are
relinked too, and an optional timecode shift keeps every edit, marker and
keyframe in place. Everything else in the file stays byte for byte as it
was.
.
The package holds the desktop application (quorvane) and the command-line
tool for batch jobs and pipelines (quorvane-cli), which can also write a
report of every change as CSV or JSON.")
endif()

include(CPack)

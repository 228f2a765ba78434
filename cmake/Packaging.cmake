# The Debian package (cpack -G DEB): the program, the simulator and the desktop files.
set(CPACK_PACKAGE_NAME hx-ms-scope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "HX-MS-Scope developers <hx-ms-scope@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "service and visualisation program for the HX-MS laser-light measuring system")
set(CPACK_PACKAGE_DESCRIPTION
    "Connects to the evaluation electronics of two CCD line sensors (MASTER and SLAVE) over one
RS-232 line: identification, live values and graphs, intensity profiles, parameter sets,
recorder and calibration tables. Includes hxms-sim, a simulated sensor on a pseudo-terminal.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)
# The shared libraries (Qt 6, libstdc++) come from dpkg-shlibdeps. What is loaded at run time
# without being linked is named here: Qt's platform plugins (xcb, wayland) and the font the
# panels are laid out with.
find_program(HX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(HX_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
else()
    # Without dpkg-dev the list is spelt out (Debian 12's names).
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libmosquitto1, libprotobuf-lite32, zlib1g, qt6-qpa-plugins, fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
# The plant link publishes to an MQTT broker; the broker and its clients are for trying it out.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mosquitto, mosquitto-clients")
include(CPack)

# Installation as Debian users expect it, and the two .debs that CPack makes of it (cpack -G
# DEB; scripts/check-package builds and checks them). Included at the end of the top-level
# CMakeLists.txt, after every program's folder, so that `if(TARGET velmora)` sees the wizard.
#
# Two install components, one package each:
#   headless -> velmora-build: the command, the navigation pictures (share/velmora/images), its
#               man page and the example; needs libcurl but no Qt.
#   wizard   -> velmora: the window, its man page, desktop entry, icon and AppStream metainfo;
#               depends on velmora-build for the pictures.
# The programs and pictures install themselves (cli/, ui/, data/); this adds the rest.
include(GNUInstallDirs)

set(VELMORA_APP_ID org.velmora.Velmora)
set(VELMORA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Debian keeps man pages and changelogs compressed, without a time stamp in the gzip header.
function(velmora_gzip source destination_dir component)
    get_filename_component(name ${source} NAME)
    set(output ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    if(NOT TARGET velmora_gzip_${name})
        add_custom_command(OUTPUT ${output}
            COMMAND sh -c "gzip -9nc '${source}' > '${output}'"
            DEPENDS ${source}
            VERBATIM)
        add_custom_target(velmora_gzip_${name} ALL DEPENDS ${output})
    endif()
    install(FILES ${output} DESTINATION ${destination_dir} COMPONENT ${component})
endfunction()

# Every package has its copyright and changelog in its own documentation folder.
function(velmora_package_docs component package)
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${package})
    velmora_gzip(${VELMORA_PACKAGING_DIR}/changelog ${doc_dir} ${component})
    install(FILES ${VELMORA_PACKAGING_DIR}/copyright DESTINATION ${doc_dir} COMPONENT ${component})
endfunction()

# Debian strips programs of their symbols and of the .comment and .note sections (dh_strip);
# CPack's own strip leaves those sections. Only when the install strips (cpack, --strip).
function(velmora_install_strip component program)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT ${component})
endfunction()

velmora_gzip(${VELMORA_PACKAGING_DIR}/velmora-build.1 ${CMAKE_INSTALL_MANDIR}/man1 headless)
velmora_package_docs(headless velmora-build)
velmora_install_strip(headless velmora-build)
install(FILES ${PROJECT_SOURCE_DIR}/examples/harbor-lane/state.json ${PROJECT_SOURCE_DIR}/examples/harbor-lane/soap-box.jpg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-build/examples/harbor-lane COMPONENT headless)

# The wizard (ui/, target velmora) installs itself; what a desktop needs to show and start it
# comes with it. Without Qt only velmora-build is built and packaged.
set(VELMORA_ICON_SIZES 16 32 48 64 128 256)
if(TARGET velmora)
    velmora_gzip(${VELMORA_PACKAGING_DIR}/velmora.1 ${CMAKE_INSTALL_MANDIR}/man1 wizard)
    velmora_package_docs(wizard velmora)
    velmora_install_strip(wizard velmora)
    install(FILES ${VELMORA_PACKAGING_DIR}/${VELMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT wizard)
    install(FILES ${VELMORA_PACKAGING_DIR}/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT wizard)
    foreach(size ${VELMORA_ICON_SIZES})
        set(icon ${PROJECT_SOURCE_DIR}/data/pictures/icon-${size}.png)
        if(EXISTS ${icon})
            install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${VELMORA_APP_ID}.png COMPONENT wizard)
        endif()
    endforeach()
endif()

# The .debs: their library dependencies are read off the programs (dpkg-shlibdeps) and added to
# the ones named here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL headless)
if(TARGET velmora)
    list(APPEND CPACK_COMPONENTS_ALL wizard)
endif()
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <developers@velmora.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.velmora.example/)
set(CPACK_DEBIAN_PACKAGE_SOURCE velmora)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_HEADLESS_PACKAGE_NAME velmora-build)
# libvips is loaded only to size the product picture of phone-ready pages; without it those
# pages are written without the picture and CREATE says why.
set(CPACK_DEBIAN_HEADLESS_PACKAGE_RECOMMENDS libvips42)
set(CPACK_COMPONENT_HEADLESS_DESCRIPTION [[
write and publish a small sales web site without a window
velmora-build writes the ready-made sales web site of the Velmora wizard
from a state or profile file, without a window: seven linked pages and
their pictures in one folder. It also uploads the site by FTP and submits
it to search engines, on the same code as the wizard. It needs no
graphical session.]])

set(CPACK_DEBIAN_WIZARD_PACKAGE_NAME velmora)
# The window's layout is measured in the units of DejaVu Sans Condensed; Qt finds its
# window-system plugins at run time, so no library dependency names them; pages open in the
# browser through xdg-open.
set(CPACK_DEBIAN_WIZARD_PACKAGE_DEPENDS
    "velmora-build (= ${PROJECT_VERSION}), qt6-qpa-plugins, fonts-dejavu-extra")
set(CPACK_DEBIAN_WIZARD_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_COMPONENT_WIZARD_DESCRIPTION [[
wizard that builds a small sales web site for one product
Velmora builds a ready-made sales web site for one product: the owner types
the texts, picks a picture and a design, and CREATE writes seven linked pages
and their pictures into one folder, ready to preview, upload by FTP and
announce.]])

set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

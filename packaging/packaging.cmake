# Desktop integration and packages: the application icon rendered at build time by the
# brand badge's painter, the desktop entry, the macOS bundle and the Debian package.

include(GNUInstallDirs)

set(ORVALIS_APP_ID orvalis-viewer)
set(ORVALIS_ICON_SIZES 16 32 48 64 128 256 512)
set(ORVALIS_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

add_executable(render-app-icon ${CMAKE_CURRENT_LIST_DIR}/render_app_icon.cpp)
target_link_libraries(render-app-icon PRIVATE orvalis_viewer_core)
target_compile_options(render-app-icon PRIVATE -Wall -Wextra)

# A build tool: leaks of the libraries it uses at exit do not matter here.
set(ORVALIS_TOOL_ENV ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)

set(icon_files)
foreach(side ${ORVALIS_ICON_SIZES})
  list(APPEND icon_files ${ORVALIS_ICON_DIR}/${side}x${side}/apps/${ORVALIS_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${ORVALIS_TOOL_ENV} $<TARGET_FILE:render-app-icon> --hicolor ${ORVALIS_ICON_DIR} ${ORVALIS_ICON_SIZES}
  DEPENDS render-app-icon
  COMMENT "Rendering the application icon"
  VERBATIM)
add_custom_target(app_icons ALL DEPENDS ${icon_files})

set(ORVALIS_DESKTOP_FILE ${CMAKE_BINARY_DIR}/${ORVALIS_APP_ID}.desktop)
get_target_property(orvalis_output_name orvalis-viewer OUTPUT_NAME)
if(NOT orvalis_output_name)
  set(orvalis_output_name orvalis-viewer)
endif()
set(ORVALIS_EXECUTABLE ${orvalis_output_name})
# What the program does, in one line: the desktop entry's comment and the package's summary.
set(ORVALIS_SUMMARY "Leitor de PDF com zoom, modo mão, lista de páginas e seleção de texto")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvalis-viewer.desktop.in ${ORVALIS_DESKTOP_FILE} @ONLY)

if(APPLE)
  set(iconset ${CMAKE_BINARY_DIR}/${ORVALIS_APP_ID}.iconset)
  set(icns ${CMAKE_BINARY_DIR}/${ORVALIS_APP_ID}.icns)
  add_custom_command(
    OUTPUT ${icns}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${iconset}
    COMMAND ${ORVALIS_TOOL_ENV} $<TARGET_FILE:render-app-icon> --iconset ${iconset}
    COMMAND iconutil -c icns -o ${icns} ${iconset}
    DEPENDS render-app-icon
    COMMENT "Rendering the application icon set"
    VERBATIM)
  target_sources(orvalis-viewer PRIVATE ${icns})
  set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  if(TARGET orvalis_qpdf_parser)
    # The second parser's module travels in the bundle, where the program's library path
    # points.
    add_dependencies(orvalis-viewer orvalis_qpdf_parser)
    add_custom_command(TARGET orvalis-viewer POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:orvalis-viewer>/PlugIns
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:orvalis_qpdf_parser> $<TARGET_BUNDLE_CONTENT_DIR:orvalis-viewer>/PlugIns/
      VERBATIM)
  endif()
  set_target_properties(orvalis-viewer PROPERTIES
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in
    MACOSX_BUNDLE_BUNDLE_NAME "Orvalis Viewer"
    MACOSX_BUNDLE_EXECUTABLE_NAME ${orvalis_output_name}
    MACOSX_BUNDLE_GUI_IDENTIFIER br.com.tavrinor.orvalis.viewer
    MACOSX_BUNDLE_ICON_FILE ${ORVALIS_APP_ID}.icns
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION})
else()
  install(FILES ${ORVALIS_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(side ${ORVALIS_ICON_SIZES})
    install(FILES ${ORVALIS_ICON_DIR}/${side}x${side}/apps/${ORVALIS_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
  endforeach()
endif()

# Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME ${ORVALIS_APP_ID})
set(CPACK_PACKAGE_VENDOR "Tavrinor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ORVALIS_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION
    "Orvalis Viewer abre um documento PDF por vez e mostra suas páginas numa coluna contínua, com zoom, modo mão, barra lateral de páginas e seleção de texto.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${ORVALIS_WEBSITE_URL})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Orvalis Viewer")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrinor <orvalis@tavrinor.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform is a plug-in, which the libraries' scan cannot see: without it the
# program runs through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_GENERATOR DEB)
include(CPack)

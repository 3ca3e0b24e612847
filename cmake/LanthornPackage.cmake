# CPack: a Debian package of the install tree. Dependencies come from the linked shared
# libraries; the QML modules the views import are loaded at run time, so they are named.
set(CPACK_PACKAGE_NAME lanthorn)
set(CPACK_PACKAGE_VENDOR "Lanthorn")
set(CPACK_PACKAGE_CONTACT "Lanthorn developers <developers@lanthorn.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see your background tasks, what they cost and whether they did their job")
set(CPACK_PACKAGE_DESCRIPTION
    "Lanthorn (晓灯簿) lists the launchd agents and local Codex automations that run under your
account, what each costs and whether it updated the file it must update every day, and lets
you record a project, purpose, effect of stopping it, token threshold and daily file for each.
It only reads: it never runs, stops, edits or schedules a task.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(APPLE)
  # The bundle and its .dmg come from macdeployqt (./dev.sh package), not from CPack.
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel")
  # The Chinese face, the symbol icons and Qt's own Chinese button texts.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, adwaita-icon-theme, qt6-translations-l10n")
endif()

include(CPack)

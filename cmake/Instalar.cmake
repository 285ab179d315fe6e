# SPDX-License-Identifier: GPL-3.0-or-later
# Installing for one user, in two parts, each with its own prefix:
#   programa    the program folder (the executable, the help file, the sounds), where the
#               program also keeps the user's syllabi; prefix: that folder.
#   escritorio  the menu entry and the icon; prefix: the user's data folder (~/.local/share).
# ./instalar runs both; nothing here ever names a syllabus, so an upgrade leaves them alone.

# The program as the user runs it: executable, sounds and help file.
if(NOT TARGET programa)
  add_custom_target(programa DEPENDS zorval zorval_visor zorval_impresora zorval_sonido zorval_examen)
  foreach(parte zorval_sonidos zorval_ayuda)
    if(TARGET ${parte})
      add_dependencies(programa ${parte})
    endif()
  endforeach()
endif()

install(TARGETS zorval zorval_visor zorval-temario RUNTIME DESTINATION . COMPONENT programa EXCLUDE_FROM_ALL)
# The printing module, which the program loads from its own folder.
install(TARGETS zorval_impresora LIBRARY DESTINATION . COMPONENT programa EXCLUDE_FROM_ALL)
# The exam's PDF module, which zorval-temario opens from its own folder.
install(TARGETS zorval_examen LIBRARY DESTINATION . COMPONENT programa EXCLUDE_FROM_ALL)
# The sound module, which the program opens from its own folder.
install(TARGETS zorval_sonido LIBRARY DESTINATION . COMPONENT programa EXCLUDE_FROM_ALL)
install(FILES ${ZORVAL_CARPETA}/ZORVAL.HLP ${ZORVAL_CARPETA}/Zorval1.wav ${ZORVAL_CARPETA}/Zorval2.wav
  DESTINATION . COMPONENT programa EXCLUDE_FROM_ALL)

# The icon in the hicolor theme, one file per size drawn.
foreach(lado 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/imagenes/icono-${lado}.png
    DESTINATION icons/hicolor/${lado}x${lado}/apps RENAME zorval.png
    COMPONENT escritorio EXCLUDE_FROM_ALL)
endforeach()

# The syllabus tool's manual page, where man finds it for ~/.local/bin.
install(FILES ${CMAKE_SOURCE_DIR}/src/temario/zorval-temario.1 DESTINATION man/man1
  COMPONENT escritorio EXCLUDE_FROM_ALL)

# The menu entry names the program folder, known only when installing:
# ZORVAL_CARPETA_INSTALADA in the environment.
set(ZORVAL_ESCRITORIO_FUENTE ${CMAKE_SOURCE_DIR}/assets/escritorio/zorval.desktop.in)
set(codigo [[
  set(carpeta "$ENV{ZORVAL_CARPETA_INSTALADA}")
  if(carpeta STREQUAL "")
    message(FATAL_ERROR "ZORVAL_CARPETA_INSTALADA no indica la carpeta del programa")
  endif()
  # Desktop entry quoting: the path in double quotes, with " ` $ \ escaped, and every
  # backslash doubled once more as the file's own string escape.
  string(REPLACE "\\" "\\\\" ruta "${carpeta}/zorval")
  string(REGEX REPLACE "([\"`$])" "\\\\\\1" ruta "${ruta}")
  string(REPLACE "\\" "\\\\" ruta "${ruta}")
  # A per cent sign there would start a field code.
  string(REPLACE "%" "%%" ruta "${ruta}")
  set(ZORVAL_EXEC "\"${ruta}\"")
  string(REPLACE "\\" "\\\\" ZORVAL_TRYEXEC "${carpeta}/zorval")
  string(REPLACE "\\" "\\\\" ZORVAL_PATH "${carpeta}")
  set(destino "${CMAKE_INSTALL_PREFIX}/applications/zorval.desktop")
  configure_file("@ZORVAL_ESCRITORIO_FUENTE@" "${destino}" @ONLY)
  message(STATUS "Installing: ${destino}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destino}")
]])
string(CONFIGURE "${codigo}" codigo @ONLY)
install(CODE "${codigo}" COMPONENT escritorio EXCLUDE_FROM_ALL)

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (debian/): the program installed once for every user of the machine.
# debian/rules installs three components, so the package carries whatever ./instalar does:
#   programa    prefix /usr/lib/zorval: the program folder as ./instalar makes it
#   escritorio  prefix /usr/share, folder /usr/lib/zorval: the menu entry and the icons
#   paquete     prefix /usr: what only the package adds (below)
# With ZORVAL_PAQUETE the program keeps each user's syllabi in a folder of his own
# (where: formato/CarpetaUsuario.cpp, which zorval-temario shares; made and filled:
# platform/CarpetaPropia.cpp), which starts with the example syllabus installed here.
option(ZORVAL_PAQUETE "Build the program to be installed for every user (the Debian package)" OFF)

set(ZORVAL_EJEMPLOS_DESTINO share/zorval/ejemplos)
if(ZORVAL_PAQUETE)
  foreach(objetivo zorval_formato zorval_platform)
    target_compile_definitions(${objetivo} PRIVATE
      ZORVAL_EJEMPLOS_SISTEMA="${CMAKE_INSTALL_PREFIX}/${ZORVAL_EJEMPLOS_DESTINO}")
  endforeach()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/assets/escritorio/zorval.1 DESTINATION share/man/man1
  COMPONENT paquete EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/assets/escritorio/example.zorval.zorval.metainfo.xml DESTINATION share/metainfo
  COMPONENT paquete EXCLUDE_FROM_ALL)
file(GLOB ZORVAL_EJEMPLOS ${CMAKE_SOURCE_DIR}/assets/ejemplo/*.pre)
install(FILES ${ZORVAL_EJEMPLOS} DESTINATION ${ZORVAL_EJEMPLOS_DESTINO} COMPONENT paquete EXCLUDE_FROM_ALL)

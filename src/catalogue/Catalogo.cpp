/*
 * Holds the interface texts in one table and hands them out by number. A number is the entry's
 * position counted from 1, so inserting, removing or moving an entry changes what the later
 * numbers show; a new text belongs at the end, with the array size raised to match. Repeated
 * entries, such as "&Salir" at 18 and 23, keep separate numbers for the same reason.
 */
#include "catalogue/Catalogo.h"

#include <array>

namespace {
// Kept exactly as written, trailing and doubled blanks included.
constexpr std::array<const char*, 61> kTextos = {
    "Introducca nombre del temario. Solo se aceptan letras, sin acentuar, y espacios en blanco.",
    "No se puede mostrar el archivo leeme.txt.",
    "No se haya block de notas de windows.",
    "Enhorabuena, respuesta correcta",
    "Lo siento. La respuesta correcta es la",
    "Falta archivo ",
    "Elija un temario",
    "Cancelar",
    "Error al intentar abrir archivo",
    "Introduzca: 1-Pregunta  2-Respuesta correcta  3-Respuesta falsa uno  4-Respuesta falsa dos.",
    "Guardar pregunta  ",
    "Salir",
    "Seleccione la respuesta correcta entre las tres siguientes:",
    "Fin de las preguntas.",
    "Introduzca un disquete en la disquetera.",
    "Ayuda",
    "&Temarios",
    "&Salir",
    "&Estudio",
    "&Sesión de preguntas...",
    "&Nuevo...",
    "&Añadir preguntas...",
    "&Salir",
    "&Ayuda",
    "A&cerca de...",
    "&Copia de seguridad",
    "I&mprimir...",
    "&Eliminar...",
    "Fin del programa.",
    "Está seguro de querer borrar el temario",
    "Está seguro de querer imprimir el temario",
    "Demasiados archivos abiertos. Cierre alguno o aumente files de Config.sys",
    "Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté protegido o que archivo esté en uso.",
    "Erro de impresión. Imposible imprimir temario.",
    "Error: Ya hay una instancia de la aplicación ejecutándose.",
    "Error. Disco lleno, introduzca otro.",
    "Error. Unidad de disquete no está disponible.",
    "Temario lleno. No se pueden introducir más preguntas.",
    "Versión beta",
    "reducida",
    "No se puede guardar la pregunta en el archivo temario.",
    "otra causa puede ser que anteriormente intentó imprimir y se produjo un error",
    "Si es ésto último cierre programas, reinicie windows y reincida.",
    "Introduzca letra disquetera 3 1/2, A ó B.",
    "Temario lleno. Esta es la última pregunta que se guardará en él.",
    "Guardar pregunta",
    "Esta&dística",
    "&Gráfico",
    "&Repetir preguntas falladas",
    "No hay preguntas falladas para repetir.",
    "Vaya primero a una Sesión de preguntas para que el programa pueda crear una estadística.",
    "No hay temarios para copiar.",
    "Aciertos",
    "Fallos",
    "Estadística de la última sesión de preguntas:",
    "&Contenido",
    "&Buscar ayuda sobre...",
    "C&ompleta",
    "&Parcial",
    "Aceptar",
    "&Versión",
};
}  // namespace

// Numbers 1 to 61 are valid; 0, a negative number or 62 gives an empty string instead of reading
// outside the table, so a wrong number shows as a blank text and raises no error.
QString Texto(int numero) {
  if (numero < 1 || numero > static_cast<int>(kTextos.size())) return {};
  // Number 6 reads index 5, "Falta archivo ", whose final blank lets a file name be appended
  // directly. The accents come out right only while the literals are stored as UTF-8.
  return QString::fromUtf8(kTextos[static_cast<size_t>(numero - 1)]);
}

// Text 33 already ends in a full stop, so the joined message reads "en uso.,otra causa" in the
// middle and closes with "reincida.)".
QString TextoFalloGeneral() {
  return Texto(Txt::AccesoInfructuoso) + QLatin1Char(',') + Texto(Txt::OtraCausa) + QLatin1Char('(') +
         Texto(Txt::CierreProgramas) + QLatin1Char(')');
}

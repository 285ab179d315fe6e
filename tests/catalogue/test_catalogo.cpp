// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <iterator>
#include <set>

#include "catalogue/Catalogo.h"

namespace {
// Checks the text catalogue from two sides. The rows expanded from ZORVAL_TEXTOS drive the first
// test, which compares them with Texto() and proves the numbering unbroken. Its expected wording
// comes from those same rows, so an edited row would still agree with itself; the last test
// therefore compares Texto() with a separate table typed out here.
struct Numerado {
  int numero;
  const char* texto;
};
// The catalogue's own rows, as it lists them.
const Numerado kCatalogo[] = {
#define ZORVAL_FILA(numero, nombre, texto) {numero, texto},
    ZORVAL_TEXTOS(ZORVAL_FILA)
#undef ZORVAL_FILA
};
}  // namespace

// Each number once, each with its text, and the numbers from 1 with no gap: nothing between
// them or past them reads as an empty text.
TEST(Catalogo, CadaNumeroUnaVezConSuTextoYSinHuecos) {
  // A set keeps the numbers sorted and distinct, which the checks on its first element, last
  // element and size rely on.
  std::set<int> numeros;
  for (const auto& t : kCatalogo) {
    // insert() gives false in second when the number is already there. This is the only check that
    // sees a duplicate: rows 1, 2, 2, 3 leave three numbers ending in 3, which passes the gap test
    // below.
    EXPECT_TRUE(numeros.insert(t.numero).second) << "number used twice: " << t.numero;
    EXPECT_FALSE(Texto(t.numero).isEmpty()) << t.numero;
    EXPECT_EQ(Texto(t.numero), QString::fromUtf8(t.texto)) << t.numero;
  }
  // ASSERT leaves the test here, because dereferencing begin() or rbegin() of an empty set is
  // undefined.
  ASSERT_FALSE(numeros.empty());
  EXPECT_EQ(*numeros.begin(), 1);
  // Distinct whole numbers starting at 1 have no gap exactly when the largest equals their count.
  // With 1, 2, 4 the largest is 4 but the size is 3, so it fails.
  EXPECT_EQ(*numeros.rbegin(), static_cast<int>(numeros.size())) << "a gap in the numbers";
  EXPECT_TRUE(Texto(0).isEmpty());
  // One past the highest number must read as empty, like 0 above, so an empty result means there
  // is no such text.
  EXPECT_TRUE(Texto(*numeros.rbegin() + 1).isEmpty());
}

// Blanks count as part of a text: number 6 ends in one, number 11 in two, and number 10 has two
// between its choices. The ampersand in 47 stays in the string as well.
TEST(Catalogo, BlancosYAcentosTalCual) {
  EXPECT_EQ(Texto(6), QStringLiteral("Falta archivo "));
  EXPECT_EQ(Texto(11), QStringLiteral("Guardar pregunta  "));
  EXPECT_TRUE(Texto(10).contains(QStringLiteral("1-Pregunta  2-Respuesta")));
  EXPECT_TRUE(Texto(33).startsWith(QStringLiteral("Acceso a archivo infructuoso.  Verifique:")));
  EXPECT_EQ(Texto(44), QStringLiteral("Introduzca letra disquetera 3 1/2, A ó B."));
  EXPECT_EQ(Texto(1).left(10), QStringLiteral("Introducca"));
  EXPECT_EQ(Texto(34), QStringLiteral("Erro de impresión. Imposible imprimir temario."));
  EXPECT_EQ(Texto(47), QStringLiteral("Esta&dística"));
}

// Every text word for word, as the user reads it: a moved or retyped catalogue cannot change
// one letter, accent or blank unseen.
TEST(Catalogo, CadaTextoLetraPorLetra) {
  // Each row carries its own number, so the lookup does not depend on the order here. A text
  // reworded in the catalogue fails until its row in this table is changed too.
  const struct {
    int numero;
    const char* texto;
  } textos[] = {
      {1, "Introducca nombre del temario. Solo se aceptan letras, sin acentuar, y espacios en blanco."},
      {2, "No se puede mostrar el archivo leeme.txt."},
      {3, "No se haya block de notas de windows."},
      {4, "Enhorabuena, respuesta correcta"},
      {5, "Lo siento. La respuesta correcta es la"},
      {6, "Falta archivo "},
      {7, "Elija un temario"},
      {8, "Cancelar"},
      {9, "Error al intentar abrir archivo"},
      {10, "Introduzca: 1-Pregunta  2-Respuesta correcta  3-Respuesta falsa uno  4-Respuesta falsa dos."},
      {11, "Guardar pregunta  "},
      {12, "Salir"},
      {13, "Seleccione la respuesta correcta entre las tres siguientes:"},
      {14, "Fin de las preguntas."},
      {15, "Introduzca un disquete en la disquetera."},
      {16, "Ayuda"},
      {17, "&Temarios"},
      {18, "&Salir"},
      {19, "&Estudio"},
      {20, "&Sesión de preguntas..."},
      {21, "&Nuevo..."},
      {22, "&Añadir preguntas..."},
      {23, "&Salir"},
      {24, "&Ayuda"},
      {25, "A&cerca de..."},
      {26, "&Copia de seguridad"},
      {27, "I&mprimir..."},
      {28, "&Eliminar..."},
      {29, "Fin del programa."},
      {30, "Está seguro de querer borrar el temario"},
      {31, "Está seguro de querer imprimir el temario"},
      {32, "Demasiados archivos abiertos. Cierre alguno o aumente files de Config.sys"},
      {33,
       "Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté protegido o que archivo esté en uso."},
      {34, "Erro de impresión. Imposible imprimir temario."},
      {35, "Error: Ya hay una instancia de la aplicación ejecutándose."},
      {36, "Error. Disco lleno, introduzca otro."},
      {37, "Error. Unidad de disquete no está disponible."},
      {38, "Temario lleno. No se pueden introducir más preguntas."},
      {39, "Versión beta"},
      {40, "reducida"},
      {41, "No se puede guardar la pregunta en el archivo temario."},
      {42, "otra causa puede ser que anteriormente intentó imprimir y se produjo un error"},
      {43, "Si es ésto último cierre programas, reinicie windows y reincida."},
      {44, "Introduzca letra disquetera 3 1/2, A ó B."},
      {45, "Temario lleno. Esta es la última pregunta que se guardará en él."},
      {46, "Guardar pregunta"},
      {47, "Esta&dística"},
      {48, "&Gráfico"},
      {49, "&Repetir preguntas falladas"},
      {50, "No hay preguntas falladas para repetir."},
      {51, "Vaya primero a una Sesión de preguntas para que el programa pueda crear una estadística."},
      {52, "No hay temarios para copiar."},
      {53, "Aciertos"},
      {54, "Fallos"},
      {55, "Estadística de la última sesión de preguntas:"},
      {56, "&Contenido"},
      {57, "&Buscar ayuda sobre..."},
      {58, "C&ompleta"},
      {59, "&Parcial"},
      {60, "Aceptar"},
      {61, "&Versión"},
  };
  // The literals are UTF-8 bytes, so fromUtf8 is needed for an accented letter to compare as one
  // character. EXPECT lets the loop go on, so one run reports every text that differs, by number.
  for (const auto& t : textos) EXPECT_EQ(Texto(t.numero), QString::fromUtf8(t.texto)) << "text " << t.numero;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// zorval-temario: syllabi to and from a spreadsheet's CSV and Moodle's formats, checked, and
// listed as the program lists them. No display needed. Everything streams: a row or a record
// at a time. This file is the table of orders and their options; each order is a file.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "temario/Mensajes.h"
#include "temario/Ordenes.h"

namespace {

using namespace Mensajes;

// An option: its name without "--" and without accents (given with them, it is the same), the
// values it takes (none: a flag), and what --ayuda says of it.
struct Opcion {
  // Compared as Latin-1 with what SinTildes leaves of the typed name, so a row whose name had an
  // accent would never be found.
  const char* nombre;
  // In lower case, since main lowers the given value before comparing. Synonyms are separate
  // entries and are not merged: "--codificacion=UTF8" reaches the order as "utf8", so the order
  // has to know both spellings. The list does not own its strings' array, which lasts as long as
  // the table because the rows are braced in place; a row assigned from a temporary would point at
  // an array already gone.
  std::initializer_list<const char*> valores;
  // Needed when valores has entries and libre is false; flags and free options hold nullptr
  // because main never gets to this message for them.
  const char* errorDeValor;  // with the value given: "el separador ha de ser «,» o «;», no «%1»."
  // Ends in a line break: Ayuda writes the rows one after another with nothing between them.
  const char* ayuda;
  // Makes an option with an empty valores take a value instead of being a flag. An empty value
  // passes too, as in "--semilla=", so the order has to deal with it.
  bool libre = false;  // takes any value, which the order checks (a number)
};

// The rows' order is the order of the options in --ayuda. A row here only makes the option known
// to the parser: until an order also lists it in kOrdenes, it is refused with every order.
const Opcion kOpciones[] = {
    {"separador",
     {",", ";"},
     "el separador ha de ser «,» o «;», no «%1».",
     "  --separador=S   separador de campos, «,» o «;». Al exportar, «,» si no se da; al\n"
     "                  importar, si no se da, el de la primera fila («;» es el que usan las\n"
     "                  hojas de cálculo en español).\n"},
    {"cabecera", {}, nullptr, "  --cabecera      al importar, la primera fila es una cabecera.\n"},
    {"sin-cabecera", {}, nullptr, "  --sin-cabecera  al importar, la primera fila es una pregunta.\n"},
    {"codificacion",
     {"utf-8", "utf8", "windows-1252", "cp1252"},
     "la codificación ha de ser utf-8 o windows-1252, no «%1».",
     "  --codificacion=utf-8, --codificacion=windows-1252\n"
     "                  al importar, la codificación de la entrada, si no se quiere que se\n"
     "                  averigüe.\n"},
    {"formato",
     {"csv", "gift", "aiken", "xml"},
     "el formato ha de ser csv, gift, aiken o xml, no «%1».",
     "  --formato=F     csv, gift, aiken (este, solo al importar) o xml (Moodle XML).\n"},
    {"saltar",
     {},
     nullptr,
     "  --saltar        al importar GIFT o Aiken, saltar, diciéndolo, las preguntas que un\n"
     "                  temario no puede guardar, en lugar de no importar nada.\n"},
    {"dividir",
     {},
     nullptr,
     "  --dividir       importar en temarios de 10 preguntas: de Biologia.pre salen\n"
     "                  «Biologia A.pre», «Biologia B.pre»... (tras la Y, ZA, ZB..., y tras\n"
     "                  la ZY, ZZAA...), que ZORVAL lista en ese orden.\n"},
    {"por-categoria",
     {},
     nullptr,
     "  --por-categoria al importar GIFT o Moodle XML, un temario por cada categoría del banco,\n"
     "                  con el nombre de su última parte, en la carpeta de TEMARIO.pre (las\n"
     "                  preguntas sin categoría van a TEMARIO.pre); con --dividir, cada uno\n"
     "                  en temarios de 10.\n"},
    {"sin-limite",
     {},
     nullptr,
     "  --sin-limite    importar más de 10 preguntas en un temario. ZORVAL pregunta e imprime\n"
     "                  el temario entero, pero no deja añadirle más preguntas.\n"},
    {"reemplazar",
     {},
     nullptr,
     "  --reemplazar    importar, exportar o hacer un examen sobre un archivo que ya existe\n"
     "                  (si no, no se toca).\n"
     "                  Un enlace a un temario se sigue: se reemplaza el temario al que lleva.\n"},
    {"aunque-este-abierto",
     {},
     nullptr,
     "  --aunque-este-abierto\n"
     "                  reemplazar un temario aunque ZORVAL esté abierto en su carpeta (si no,\n"
     "                  no se toca: el programa podría estar escribiendo en él).\n"},
    {"modelos", {}, nullptr, "  --modelos=N     al hacer un examen, N modelos (de 1 a 26; 1 si no se da).\n", true},
    {"papel",
     {"a4", "carta"},
     "el papel ha de ser a4 o carta, no «%1».",
     "  --papel=P       al hacer un examen, a4 (si no se da) o carta.\n"},
    {"semilla",
     {},
     nullptr,
     "  --semilla=S     al hacer un examen, el sorteo que nombra la semilla S (la que dijo otro\n"
     "                  examen): los mismos modelos otra vez. Sin ella, un sorteo nuevo.\n",
     true},
};

// The orders: each with the options it takes; any other option is a mistake in the command.
// A new order is its own file, its line in Ordenes.h and its row here (and a row above for
// each option of its own).
struct Orden {
  // Matched exactly, capitals and accents included, unlike an option's name: "Exportar" is an
  // unknown order.
  const char* nombre;
  // Called once the whole command line has been read and its options checked against this row;
  // what it returns goes through Acabar to become main's result.
  Ordenes::Funcion funcion;
  // Names as in kOpciones, without "--". Nothing ties the two tables together when building: a
  // name misspelt here makes main refuse the real option with "no admite". An empty list refuses
  // them all.
  std::initializer_list<const char*> opciones;
  const char* ayuda;  // its lines in --ayuda, starting with how it is written
};

// The rows' order is the one used by --ayuda and by the list of orders in the error messages.
const Orden kOrdenes[] = {
    {"exportar",
     Ordenes::Exportar,
     {"separador", "formato", "reemplazar"},
     "  exportar TEMARIO.pre [SALIDA.csv]\n"
     "      Escribe el temario como CSV (UTF-8, una fila por pregunta: pregunta, correcta,\n"
     "      falsa uno, falsa dos). Sin SALIDA.csv, o con -, lo escribe en la salida estándar;\n"
     "      en una tubería o un dispositivo escribe dentro, sin reemplazarlo. Con\n"
     "      --formato=gift, en el formato GIFT de Moodle y otras plataformas de aprendizaje,\n"
     "      para un banco de preguntas: en una categoría con el nombre del temario, cada\n"
     "      pregunta con un título que lo nombra. Con --formato=xml, en Moodle XML, lo que\n"
     "      Moodle importa en un banco: la misma categoría, cada pregunta de opción múltiple\n"
     "      con su nombre, las respuestas barajadas y todo como texto sin formato.\n"},
    {"importar",
     Ordenes::Importar,
     {"separador", "cabecera", "sin-cabecera", "codificacion", "formato", "saltar", "dividir", "por-categoria",
      "sin-limite", "reemplazar", "aunque-este-abierto"},
     "  importar ENTRADA.csv TEMARIO.pre\n"
     "      Escribe un temario con las filas del CSV, como lo escribe ZORVAL. Antes de dar el\n"
     "      temario por escrito comprueba toda la entrada y dice cada fallo con su fila y su\n"
     "      columna. Las filas vacías no cuentan. ENTRADA.csv puede ser - (la entrada estándar)\n"
     "      o una tubería, que se lee como la lee cat.\n"
     "      Lee UTF-8 y, si el archivo no lo es, Windows-1252 (lo que escriben por omisión\n"
     "      LibreOffice Calc y Excel), y lo dice; un archivo que mezcla las dos se rechaza.\n"
     "      Lee también los formatos GIFT y Aiken de Moodle (por el nombre: .gift, .aiken, o\n"
     "      un .txt que lo parezca; o con --formato), como los lee Moodle: una pregunta de\n"
     "      palabra que falta, con «_____» en su lugar; el HTML y el Markdown, como texto sin\n"
     "      formato (y se dice). Solo caben las preguntas de una respuesta correcta y dos\n"
     "      falsas; cualquier otra se rechaza con su línea y el porqué, o se salta con\n"
     "      --saltar. En Aiken lee más que Moodle: opciones en minúscula o sin blanco tras la\n"
     "      letra, «ANSWER: b», «Answer:», «ANSWER: B.», Windows-1252 y preguntas de un\n"
     "      carácter o que empiezan como una opción («I.V.A.»), que Moodle rechaza. La letra\n"
     "      de la respuesta es un lugar, como en Moodle: las opciones van por orden (A, B, C).\n"
     "      Lee también Moodle XML (.xml, o --formato=xml), el banco que exporta Moodle:\n"
     "      caben las preguntas de opción múltiple de una respuesta que vale 100 y dos que\n"
     "      valen 0 (o restan: se importan como falsas, y se dice). Imágenes, comentarios,\n"
     "      pistas y etiquetas se dejan fuera, y se cuentan. Un archivo que no es XML bien\n"
     "      formado, que no está en UTF-8 o que tiene <!DOCTYPE> se rechaza con su línea.\n"},
    {"comprobar",
     Ordenes::Comprobar,
     {},
     "  comprobar TEMARIO.pre...\n"
     "      Revisa cada temario: preguntas completas, bytes sueltos al final, bytes que ZORVAL\n"
     "      no escribe (NUL y otros caracteres de control), textos demasiado largos, preguntas\n"
     "      o respuestas correctas vacías. Lo que no es un archivo normal se salta.\n"},
    {"listar",
     Ordenes::Listar,
     {},
     "  listar [CARPETA]\n"
     "      Los temarios de la carpeta, con su número de preguntas, en el orden en que los\n"
     "      muestra ZORVAL. Sin CARPETA, la carpeta del programa (donde está esta orden).\n"},
    {"examen",
     Ordenes::Examen,
     {"modelos", "papel", "semilla", "reemplazar"},
     "  examen TEMARIO.pre EXAMEN.pdf\n"
     "      Hace del temario un examen en papel, en PDF: N modelos (A, B...), cada uno como lo\n"
     "      imprime ZORVAL, con las respuestas de cada pregunta en otro orden al azar, y en\n"
     "      cada hoja el temario, el modelo, la página y sitio para el nombre y la fecha.\n"
     "      Tras los modelos, la clave de cada uno, en una hoja: el número de cada pregunta y\n"
     "      la letra de su respuesta correcta, para corregir. Al acabar dice la semilla del\n"
     "      sorteo: con --semilla vuelven a salir los mismos modelos.\n"},
};

// Ends with the heading that the rows of kOrdenes go under, so it is of use only when written just
// before them.
const char* const kCabecera = "Uso: zorval-temario ORDEN [OPCIONES] ARCHIVOS\n"
                              "Pasa los temarios de ZORVAL (archivos .pre) a CSV y de CSV a temario, los comprueba,\n"
                              "los lista y hace con ellos exámenes en PDF con su clave, sin abrir el programa.\n"
                              "\n"
                              "Órdenes:\n";

// Starts with a line break to part it from the last order's lines, and ends with the heading for
// the rows of kOpciones.
const char* const kAntesDeOpciones =
    "\n"
    "Cabecera: la primera fila se toma por cabecera, y se dice, cuando su primera celda\n"
    "nombra la pregunta («Pregunta», «Enunciado», «Cuestión») y las otras tres, respuestas\n"
    "(«Correcta», «Respuesta correcta», «Incorrecta 1», «Falsa dos», «Opción B»...), sin\n"
    "tildes ni mayúsculas que cuenten. Si solo se le parece, no se importa nada y se pide\n"
    "decirlo con --cabecera o --sin-cabecera. Solo la primera fila puede ser cabecera.\n"
    "\n"
    "Opciones (cada una, solo con las órdenes que la usan; con otra, la orden está mal\n"
    "escrita):\n";

// Its first two lines carry on the list of options: main handles help and version by itself, so
// they have no row in kOpciones to print them. The field's limit and the exit states are plain
// text here, not taken from the code that applies them; a change there has to be copied by hand.
const char* const kPie = "  -h, --help, --ayuda  esta ayuda.\n"
                         "  --version       la versión.\n"
                         "\n"
                         "Cada campo admite 597 caracteres (un salto de línea cuenta dos) y solo los caracteres\n"
                         "de Windows-1252, el juego de los temarios: letras con tilde, ñ, ü, ¿, ¡, €, comillas...\n"
                         "Cada carácter que no cabe se nombra. Un nombre de temario que la ventana de ZORVAL no\n"
                         "aceptaría (solo letras sin acentuar, ñ y blancos, hasta 40) se escribe, y se dice.\n"
                         "El temario se escribe sin nombre y solo al final ocupa su sitio: si algo falla, o la\n"
                         "orden se interrumpe, no queda nada a medias.\n"
                         "\n"
                         "Estado de salida:\n"
                         "  0  todo bien\n"
                         "  1  fallos en los datos: el CSV tiene fallos (no se ha escrito nada), o comprobar ha\n"
                         "     encontrado algo que ZORVAL no habría escrito, o el temario de un examen no lo es\n"
                         "  2  orden mal escrita (orden, opción o número de archivos)\n"
                         "  3  no se ha podido leer o escribir un archivo, una carpeta o la salida\n"
                         "  4  el archivo de destino ya existe y no se ha dado --reemplazar\n"
                         "  5  ZORVAL está abierto en la carpeta del temario y no se ha dado --aunque-este-abierto\n";

// Five pieces in a fixed order, since each fixed text ends with the heading of the table that
// follows it. Help that was asked for is a success, so it ends with Bien and goes to the standard
// output.
int Ayuda() {
  std::fputs(kCabecera, stdout);
  for (const Orden& o : kOrdenes) std::fputs(o.ayuda, stdout);
  std::fputs(kAntesDeOpciones, stdout);
  for (const Opcion& o : kOpciones) std::fputs(o.ayuda, stdout);
  std::fputs(kPie, stdout);
  return Acabar(Bien);
}

// The orders as a Spanish list: "exportar, importar, comprobar, listar y examen". All but the last
// are joined with commas and the last goes after " y "; this counts on the table having at least
// two rows.
QString Nombres() {
  QStringList n;
  for (const Orden& o : kOrdenes) n << QString::fromUtf8(o.nombre);
  return n.mid(0, n.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + n.back();
}

// "--sin-límite" is "--sin-limite": the accents a Spanish keyboard adds are no other option.
QString SinTildes(const QString& t) {
  // Form D splits "í" into "i" and a combining accent, and the accent, a non-spacing mark, is then
  // removed. "ñ" becomes "n" in the same way. Capitals are left as they are, so "--Saltar" is not
  // "--saltar".
  QString r = t.normalized(QString::NormalizationForm_D);
  r.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  return r;
}

// Options that say opposite things: given together, the command is a mistake.
const char* const kContrarias[][2] = {{"cabecera", "sin-cabecera"}};

// Takes a name already without "--" and accents. The pointer is into the static table, so it stays
// valid and nobody frees it; nullptr means there is no such option, the empty name of "--"
// followed by "=" included.
const Opcion* BuscarOpcion(const QString& nombre) {
  for (const Opcion& o : kOpciones)
    if (nombre == QLatin1String(o.nombre)) return &o;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Made before anything else because QCoreApplication::arguments needs the application to exist,
  // and held until main returns so that the order runs with it alive.
  const std::unique_ptr<QCoreApplication> app = Ordenes::Aplicacion(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  // Made up front because two places use it: an empty command line, and one with options but no
  // order. The list's " y " becomes " o ", giving "... listar o examen"; no order's name contains
  // " y ", so only the joint changes.
  const QString falta =
      QStringLiteral("falta la orden: %1.").arg(Nombres().replace(QStringLiteral(" y "), QStringLiteral(" o ")));
  if (args.isEmpty()) return UsoMal(falta);
  Ordenes::Argumentos a;
  QString orden;
  // Kept beside a.opciones, which has the names without accents, so that a refusal can quote the
  // option as the user typed it.
  QStringList dadas;  // as written, in order
  // Set by "--": from there on, a name that starts with "-" is a file and not an option.
  bool soloArchivos = false;
  // The order may come after its options, so this pass only checks that each option exists and has
  // a proper value; whether the order takes it is checked after the loop. The index also moves
  // inside the loop when a value is a separate argument.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& x = args[i];
    // A lone "-" counts as a name, since orders use it for standard input or output. The first
    // bare name is the order and the rest are files, wherever the options stand: "--saltar
    // importar a.gift b.pre" is understood.
    if (soloArchivos || x == QStringLiteral("-") || !x.startsWith(QLatin1Char('-'))) {
      if (orden.isEmpty()) orden = x;
      else a.archivos << x;
      continue;
    }
    if (x == QStringLiteral("--")) {
      soloArchivos = true;
    } else if (x == QStringLiteral("-h") || x == QStringLiteral("--help") || x == QStringLiteral("--ayuda")) {
      // Answered as soon as it is reached, with or without an order, but a mistake in an earlier
      // argument is reported first.
      return Ayuda();
    } else if (x == QStringLiteral("--version")) {
      Decir(stdout, QStringLiteral("zorval-temario (ZORVAL) " ZORVAL_VERSION));
      return Acabar(Bien);
    } else {
      // The first "=" divides name from value, so a value may contain others: "--semilla=a=b"
      // gives "a=b".
      const qsizetype igual = x.indexOf(u'=');
      // For "--separador=;" the "=" is at 11, and 11 - 2 = 9 characters from position 2 are
      // "separador". Without "=", the length -1 takes all the rest.
      const QString nombre = SinTildes(x.mid(2, igual < 0 ? -1 : igual - 2));
      // A single dash is never looked up: apart from "-h", "-" and what follows "--", it ends as
      // an unknown option.
      const Opcion* o = x.startsWith(QStringLiteral("--")) ? BuscarOpcion(nombre) : nullptr;
      if (o == nullptr) return UsoMal(QStringLiteral("opción desconocida: %1").arg(x));
      QString valor;
      if (o->valores.size() > 0 || o->libre) {
        // Either "--papel=a4" or "--papel a4". In the second form the next argument is taken
        // whatever it is, even one starting with "-", and skipped by the loop; an option at the
        // very end has nothing to take and is an error.
        if (igual >= 0) valor = x.mid(igual + 1);
        else if (i + 1 < args.size()) valor = args[++i];
        else return UsoMal(QStringLiteral("falta el valor de %1.").arg(x));
        // "--formato=GIFT" is accepted as "gift". Free values are lowered too, so an order never
        // sees capitals in a seed.
        const QString v = valor.toLower();
        bool vale = false;
        for (const char* p : o->valores) vale = vale || v == QLatin1String(p);
        vale = vale || o->libre;
        if (!vale) return UsoMal(QString::fromUtf8(o->errorDeValor).arg(v));
        valor = v;
      } else if (igual >= 0) {
        // A flag with a value is refused rather than ignored: "--cabecera=no" must not act as
        // "--cabecera".
        return UsoMal(QStringLiteral("%1 no lleva valor.").arg(x.left(igual)));
      }
      // Stored without accents, the form in which kContrarias looks options up below; a flag is
      // stored with an empty value, its presence being what counts.
      a.opciones.insert(nombre, valor);
      dadas << (igual < 0 ? x : x.left(igual));
    }
  }
  // Reached with options alone, such as "--saltar", or with just "--".
  if (orden.isEmpty()) return UsoMal(falta);
  for (const Orden& o : kOrdenes) {
    if (orden != QLatin1String(o.nombre)) continue;
    for (const QString& d : dadas) {
      // Everything in dadas was found by BuscarOpcion, so it starts with "--" and the two
      // characters dropped are the dashes.
      const QString nombre = SinTildes(d.mid(2));
      bool suya = false;
      for (const char* p : o.opciones) suya = suya || nombre == QLatin1String(p);
      // Stops before the order runs, so a mistyped command touches no file: "listar --saltar" is
      // answered with "listar no admite --saltar."
      if (!suya) return UsoMal(QStringLiteral("%1 no admite %2.").arg(orden, d));
    }
    // After the check above, so an order that takes neither option says so instead of calling them
    // contradictory.
    for (const auto& c : kContrarias)
      if (a.Tiene(QLatin1String(c[0])) && a.Tiene(QLatin1String(c[1])))
        return UsoMal(QStringLiteral("--%1 y --%2 se contradicen.").arg(QLatin1String(c[0]), QLatin1String(c[1])));
    return Acabar(o.funcion(a));
  }
  // Comes last, so with an unknown order and an unknown option in the same command it is the
  // option that gets reported.
  return UsoMal(QStringLiteral("orden desconocida: %1 (las órdenes son %2).").arg(orden, Nombres()));
}

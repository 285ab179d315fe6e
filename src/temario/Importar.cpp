// SPDX-License-Identifier: GPL-3.0-or-later
// importar: a CSV, GIFT, Aiken or Moodle XML file as one syllabus, as several of ten
// questions, or one for each category of a bank; all of it checked before any syllabus takes
// its place.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "temario/Archivos.h"
#include "temario/LectorAiken.h"
#include "temario/LectorCsv.h"
#include "temario/LectorGift.h"
#include "temario/LectorXml.h"
#include "temario/Mensajes.h"
#include "temario/Ordenes.h"
#include "temario/Partes.h"

using namespace Mensajes;

namespace {

// Turns one input into one or more syllabi in stages: the first bytes are read and kept, the
// format is settled from them, and a reader built for it hands its questions one by one to an
// Escritura, which holds the parts. After a fault the loop reads on to gather the others but adds
// nothing more. Read errors, faults, write errors and obstacles at the destinations are looked at
// in that order, and the first kind met ends the command. Only Colocar, last of all, puts files
// under their names.
enum class Formato { Csv, Gift, Aiken, Xml };

// The command's options, decoded once. formatoDado tells a CSV that was asked for from the Csv
// that formato holds by default; only in the second case do the name and the start of the input
// decide.
struct Opciones {
  Temario::OpcionesCsv csv;
  Formato formato = Formato::Csv;
  bool formatoDado = false;
  bool saltar = false;
  bool reemplazar = false;
  bool sinLimite = false;
  bool dividir = false;
  bool porCategoria = false;
  bool aunqueAbierto = false;
};

Opciones LeerOpciones(const Ordenes::Argumentos& a) {
  Opciones o;
  const QString sep = a.Valor(QStringLiteral("separador"));
  // 0 means not given: the separator is then found from the first row.
  o.csv.separador = sep.isEmpty() ? 0 : sep[0].toLatin1();
  if (a.Tiene(QStringLiteral("cabecera"))) o.csv.cabecera = Temario::Cabecera::Si;
  // Read after the option above, so if both are given this one wins.
  if (a.Tiene(QStringLiteral("sin-cabecera"))) o.csv.cabecera = Temario::Cabecera::No;
  const QString cod = a.Valor(QStringLiteral("codificacion"));
  // Only the first letter counts: a lower-case u is UTF-8, any other text is Windows-1252, and no
  // text leaves the default. The GIFT and Aiken readers are given this value too, though it sits
  // among the CSV options.
  if (cod.startsWith(u'u')) o.csv.codificacion = Temario::Codificacion::Utf8;
  else if (!cod.isEmpty()) o.csv.codificacion = Temario::Codificacion::Windows1252;
  const QString formato = a.Valor(QStringLiteral("formato"));
  o.formatoDado = !formato.isEmpty();
  if (formato == QStringLiteral("gift")) o.formato = Formato::Gift;
  else if (formato == QStringLiteral("aiken")) o.formato = Formato::Aiken;
  else if (formato == QStringLiteral("xml")) o.formato = Formato::Xml;
  o.saltar = a.Tiene(QStringLiteral("saltar"));
  o.reemplazar = a.Tiene(QStringLiteral("reemplazar"));
  o.sinLimite = a.Tiene(QStringLiteral("sin-limite"));
  o.dividir = a.Tiene(QStringLiteral("dividir"));
  o.porCategoria = a.Tiene(QStringLiteral("por-categoria"));
  o.aunqueAbierto = a.Tiene(QStringLiteral("aunque-este-abierto"));
  return o;
}

// The format of an input: as given, else by its name; a ".txt" (Moodle names its Aiken and
// GIFT files so) by what its start is: "<?xml" or "<quiz" is Moodle XML; an "ANSWER:" line is
// Aiken; a brace that opens answers ("{=", "{~", "{#", "{T}"...), a "::" title or a "//" comment
// line is GIFT; the rest, CSV, whose fields may hold braces.
Formato FormatoDeEntrada(const Opciones& o, const QString& entrada, QByteArrayView inicio) {
  if (o.formatoDado) return o.formato;
  const QString e = entrada.toLower();
  if (e.endsWith(QStringLiteral(".gift"))) return Formato::Gift;
  if (e.endsWith(QStringLiteral(".aiken"))) return Formato::Aiken;
  if (e.endsWith(QStringLiteral(".xml"))) return Formato::Xml;
  if (!e.endsWith(QStringLiteral(".txt"))) return Formato::Csv;
  // Trimmed, so that blank lines before the XML do not hide it. The byte order mark is no white
  // space and stays, hence its own test.
  const QByteArray principio = inicio.first(std::min<qsizetype>(inicio.size(), 256)).toByteArray().trimmed();
  if (principio.startsWith("<?xml") || principio.startsWith("\xEF\xBB\xBF<?xml") || principio.startsWith("<quiz"))
    return Formato::Xml;
  bool gift = false;
  // Lines after any line end, CR alone too.
  for (qsizetype i = 0; i < inicio.size();) {
    // CR LF ends two lines here, the second one empty, which matches nothing below.
    qsizetype fin = i;
    while (fin < inicio.size() && inicio[fin] != '\n' && inicio[fin] != '\r') ++fin;
    const QByteArray linea = inicio.sliced(i, fin - i).toByteArray().trimmed();
    // Aiken is settled at once, while a GIFT sign is only noted: a file with a "//" line and a
    // later "ANSWER:" line is Aiken.
    if (linea.toUpper().startsWith("ANSWER:")) return Formato::Aiken;
    if (linea.startsWith("::") || linea.startsWith("//")) gift = true;
    i = fin + 1;
  }
  // Braces are looked for only when no line has settled it. The search goes on from the next brace
  // until one opens answers or none is left.
  for (qsizetype i = inicio.indexOf('{'); !gift && i >= 0; i = inicio.indexOf('{', i + 1)) {
    // An escaped brace is text of a question, not the start of its answers.
    if (i > 0 && inicio[i - 1] == '\\') continue;
    qsizetype k = i + 1;
    while (k < inicio.size() && QByteArrayView(" \t\r\n").contains(inicio[k])) ++k;
    // Six bytes hold the longest opening, "FALSE}". The words are matched with their closing
    // brace: "{ true}" gives "TRUE}" and is GIFT, while "{Texto}" gives "TEXTO}" and is not.
    const QByteArray resto = inicio.sliced(k, std::min<qsizetype>(6, inicio.size() - k)).toByteArray().toUpper();
    static const char* const kAbren[] = {"=", "~", "#", "T}", "F}", "TRUE}", "FALSE}"};
    gift = std::any_of(std::begin(kAbren), std::end(kAbren), [&](const char* v) { return resto.startsWith(v); });
  }
  return gift ? Formato::Gift : Formato::Csv;
}

// A spreadsheet's "Unicode text": UTF-16, with its byte order mark or with the zero bytes of
// plain letters every other byte.
bool EsUtf16(QByteArrayView inicio) {
  if (inicio.startsWith("\xFF\xFE") || inicio.startsWith("\xFE\xFF")) return true;
  if (inicio.size() < 4) return false;
  // Zeros at even and at odd places are counted apart: plain letters have theirs on one side only,
  // and which side depends on the byte order.
  int ceros[2] = {0, 0};
  // Rounded down to an even number, so that both sides have n / 2 places.
  const qsizetype n = std::min<qsizetype>(inicio.size(), 64) & ~qsizetype(1);
  for (qsizetype i = 0; i < n; ++i) ceros[i % 2] += inicio[i] == '\0';
  // Half the places of one side are enough, as accented or other letters may have no zero byte.
  // For "A;B;" in little-endian order n is 8 and ceros[1] is 4: 8 >= 4, so it is UTF-16.
  return ceros[0] * 2 >= n / 2 || ceros[1] * 2 >= n / 2;
}

// The first row of a CSV split by tabs and not by its separator: a spreadsheet's text export.
bool ConTabuladores(QByteArrayView inicio, char separador) {
  qsizetype fin = inicio.indexOf('\n');
  // With no line feed in what was read, all of it is taken as the row.
  const QByteArrayView fila = inicio.first(fin < 0 ? inicio.size() : fin);
  // The same detection the CSV reader uses, so both judge the row by one separator.
  if (separador == 0) separador = Csv::DetectarSeparador(fila);
  bool dentro = false;
  int tabuladores = 0, separadores = 0;
  for (const char c : fila) {
    if (c == '"') dentro = !dentro;
    else if (!dentro && c == '\t') ++tabuladores;
    else if (!dentro && c == separador) ++separadores;
  }
  // Four columns need three separators. Three tabs outside quotes with fewer than three real
  // separators mean a tabbed row; a proper row with tabs in its texts still has its three and
  // passes.
  return tabuladores >= 3 && separadores < 3;
}

void AvisarNombre(const QString& ruta) {
  QString porque;
  // The four characters cut are ".pre", which Importar has required of the destination.
  const QString base = QFileInfo(ruta).fileName().chopped(4);
  if (!Temario::NombreAceptado(base, &porque))
    Aviso(QStringLiteral("ZORVAL no dejaría crear un temario llamado «%1» (%2); lo lista y lo abre igual.")
              .arg(base, porque));
}

// The start of the input, looked at before any reader takes it (a pipe cannot be read twice).
// From a pipe, only until a line is whole: its writer may wait for what it has sent to be read.
QByteArray LeerInicio(int fd) {
  QByteArray inicio(1 << 16, '\0');
  qsizetype leidos = 0;
  struct stat st {};
  const bool normal = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A regular file is read until the buffer is full or the file ends; a pipe stops at the first
  // read that brings a line feed. A result of 0 or less ends the loop too, and what came before it
  // is kept.
  for (qsizetype r; leidos < inicio.size() && (normal || !QByteArrayView(inicio).first(leidos).contains('\n')) &&
                    (r = Archivos::Leer(fd, inicio.data() + leidos, inicio.size() - leidos)) > 0;)
    leidos += r;
  inicio.resize(leidos);
  return inicio;
}

// Why an input is not read at all, told from its start; empty when it is.
QString SinLeer(Formato formato, QByteArrayView inicio, const Opciones& o) {
  // Asked before the tab test, which a tabbed UTF-16 row could also meet, giving advice that
  // leaves out the encoding.
  if (EsUtf16(inicio) && formato == Formato::Csv)
    return QStringLiteral("está en UTF-16 (lo que las hojas de cálculo llaman «Texto Unicode»), que no se lee: "
                          "guárdelo como CSV en UTF-8 (en LibreOffice Calc, «Texto CSV» con el juego de caracteres "
                          "«Unicode (UTF-8)»; en Excel, «CSV UTF-8») y vuelva a importar");
  if (EsUtf16(inicio))
    return QStringLiteral("está en UTF-16, que no se lee: guárdelo en UTF-8 (en el editor de textos, «Guardar "
                          "como» con la codificación «UTF-8») y vuelva a importar");
  if (formato == Formato::Csv && ConTabuladores(inicio, o.csv.separador))
    return QStringLiteral("fila 1: las celdas están separadas por tabuladores: guarde la hoja como CSV en UTF-8 (en "
                          "LibreOffice Calc, «Texto CSV», que las separa con «;» o «,»; en Excel, «CSV UTF-8») y "
                          "vuelva a importar");
  return {};
}

// The type made for each format is what Importar later casts the reader back to, so the two must
// change together. Skipping is passed to the three question-bank readers and not to the CSV one.
std::unique_ptr<Temario::LectorPreguntas> HacerLector(Formato formato, const Csv::Fuente& fuente, const Opciones& o) {
  switch (formato) {
    case Formato::Csv: return std::make_unique<Temario::Importador>(fuente, o.csv);
    case Formato::Gift: return std::make_unique<Gift::Importador>(fuente, o.saltar, o.csv.codificacion);
    case Formato::Aiken: return std::make_unique<Aiken::Importador>(fuente, o.saltar, o.csv.codificacion);
    case Formato::Xml: return std::make_unique<Xml::Importador>(fuente, o.saltar);
  }
  return nullptr;
}

// The reader's notes and faults told, with the whole input's own (nothing in it, too many);
// whether there were faults.
bool DecirFallos(const Temario::LectorPreguntas& imp, const QString& entrada, const QString& destino, const Opciones& o,
                 qsizetype total, const Escritura& escritura) {
  const bool varios = o.dividir || o.porCategoria;  // syllabi, not one
  for (const QString& a : imp.Avisos()) Aviso(QStringLiteral("%1: %2.").arg(entrada, a));
  // The reader's count can be larger than its list; the difference is told as a number.
  if (imp.NumAvisos() > imp.Avisos().size())
    Aviso(QStringLiteral("%1: ... y %2 avisos más.").arg(entrada).arg(imp.NumAvisos() - imp.Avisos().size()));
  // A copy, so that the faults of the whole input can be added without changing the reader's own,
  // which are asked for again below.
  QList<Csv::Fallo> fallos = imp.Fallos();
  qsizetype numFallos = imp.NumFallos();
  // An input with faults and no question tells only its faults. Row 0 and column 0 stand for no
  // place, and none is printed for them.
  if (numFallos == 0 && total == 0) {
    fallos << Csv::Fallo{0, 0, QStringLiteral("no tiene ninguna pregunta")};
    numFallos = 1;
  }
  QString mayor;
  // The size is judged only when nothing else is wrong, and by the largest part: with categories,
  // one that is too long stops them all, and it is the one named.
  if (const qsizetype n = escritura.Mayor(&mayor); numFallos == 0 && n > MaxPreg && !o.sinLimite && !o.dividir) {
    fallos << Csv::Fallo{0, 0,
                         QStringLiteral("%1tiene %2; un temario de ZORVAL admite %3. Use --dividir para hacer "
                                        "temarios de %3, o --sin-limite (ZORVAL lo pregunta entero, pero no deja "
                                        "añadirle más).")
                             .arg(o.porCategoria ? QStringLiteral("la categoría «%1» ").arg(mayor) : QString())
                             .arg(Preguntas(n))
                             .arg(MaxPreg)};
    numFallos = 1;
  }
  if (numFallos == 0) return false;
  for (const Csv::Fallo& f : fallos) {
    QString donde = entrada;
    // The same number is a line of the file for some readers and a row for others; PorLineas says
    // which.
    if (f.fila > 0 && imp.PorLineas()) donde += QStringLiteral(": línea %1").arg(f.fila);
    else if (f.fila > 0) donde += QStringLiteral(": fila %1").arg(f.fila);
    // Columns count from 1 and the names from 0: column 2 takes name 1. Past the fourth there is
    // no name to give.
    if (f.columna >= 1 && f.columna <= 4)
      donde += QStringLiteral(", columna %1 (%2)").arg(f.columna).arg(Temario::Columnas()[f.columna - 1]);
    else if (f.columna > 4) donde += QStringLiteral(", columna %1").arg(f.columna);
    Decir(stderr, donde + QStringLiteral(": ") + f.texto);
  }
  if (numFallos > fallos.size()) Decir(stderr, QStringLiteral("... y %1 fallos más.").arg(numFallos - fallos.size()));
  Error(QStringLiteral("no se ha escrito %1: corrija %2 y vuelva a importar.")
            .arg(varios ? QStringLiteral("ningún temario") : destino,
                 numFallos == 1 ? QStringLiteral("el fallo") : QStringLiteral("los fallos")));
  // Each fault of GIFT, Aiken or Moodle XML is a question a syllabus cannot hold: they can be
  // left out. Not so a file refused whole.
  const auto* xml = dynamic_cast<const Xml::Importador*>(&imp);
  // The reader's own count is used, not numFallos, so an empty or too long input does not bring
  // advice that would not help it. For the other readers xml is null and the last condition holds.
  if (imp.PorLineas() && imp.NumFallos() > 0 && !(xml && xml->Ilegible()))
    Error(QStringLiteral("con --saltar se importan las demás y se dejan fuera, diciéndolo, las preguntas que un "
                         "temario no puede guardar."));
  return true;
}

// Whether every part may take its place (its name, a file there, the program open there):
// Bien, or the gravest status, told.
int PuedenColocarse(const std::vector<Parte>& partes, const Opciones& o) {
  // Every part is looked at even after one fails, so a single run tells all the obstacles. The
  // status kept is the largest number, so this relies on the graver statuses having the larger
  // values.
  int estado = Bien;
  for (const Parte& x : partes) {
    if (!x.destino.error.isEmpty()) {
      Error(QStringLiteral("no se ha escrito %1: %2.").arg(x.destino.nombre, x.destino.error));
      estado = std::max<int>(estado, ArchivoInaccesible);
    } else if (x.destino.existe && !o.reemplazar) {
      Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.")
                .arg(x.destino.nombre));
      estado = std::max<int>(estado, YaExiste);
    } else if (x.destino.existe) {
      // The folder of the name as given and that of the final path are both looked at, as they
      // need not be the same. The loop stops at the first where the program is open, so each part
      // is told once at most.
      for (const QByteArray& c :
           {Archivos::CarpetaDe(Archivos::Nativa(x.destino.nombre)), Archivos::CarpetaDe(x.destino.final)}) {
        if (!Archivos::ProgramaAbierto(c)) continue;
        if (!o.aunqueAbierto) {
          Error(QStringLiteral("ZORVAL está abierto en %1; no se ha tocado %2, en el que podría estar escribiendo. "
                               "Ciérrelo, o use --aunque-este-abierto.")
                    .arg(QFile::decodeName(c), x.destino.nombre));
          estado = std::max<int>(estado, ProgramaAbierto);
        } else {
          Aviso(QStringLiteral("ZORVAL está abierto en %1; se reemplaza %2 igualmente. Si lo tiene abierto para "
                               "añadir preguntas, vuelva a elegirlo antes de guardar otra.")
                    .arg(QFile::decodeName(c), x.destino.nombre));
        }
        break;
      }
    }
  }
  if (estado != Bien && partes.size() > 1) Error(QStringLiteral("no se ha escrito ningún temario."));
  return estado;
}

// Every part synced, then each put in its place, in order.
int Colocar(std::vector<Parte>& partes, const Opciones& o) {
  // A loop of its own: a failure to finish any part shows up here, while no destination has been
  // touched yet.
  for (Parte& x : partes) {
    if (!x.archivo->Terminar()) {
      Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
                .arg(x.destino.nombre, Descripcion(x.archivo->Errno())));
      return ArchivoInaccesible;
    }
  }
  qsizetype colocados = 0;
  for (Parte& x : partes) {
    // The leave to replace is passed again because a file may have appeared since PuedenColocarse
    // looked; Existe covers that case.
    switch (x.archivo->Colocar(x.destino.final, o.reemplazar)) {
      case Archivos::ArchivoNuevo::Colocado::Hecho: break;
      case Archivos::ArchivoNuevo::Colocado::Existe:
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.")
                  .arg(x.destino.nombre));
        return YaExiste;
      // Parts already placed stay: nothing is undone, so the message depends on colocados. If the
      // third of five fails, two are written and the last two are not tried.
      case Archivos::ArchivoNuevo::Colocado::Fallido:
        Error(QStringLiteral("no se ha podido escribir %1: %2.%3")
                  .arg(x.destino.nombre, Descripcion(x.archivo->Errno()),
                       colocados ? QStringLiteral(" Los anteriores sí se han escrito.")
                                 : QStringLiteral(" No se ha escrito nada.")));
        return ArchivoInaccesible;
    }
    ++colocados;
    Decir(stdout, QStringLiteral("%1 escrito: %2.").arg(x.destino.nombre, Preguntas(x.preguntas)));
    AvisarNombre(x.destino.nombre);
  }
  return Bien;
}

}  // namespace

int Ordenes::Importar(const Argumentos& a) {
  const Opciones o = LeerOpciones(a);
  if (a.archivos.size() != 2) return UsoMal(QStringLiteral("importar necesita ENTRADA.csv y TEMARIO.pre."));
  const QString& entrada = a.archivos[0];
  const QString destino = a.archivos[1];
  // ".pre" alone has four characters and is refused: there must be a name before it.
  if (!destino.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) || QFileInfo(destino).fileName().size() <= 4)
    return UsoMal(QStringLiteral("el temario ha de llamarse NOMBRE.pre, para que ZORVAL lo vea."));
  if (o.dividir && o.sinLimite) return UsoMal(QStringLiteral("--dividir y --sin-limite no van juntos."));
  QString error;
  const int fd = Archivos::AbrirLectura(entrada, Archivos::Admite::Tuberias, &error);
  if (fd < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(entrada, error));
    return ArchivoInaccesible;
  }
  const QByteArray inicio = LeerInicio(fd);
  const Formato formato = FormatoDeEntrada(o, entrada, inicio);
  // This check also keeps the categoria function below sound: past it, --por-categoria means that
  // either gift or xml is set.
  if (o.porCategoria && formato != Formato::Gift && formato != Formato::Xml) {
    // Descriptor 0 is the standard input, which is left open here and at the other exits.
    if (fd != 0) ::close(fd);
    return UsoMal(QStringLiteral("--por-categoria es para GIFT y Moodle XML, que tienen categorías."));
  }
  if (const QString porque = SinLeer(formato, inicio, o); !porque.isEmpty()) {
    if (fd != 0) ::close(fd);
    Decir(stderr, QStringLiteral("%1: %2").arg(entrada, porque));
    Error(QStringLiteral("no se ha escrito %1.")
              .arg(o.dividir || o.porCategoria ? QStringLiteral("ningún temario") : destino));
    return Fallos;
  }
  qsizetype servidos = 0;
  // Serves the kept start first and then the descriptor, never both in one call: with 40 bytes
  // kept and 65536 asked for, it returns 40, and the next call reads on. It holds inicio and
  // servidos by reference, so they must outlive the reader.
  const Csv::Fuente fuente = [fd, &inicio, &servidos](char* d, qsizetype n) {
    if (servidos < inicio.size()) {
      const qsizetype k = std::min(n, inicio.size() - servidos);
      std::memcpy(d, inicio.constData() + servidos, static_cast<size_t>(k));
      servidos += k;
      return k;
    }
    return Archivos::Leer(fd, d, n);
  };
  const std::unique_ptr<Temario::LectorPreguntas> lector = HacerLector(formato, fuente, o);
  Temario::LectorPreguntas& imp = *lector;
  // GIFT and CSV give each question as its record at once, with no text of characters between.
  Gift::Importador* const gift = formato == Formato::Gift ? static_cast<Gift::Importador*>(lector.get()) : nullptr;
  Temario::Importador* const csv = formato == Formato::Csv ? static_cast<Temario::Importador*>(lector.get()) : nullptr;
  Xml::Importador* const xml = formato == Formato::Xml ? static_cast<Xml::Importador*>(lector.get()) : nullptr;
  // Asked after each question is read. Without --por-categoria it is empty for all, so they are
  // counted under one name.
  const auto categoria = [&] { return !o.porCategoria ? QString() : gift ? gift->Categoria() : xml->Categoria(); };
  Temario::Pregunta p;
  char registro[LongRegistro];
  // GIFT and CSV fill registro and leave p untouched; Aiken and XML fill p and leave registro
  // unset. What is added below must follow the same choice.
  const auto siguiente = [&] {
    return gift ? gift->Siguiente(registro) : csv ? csv->Siguiente(registro) : imp.Siguiente(p);
  };
  Escritura escritura(o.dividir, destino);
  qsizetype total = 0;
  bool escribir = true;  // until a fault or a failed write: then only reading on, for every fault
  while (siguiente()) {
    ++total;
    // Counted even when nothing is written any more, so that the totals cover the whole input.
    escritura.Contar(categoria());
    // Looked at after each question and never set back to true: one fault stops the writing for
    // good.
    if (imp.NumFallos() > 0 || escritura.Error() != 0) escribir = false;
    // A null record tells Anadir to take the question from p.
    if (escribir) escritura.Anadir(gift || csv ? registro : nullptr, p);
  }
  escritura.Acabar(escribir);
  if (fd != 0) ::close(fd);
  // Comes before the faults: an input cut short by a failed read could show faults that the whole
  // one does not have.
  if (imp.ErrorDeLectura() != 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(entrada, Descripcion(imp.ErrorDeLectura())));
    return ArchivoInaccesible;
  }
  if (DecirFallos(imp, entrada, destino, o, total, escritura)) return Fallos;
  if (escritura.Error() != 0) {
    Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
              .arg(escritura.FallidoEn(), Descripcion(escritura.Error())));
    return ArchivoInaccesible;
  }
  // Every part checked before any takes its place.
  if (const int e = PuedenColocarse(escritura.Partes(), o)) return e;
  if (const int e = Colocar(escritura.Partes(), o)) return e;
  QString mayor;
  // Reached with a larger part only under --sin-limite, as DecirFallos has refused it otherwise.
  if (!o.dividir && escritura.Mayor(&mayor) > MaxPreg)
    Decir(stdout,
          QStringLiteral("Tiene más de %1: ZORVAL lo pregunta entero, pero no deja añadirle preguntas.").arg(MaxPreg));
  return Bien;
}

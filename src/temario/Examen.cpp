// SPDX-License-Identifier: GPL-3.0-or-later
// examen: a syllabus as a paper test in PDF: lettered compact models, each with its own order
// of questions and answers, an answer sheet for each, one page with every key, and the key as
// data inside the PDF for corregir.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <memory>

#include "formato/RegPregunta.h"
#include "formato/Sorteo.h"
#include "temario/Archivos.h"
#include "temario/ClaveExamen.h"
#include "temario/DispositivoSalida.h"
#include "temario/Comprobaciones.h"
#include "temario/Mensajes.h"
#include "temario/ModuloExamen.h"
#include "temario/Ordenes.h"
#include "temario/PaginasExamen.h"

using namespace Mensajes;

namespace {

// The most records the printout numbers: its counter is a 16-bit integer.
constexpr qint64 kMaxRegistros = 32767;

// The module, when the order is examen or corregir and it could be loaded; why not, otherwise.
const ModuloExamen::Entrada* gModulo = nullptr;
// Filled by Aplicacion when the module could not be loaded. It is read only while gModulo is null,
// by Cargado and by the examen order.
QString gSinModulo;

// The models as the messages name them: 1 gives "modelo A", 2 gives "modelos A y B", 4 gives
// "modelos A a D", the last letter being 'A' + modelos - 1.
QString Letras(int modelos) {
  if (modelos == 1) return QStringLiteral("modelo A");
  return (modelos == 2 ? QStringLiteral("modelos A y %1") : QStringLiteral("modelos A a %1"))
      .arg(QChar(u'A' + modelos - 1));
}

// The folder of this executable: the module is installed beside it, never looked for elsewhere.
QString CarpetaDelEjecutable() {
  char ruta[4096];
  // readlink puts no zero byte at the end, so the path is taken by its length n.
  const ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  if (n <= 0) return QStringLiteral(".");
  return QFileInfo(QFile::decodeName(QByteArray(ruta, n))).path();
}

bool UsaModulo(const char* orden) { return std::strcmp(orden, "examen") == 0 || std::strcmp(orden, "corregir") == 0; }

// The first word that is not an option is the order, unless it is the value of an option
// written apart ("--modelos 3 examen"): then the next word is. (After a flag, that guess only
// loads the module for nothing.)
bool EsExamen(int argc, char** argv) {
  // "--modelos 3 examen": the option sets this, "3" is let pass and clears it, and "examen" then
  // matches. In "comprobar examen" the first word follows no option, so the answer is no at once.
  bool trasOpcion = false;  // the word before was an option without "="
  for (int i = 1; i < argc; ++i) {
    const char* x = argv[i];
    // After "--" nothing is an option any more, so the next word alone decides.
    if (std::strcmp(x, "--") == 0) return i + 1 < argc && UsaModulo(argv[i + 1]);
    // A lone "-" is a word, not an option.
    if (x[0] == '-' && x[1] != '\0') {
      trasOpcion = std::strchr(x, '=') == nullptr;
      continue;
    }
    if (UsaModulo(x)) return true;
    if (!trasOpcion) return false;
    trasOpcion = false;
  }
  return false;
}

}  // namespace

// Takes a decimal comma as well as a point, so "0,5" gives 0.5. On failure *penalizacion keeps the
// value it had, which is how a caller's default survives.
bool LeerPenalizacion(const QString& v, double* penalizacion) {
  bool ok = false;
  const double x = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  // Written as !(x >= 0) rather than x < 0 so that a NaN, which compares false with everything, is
  // turned away too.
  if (!ok || !(x >= 0) || x > 1) return false;
  *penalizacion = x;
  return true;
}

// Tells what Aplicacion found, so it has to be called after it. *porque is written only when the
// result is null.
const ModuloExamen::Entrada* ModuloExamen::Cargado(QString* porque) {
  if (!gModulo) *porque = gSinModulo;
  return gModulo;
}

// Has to run before anything else makes an application: for examen and corregir the module makes
// it, and a process can have only one. The caller owns the result, and argc and argv must outlive
// it, since Qt keeps referring to them.
std::unique_ptr<QCoreApplication> Ordenes::Aplicacion(int& argc, char** argv) {
  if (EsExamen(argc, argv)) {
    const QString carpeta = CarpetaDelEjecutable();
    // By its exact path: no search of other folders or other names, as QLibrary would make.
    const QByteArray ruta = QFile::encodeName(carpeta + QLatin1Char('/') + QLatin1String(ModuloExamen::kArchivo));
    // RTLD_NOW resolves the module's functions here, so that one it lacks shows as a failed load
    // and not halfway through a PDF. The handle is never closed on success, because gModulo points
    // into the module until the process ends.
    void* modulo = ::dlopen(ruta.constData(), RTLD_NOW | RTLD_LOCAL);
    // dlsym is not called with a null handle: that would search the libraries already loaded
    // instead of failing.
    const auto funcion =
        modulo ? reinterpret_cast<ModuloExamen::Funcion>(::dlsym(modulo, ModuloExamen::kFuncion)) : nullptr;
    if (funcion) {
      gModulo = funcion();
      return std::unique_ptr<QCoreApplication>(gModulo->aplicacion(argc, argv));
    }
    // Read before any other dl call, since each one may replace the message. It tells of dlopen or
    // of dlsym, whichever failed.
    const char* porque = ::dlerror();
    gSinModulo =
        QStringLiteral("falta %1 junto a zorval-temario, en %2: sin él no se hace ni se corrige el examen (%3).")
            .arg(QLatin1String(ModuloExamen::kArchivo), carpeta,
                 porque ? QString::fromLocal8Bit(porque) : QStringLiteral("no se puede cargar"));
  }
  // Also reached when the module did not load: the program still starts, and the order itself
  // gives the reason.
  return std::make_unique<QCoreApplication>(argc, argv);
}

// Options are checked before any file is touched, and the syllabus is read and checked whole
// before the output is opened, so that a refusal up to then leaves the destination as it was. Then
// the models are drawn, the PDF goes through Dispositivo into salida, and salida.Terminar ends the
// output. Gives the exit code.
int Ordenes::Examen(const Argumentos& a) {
  if (a.archivos.size() != 2) return UsoMal(QStringLiteral("examen necesita TEMARIO.pre y EXAMEN.pdf."));
  int modelos = 1;
  if (a.Tiene(QStringLiteral("modelos"))) {
    bool ok = false;
    modelos = a.Valor(QStringLiteral("modelos")).toInt(&ok);
    if (!ok || modelos < 1 || modelos > ::Examen::kMaxModelos)
      return UsoMal(QStringLiteral("el número de modelos ha de ser de 1 a %1, no «%2».")
                        .arg(::Examen::kMaxModelos)
                        .arg(a.Valor(QStringLiteral("modelos"))));
  }
  quint64 semilla = 0;
  if (a.Tiene(QStringLiteral("semilla"))) {
    const QString v = a.Valor(QStringLiteral("semilla"));
    // The first character must be a digit, which keeps out a sign or a blank in front. A number
    // past 64 bits makes toULongLong fail.
    bool ok = !v.isEmpty() && v.at(0).isDigit();
    if (ok) semilla = v.toULongLong(&ok);
    if (!ok)
      return UsoMal(
          QStringLiteral("la semilla ha de ser un número entero de 0 a 18446744073709551615, no «%1».").arg(v));
  } else {
    // A new seed is told in the closing message, so this exam too can be made again.
    semilla = SorteoSembrado::SemillaNueva();
  }
  int digitos = ::Examen::kDigitosPorOmision;
  if (a.Tiene(QStringLiteral("digitos"))) {
    bool ok = false;
    digitos = a.Valor(QStringLiteral("digitos")).toInt(&ok);
    if (!ok || digitos < 1 || digitos > ::Examen::kMaxDigitos)
      return UsoMal(QStringLiteral("las cifras del número de alumno han de ser de 1 a %1, no «%2».")
                        .arg(::Examen::kMaxDigitos)
                        .arg(a.Valor(QStringLiteral("digitos"))));
  }
  double penalizacion = 0.5;
  if (a.Tiene(QStringLiteral("penalizacion")) &&
      !LeerPenalizacion(a.Valor(QStringLiteral("penalizacion")), &penalizacion))
    return UsoMal(QStringLiteral("la penalización ha de ser un número de 0 a 1, no «%1».")
                      .arg(a.Valor(QStringLiteral("penalizacion"))));
  const bool mismoOrden = a.Tiene(QStringLiteral("mismo-orden"));
  const auto papel = a.Valor(QStringLiteral("papel")) == QStringLiteral("carta") ? ModuloExamen::Papel::Carta
                                                                                 : ModuloExamen::Papel::A4;
  const bool reemplazar = a.Tiene(QStringLiteral("reemplazar"));
  const QString& nombre = a.archivos[0];

  // The syllabus, found as the program finds one, whole in memory: every model draws from it.
  const QString ruta = Archivos::Encontrar(nombre);
  QString error;
  const int entrada = Archivos::AbrirLectura(ruta, Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
    return ArchivoInaccesible;
  }
  // Asked of the open descriptor, not of the path, so it describes the very file being read. Its
  // device and inode serve again below, to compare with the destination.
  struct stat leido {};
  ::fstat(entrada, &leido);
  // Whole records only, as the division rounds down. Checking here avoids loading a huge file just
  // to refuse it.
  if (leido.st_size / LongRegistro > kMaxRegistros) {
    ::close(entrada);
    Error(QStringLiteral("%1 tiene más de %2 preguntas, las que ZORVAL numera al imprimir. No se ha escrito nada.")
              .arg(nombre)
              .arg(kMaxRegistros));
    return Fallos;
  }
  QByteArray datos;
  datos.reserve(static_cast<qsizetype>(leido.st_size));
  for (char trozo[1 << 16];;) {
    const qsizetype r = Archivos::Leer(entrada, trozo, sizeof trozo);
    if (r < 0) {
      // Kept before close, which may change errno.
      const int e = errno;
      ::close(entrada);
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, Descripcion(e)));
      return ArchivoInaccesible;
    }
    if (r == 0 || datos.size() > (kMaxRegistros + 1) * LongRegistro) break;  // not what grows while read
    datos.append(trozo, r);
  }
  ::close(entrada);
  // Capped again because the file may have grown since its size was asked.
  const qsizetype n = std::min<qsizetype>(datos.size() / LongRegistro, kMaxRegistros);
  if (n == 0) {
    Error(
        QStringLiteral("%1 no es un temario: no tiene ninguna pregunta completa. No se ha escrito nada.").arg(nombre));
    return Fallos;
  }
  // Only whole records are checked. Loose bytes after the last one bring a warning further down
  // and stop nothing.
  Temario::Revisor revisor;
  for (qsizetype k = 0; k < n; ++k) revisor.Registro(QByteArrayView(datos).sliced(InicioCampo(k, 0), LongRegistro));
  const Temario::Revision rev = revisor.Terminar(0);
  if (rev.numProblemas > 0) {
    Error(QStringLiteral("%1 no es un temario como lo escribe ZORVAL (%2); véalo con «zorval-temario comprobar». "
                         "No se ha escrito nada.")
              .arg(nombre, rev.numProblemas == 1 ? QStringLiteral("1 problema")
                                                 : QStringLiteral("%1 problemas").arg(rev.numProblemas)));
    return Fallos;
  }
  if (datos.size() % LongRegistro != 0)
    Aviso(QStringLiteral("%1 tiene %2 bytes sueltos tras la última pregunta; como al imprimirlo ZORVAL, no cuentan.")
              .arg(nombre)
              .arg(datos.size() % LongRegistro));
  QString temario = QFileInfo(ruta).fileName();
  // "Tema1.PRE" becomes "Tema1"; a file called just ".pre" keeps its name, so the title is not
  // left empty.
  if (temario.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) && temario.size() > 4) temario.chop(4);
  const QString titulo = a.Tiene(QStringLiteral("titulo")) && !a.Valor(QStringLiteral("titulo")).trimmed().isEmpty()
                             ? a.Valor(QStringLiteral("titulo")).simplified()
                             : temario;

  const QString destino = a.archivos[1];
  struct stat st {};
  // Compared by device and inode, so another path, a symbolic link or a hard link to the syllabus
  // is caught as well. If stat fails, as for a file that does not exist yet, there is nothing to
  // compare. It must come before salida.Abrir.
  if (::stat(Archivos::Nativa(destino).constData(), &st) == 0 && st.st_dev == leido.st_dev && st.st_ino == leido.st_ino)
    return UsoMal(QStringLiteral("%1 es el temario; el examen no se escribe encima.").arg(destino));
  // Tested before the output is opened, so that without the module no file is begun.
  if (!gModulo) {
    Error(gSinModulo + QStringLiteral(" No se ha escrito nada."));
    return ArchivoInaccesible;
  }
  Archivos::Salida salida;
  if (const int e = salida.Abrir(destino, reemplazar, &error)) {
    Error(error);
    return e;
  }

  // Each model drawn from the seed in turn: its order, then its places.
  SorteoSembrado sorteo(semilla);
  std::vector<::Examen::Modelo> sorteados;
  ::Examen::Clave clave;
  // Taken from the system's generator and not from the seed: two runs with one seed give the same
  // models but different identifiers. Always 16 hexadecimal digits, so 255 would be
  // "00000000000000ff". The same text goes into the key and into the code of each answer sheet.
  clave.examen = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
  clave.titulo = titulo;
  clave.digitos = digitos;
  clave.penalizacion = penalizacion;
  // All models share one generator, so the order of the draws matters: drawing anything else in
  // between would change the models a known seed gives. Sortear is not told how many there are, so
  // A and B do not depend on whether a C follows.
  for (int m = 0; m < modelos; ++m) {
    sorteados.push_back(::Examen::Sortear(sorteo, static_cast<int>(n), mismoOrden));
    clave.modelos.push_back(sorteados.back().Clave());
  }
  Dispositivo dispositivo(salida);
  dispositivo.open(QIODevice::WriteOnly);
  {
    // The key goes in when the document is made, so clave must be complete by now. The block ends
    // the document's life before salida.Terminar is called.
    const std::unique_ptr<ModuloExamen::DocumentoPdf> documento(
        gModulo->documento(&dispositivo, papel, QStringLiteral("%1 (%2)").arg(titulo, Letras(modelos)), clave.Xmp()));
    std::vector<RegPregunta> registros;
    for (qsizetype k = 0; k < n; ++k)
      registros.push_back(RegPregunta::DesdeBytes(datos.mid(static_cast<qsizetype>(InicioCampo(k, 0)), LongRegistro)));
    // Every page drawn, or the first that could not be: what was written then is thrown away.
    bool bien = documento != nullptr;
    if (bien) {
      const int filas = documento->FilasPorPagina();
      // Only the number of rows is wanted from these headings, so the letter and page numbers are
      // placeholders. This holds as long as a heading's height does not depend on them.
      const int primeras = static_cast<int>(::Examen::PrimeraCabecera(titulo, u'A', 1, 1, penalizacion).size());
      const int siguientes = static_cast<int>(::Examen::Cabecera(titulo, u'A', 1, 1).size());
      for (int m = 0; bien && m < modelos; ++m) {
        const ::Examen::Modelo& modelo = sorteados[static_cast<size_t>(m)];
        const QChar letra(u'A' + m);
        std::vector<QStringList> preguntas;
        std::vector<int> altos;
        // k is the place in this model: orden[k] says which record of the syllabus goes there and
        // posiciones[k] how its answers are placed. The printed number is k + 1. The empty row
        // added after each question counts in its height.
        for (qsizetype k = 0; k < n; ++k) {
          preguntas.push_back(
              ::Examen::FilasDePregunta(static_cast<int>(k) + 1,
                                        registros[static_cast<size_t>(modelo.orden[static_cast<size_t>(k)])],
                                        modelo.posiciones[static_cast<size_t>(k)])
              << QString());
          altos.push_back(static_cast<int>(preguntas.back().size()));
        }
        // The rows left under the headings, later pages first and the first page last: with 60
        // rows and headings of 8 and 3, it gets 57 and 52. At least 1 is passed even if a heading
        // fills the page. All pages are worked out before drawing because each heading shows the
        // total.
        const auto paginas = ::Examen::Paginar(altos, std::max(1, filas - siguientes), std::max(1, filas - primeras));
        for (size_t h = 0; bien && h < paginas.size(); ++h) {
          const int i = static_cast<int>(h) + 1, de = static_cast<int>(paginas.size());
          QStringList pagina = h == 0 ? ::Examen::PrimeraCabecera(titulo, letra, i, de, penalizacion)
                                      : ::Examen::Cabecera(titulo, letra, i, de);
          // A stretch runs from row desde up to but not including hasta, so a question may
          // continue on the next page.
          for (const ::Examen::Tramo& t : paginas[h])
            pagina += preguntas[static_cast<size_t>(t.pregunta)].mid(t.desde, t.hasta - t.desde);
          bien = documento->Pagina(pagina) && !dispositivo.Fallado();
        }
      }
      // An answer sheet for each model, of as many pages as its questions take.
      const int hojas = static_cast<int>((n + HojaRespuestas::kPorPagina - 1) / HojaRespuestas::kPorPagina);
      for (int m = 0; bien && m < modelos; ++m)
        for (int h = 0; bien && h < hojas; ++h) {
          HojaRespuestas::Codigo codigo;
          codigo.examen = clave.examen;
          codigo.modelo = QChar(u'A' + m);
          codigo.pagina = h + 1;
          codigo.paginas = hojas;
          codigo.primera = h * HojaRespuestas::kPorPagina + 1;
          codigo.preguntas =
              std::min<int>(HojaRespuestas::kPorPagina, static_cast<int>(n) - h * HojaRespuestas::kPorPagina);
          codigo.digitos = digitos;
          bien = documento->HojaDeRespuestas(titulo, codigo) && !dispositivo.Fallado();
        }
      // After a failure the loop goes on, but bien comes first in the condition, so nothing more
      // is drawn.
      for (const QStringList& pagina : ::Examen::PaginasDeClave(titulo, clave.modelos, filas))
        bien = bien && documento->Pagina(pagina) && !dispositivo.Fallado();
      bien = bien && documento->Terminar();
    }
    // A failure of the output is told by the output; any other, here. Either way the new file goes.
    if (!bien && !dispositivo.Fallado()) {
      Error(QStringLiteral("no se ha podido hacer el PDF de %1. No se ha escrito nada.").arg(nombre));
      return ArchivoInaccesible;
    }
  }
  // A failed write comes here too, since the branch above returns only for other failures.
  if (const int e = salida.Terminar(reemplazar, &error)) {
    Error(error);
    return e;
  }
  // When the PDF itself goes to standard output, the message goes to stderr so as not to mix with
  // it.
  Decir(salida.EsEstandar() ? stderr : stdout,
        QStringLiteral("%1 escrito: %2 de %3, %4 y la clave al final; la clave para corregir "
                       "va dentro del PDF. Semilla %5: con --semilla=%5 salen los mismos modelos.")
            .arg(salida.EsEstandar() ? QStringLiteral("Examen") : salida.Nombre(), Letras(modelos), Preguntas(n),
                 modelos == 1 ? QStringLiteral("su hoja de respuestas") : QStringLiteral("sus hojas de respuestas"))
            .arg(semilla));
  return Bien;
}

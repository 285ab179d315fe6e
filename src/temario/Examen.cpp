// SPDX-License-Identifier: GPL-3.0-or-later
// examen: a syllabus as a paper test in PDF: lettered models, row for row as the program
// prints it but for the draw, each page with a header, and the keys after them.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QLibrary>
#include <cerrno>
#include <cstring>
#include <memory>

#include "formato/Hoja.h"
#include "formato/RegPregunta.h"
#include "formato/Sorteo.h"
#include "temario/Archivos.h"
#include "temario/Comprobaciones.h"
#include "temario/Mensajes.h"
#include "temario/ModuloExamen.h"
#include "temario/Ordenes.h"
#include "temario/PaginasExamen.h"

using namespace Mensajes;

namespace {

// The most records the printout numbers: its counter is a 16-bit integer.
constexpr qint64 kMaxRegistros = 32767;

// The module, when the order is examen and it could be loaded; why not, otherwise.
const ModuloExamen::Entrada* gModulo = nullptr;
QString gSinModulo;

QString Letras(int modelos) {
  if (modelos == 1) return QStringLiteral("modelo A");
  return (modelos == 2 ? QStringLiteral("modelos A y %1") : QStringLiteral("modelos A a %1"))
      .arg(QChar(u'A' + modelos - 1));
}

// The folder of this executable: the module is installed beside it, never looked for elsewhere.
QString CarpetaDelEjecutable() {
  char ruta[4096];
  const ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  if (n <= 0) return QStringLiteral(".");
  return QFileInfo(QFile::decodeName(QByteArray(ruta, n))).path();
}

// The first word that is not an option is the order, unless it is the value of an option
// written apart ("--modelos 3 examen"): then the next word is. (After a flag, that guess only
// loads the module for nothing.)
bool EsExamen(int argc, char** argv) {
  bool trasOpcion = false;  // the word before was an option without "="
  for (int i = 1; i < argc; ++i) {
    const char* x = argv[i];
    if (std::strcmp(x, "--") == 0) return i + 1 < argc && std::strcmp(argv[i + 1], "examen") == 0;
    if (x[0] == '-' && x[1] != '\0') {
      trasOpcion = std::strchr(x, '=') == nullptr;
      continue;
    }
    if (std::strcmp(x, "examen") == 0) return true;
    if (!trasOpcion) return false;
    trasOpcion = false;
  }
  return false;
}

// The PDF as it is drawn, handed on to the order's output.
class Dispositivo : public QIODevice {
 public:
  explicit Dispositivo(Archivos::Salida& salida) : salida_(salida) {}
  bool isSequential() const override { return true; }
  bool Fallado() const { return fallado_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* datos, qint64 n) override {
    if (fallado_ || !salida_.Escribir(QByteArray::fromRawData(datos, static_cast<qsizetype>(n)))) {
      fallado_ = true;
      return -1;
    }
    return n;
  }

 private:
  Archivos::Salida& salida_;
  bool fallado_ = false;
};

}  // namespace

std::unique_ptr<QCoreApplication> Ordenes::Aplicacion(int& argc, char** argv) {
  if (EsExamen(argc, argv)) {
    const QString carpeta = CarpetaDelEjecutable();
    QLibrary modulo(carpeta + QLatin1Char('/') + QLatin1String(ModuloExamen::kArchivo));
    const auto funcion =
        modulo.load() ? reinterpret_cast<ModuloExamen::Funcion>(modulo.resolve(ModuloExamen::kFuncion)) : nullptr;
    if (funcion) {
      gModulo = funcion();
      return std::unique_ptr<QCoreApplication>(gModulo->aplicacion(argc, argv));
    }
    gSinModulo = QStringLiteral("falta %1 junto a zorval-temario, en %2: sin él no se hace el PDF (%3).")
                     .arg(QLatin1String(ModuloExamen::kArchivo), carpeta, modulo.errorString());
  }
  return std::make_unique<QCoreApplication>(argc, argv);
}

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
    bool ok = !v.isEmpty() && v.at(0).isDigit();
    if (ok) semilla = v.toULongLong(&ok);
    if (!ok)
      return UsoMal(
          QStringLiteral("la semilla ha de ser un número entero de 0 a 18446744073709551615, no «%1».").arg(v));
  } else {
    semilla = SorteoSembrado::SemillaNueva();
  }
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
  struct stat leido {};
  ::fstat(entrada, &leido);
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
      const int e = errno;
      ::close(entrada);
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, Descripcion(e)));
      return ArchivoInaccesible;
    }
    if (r == 0 || datos.size() > (kMaxRegistros + 1) * LongRegistro) break;  // not what grows while read
    datos.append(trozo, r);
  }
  ::close(entrada);
  const qsizetype n = std::min<qsizetype>(datos.size() / LongRegistro, kMaxRegistros);
  if (n == 0) {
    Error(
        QStringLiteral("%1 no es un temario: no tiene ninguna pregunta completa. No se ha escrito nada.").arg(nombre));
    return Fallos;
  }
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
  if (temario.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) && temario.size() > 4) temario.chop(4);

  const QString destino = a.archivos[1];
  struct stat st {};
  if (::stat(Archivos::Nativa(destino).constData(), &st) == 0 && st.st_dev == leido.st_dev && st.st_ino == leido.st_ino)
    return UsoMal(QStringLiteral("%1 es el temario; el examen no se escribe encima.").arg(destino));
  if (!gModulo) {
    Error(gSinModulo + QStringLiteral(" No se ha escrito nada."));
    return ArchivoInaccesible;
  }
  Archivos::Salida salida;
  if (const int e = salida.Abrir(destino, reemplazar, &error)) {
    Error(error);
    return e;
  }

  Dispositivo dispositivo(salida);
  dispositivo.open(QIODevice::WriteOnly);
  {
    const std::unique_ptr<ModuloExamen::DocumentoPdf> documento(
        gModulo->documento(&dispositivo, papel, QStringLiteral("Examen de %1 (%2)").arg(temario, Letras(modelos))));
    const auto registro = [&](qsizetype k) {
      return RegPregunta::DesdeBytes(datos.mid(static_cast<qsizetype>(InicioCampo(k, 0)), LongRegistro));
    };
    // Every page drawn, or the first that could not be: what was written then is thrown away.
    bool bien = documento != nullptr;
    if (bien) {
      const int filas = documento->FilasPorPagina();
      std::vector<int> altos;
      for (qsizetype k = 0; k < n; ++k) altos.push_back(Hoja::AltoDePregunta(registro(k)));
      // The rows of a question are the same in every model but for the draw: so are the pages.
      const auto paginas = ::Examen::Paginar(altos, std::max(1, filas - ::Examen::kFilasCabecera));
      SorteoSembrado sorteo(semilla);
      std::vector<std::vector<qint16>> posiciones(static_cast<size_t>(modelos));
      for (int m = 0; bien && m < modelos; ++m) {
        auto& pos = posiciones[static_cast<size_t>(m)];
        for (qsizetype k = 0; k < n; ++k) pos.push_back(sorteo.Posicion());
        for (size_t h = 0; bien && h < paginas.size(); ++h) {
          QStringList pagina =
              ::Examen::Cabecera(temario, QChar(u'A' + m), static_cast<int>(h) + 1, static_cast<int>(paginas.size()));
          for (const ::Examen::Tramo& t : paginas[h])
            pagina += Hoja::FilasDePregunta(static_cast<qint16>(t.pregunta + 1), registro(t.pregunta),
                                            pos[static_cast<size_t>(t.pregunta)])
                          .mid(t.desde, t.hasta - t.desde);
          bien = documento->Pagina(pagina) && !dispositivo.Fallado();
        }
      }
      for (int m = 0; bien && m < modelos; ++m)
        for (const QStringList& pagina :
             ::Examen::PaginasDeClave(temario, QChar(u'A' + m), posiciones[static_cast<size_t>(m)], filas))
          bien = bien && documento->Pagina(pagina) && !dispositivo.Fallado();
      bien = bien && documento->Terminar();
    }
    // A failure of the output is told by the output; any other, here. Either way the new file goes.
    if (!bien && !dispositivo.Fallado()) {
      Error(QStringLiteral("no se ha podido hacer el PDF de %1. No se ha escrito nada.").arg(nombre));
      return ArchivoInaccesible;
    }
  }
  if (const int e = salida.Terminar(reemplazar, &error)) {
    Error(error);
    return e;
  }
  Decir(salida.EsEstandar() ? stderr : stdout,
        QStringLiteral("%1 escrito: %2 de %3, con %4 al final. Semilla %5: con --semilla=%5 salen los mismos modelos.")
            .arg(salida.EsEstandar() ? QStringLiteral("Examen") : salida.Nombre(), Letras(modelos), Preguntas(n),
                 modelos == 1 ? QStringLiteral("su clave") : QStringLiteral("sus claves"))
            .arg(semilla));
  return Bien;
}

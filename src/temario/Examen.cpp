#include "temario/Examen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLibrary>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "formato/Hoja.h"
#include "formato/RegPregunta.h"
#include "formato/Sorteo.h"
#include "temario/Archivos.h"
#include "temario/ModuloExamen.h"
#include "temario/Temario.h"

namespace Examen {

namespace {
// Exit statuses, as the tool's help gives them.
enum Estado { Bien = 0, Fallos = 1, Uso = 2, ArchivoInaccesible = 3, YaExiste = 4 };
// The most records the printout numbers: its counter is a 16-bit integer.
constexpr qint64 kMaxRegistros = 32767;

void Decir(FILE* f, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
  std::fputc('\n', f);
}
void Error(const QString& texto) { Decir(stderr, QStringLiteral("zorval-temario: ") + texto); }
void Aviso(const QString& texto) { Error(QStringLiteral("aviso: ") + texto); }
int UsoMal(const QString& texto) {
  Error(texto);
  Decir(stderr, QStringLiteral("Pruebe «zorval-temario --ayuda»."));
  return Uso;
}
QString Descripcion(int errnum) { return DescripcionError(NumeroDesdeErrno(errnum)); }

QString Letra(int modelo) { return QChar(u'A' + modelo); }
QString Letras(int modelos) {
  return modelos == 1 ? QStringLiteral("modelo A") : QStringLiteral("modelos A a %1").arg(Letra(modelos - 1));
}

// A row of kColumnas: izquierda at the left, derecha at the right; a name too long is cut.
QString Extremos(QString izquierda, const QString& derecha) {
  const qsizetype sitio = Hoja::kColumnas - derecha.size() - 2;
  if (izquierda.size() > sitio) izquierda = izquierda.left(sitio - 3) + QStringLiteral("...");
  return izquierda.leftJustified(Hoja::kColumnas - derecha.size()) + derecha;
}

bool Opcion(const QString& a, const char* nombre, QString* valor) {
  const QString prefijo = QLatin1String(nombre) + QLatin1Char('=');
  if (!a.startsWith(prefijo)) return false;
  *valor = a.mid(prefijo.size());
  return true;
}

// The PDF as it is drawn: into a nameless new file that takes its name at the end, or into
// what is not a regular file (a pipe, a device, the standard output).
class Salida : public QIODevice {
 public:
  Salida(Archivos::ArchivoNuevo* nuevo, int fd) : nuevo_(nuevo), fd_(fd) {}
  bool isSequential() const override { return true; }
  int Errno() const { return errno_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* datos, qint64 n) override {
    if (errno_ != 0) return -1;
    const bool escrito = nuevo_ ? nuevo_->Escribir(datos, n) : Archivos::EscribirTodo(fd_, datos, n);
    if (!escrito) {
      errno_ = nuevo_ ? nuevo_->Errno() : errno;
      if (errno_ == 0) errno_ = EIO;
      return -1;
    }
    return n;
  }

 private:
  Archivos::ArchivoNuevo* nuevo_;
  int fd_;
  int errno_ = 0;
};

QByteArray CarpetaDe(const QByteArray& ruta) {
  const qsizetype barra = ruta.lastIndexOf('/');
  return barra < 0 ? QByteArray(".") : barra == 0 ? QByteArray("/") : ruta.left(barra);
}

// The mode a new file gets, or the one of the file it replaces.
mode_t Modo(const QByteArray& final) {
  struct stat st {};
  if (::stat(final.constData(), &st) == 0) return st.st_mode & 07777;
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  return 0644 & ~mascara;
}

// The folder of this executable: the module is installed beside it, never looked for elsewhere.
QString CarpetaDelEjecutable() {
  char ruta[4096];
  const ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  if (n <= 0) return QStringLiteral(".");
  return QFileInfo(QFile::decodeName(QByteArray(ruta, n))).path();
}

struct Pedido {
  int modelos = 1;
  ModuloExamen::Papel papel = ModuloExamen::Papel::A4;
  bool semillaDada = false;
  quint64 semilla = 0;
  bool reemplazar = false;
  QStringList archivos;
};
}  // namespace

QStringList Cabecera(const QString& temario, QChar modelo, int pagina, int paginas) {
  const QString fila1 = Extremos(temario, QStringLiteral("Modelo %1   Página %2 de %3").arg(modelo).arg(pagina).arg(paginas));
  const QString izquierda = QStringLiteral("Nombre: ") + QString(50, QLatin1Char('_'));
  const QString derecha = QStringLiteral("Fecha: ");
  const QString fila2 = izquierda + QStringLiteral("   ") + derecha +
                        QString(Hoja::kColumnas - izquierda.size() - 3 - derecha.size(), QLatin1Char('_'));
  return {fila1, fila2, QString()};
}

std::vector<std::vector<Tramo>> Paginar(const std::vector<int>& altos, int filas) {
  std::vector<std::vector<Tramo>> paginas;
  int usadas = filas;  // none yet: the first question opens a page
  const auto nueva = [&] {
    paginas.emplace_back();
    usadas = 0;
  };
  for (int k = 0; k < static_cast<int>(altos.size()); ++k) {
    const int alto = altos[static_cast<size_t>(k)];
    if (alto > filas - usadas && (alto <= filas || usadas > 0)) nueva();
    // Taller than a page: it runs on over as many as it needs.
    for (int desde = 0; desde < alto;) {
      if (usadas == filas) nueva();
      const int cabe = std::min(alto - desde, filas - usadas);
      paginas.back().push_back({k, desde, desde + cabe});
      desde += cabe;
      usadas += cabe;
    }
  }
  return paginas;
}

QList<QStringList> PaginasDeClave(const QString& temario, QChar modelo, const std::vector<qint16>& posiciones,
                                  int filas) {
  constexpr int kEntreColumnas = 6;
  const int n = static_cast<int>(posiciones.size());
  const int cifras = static_cast<int>(QString::number(n).size());
  const int ancho = cifras + 2;  // "10-B"
  const int porColumna = std::max(1, filas - 2);
  const int columnas = std::max(1, (Hoja::kColumnas + kEntreColumnas) / (ancho + kEntreColumnas));
  const int porPagina = porColumna * columnas;
  const int hojas = std::max(1, (n + porPagina - 1) / porPagina);
  QList<QStringList> paginas;
  for (int h = 0; h < hojas; ++h) {
    const QString titulo = hojas == 1 ? QStringLiteral("Clave del modelo %1").arg(modelo)
                                      : QStringLiteral("Clave del modelo %1, hoja %2 de %3").arg(modelo).arg(h + 1).arg(hojas);
    QStringList pagina{Extremos(temario, titulo), QString()};
    const int base = h * porPagina;
    const int aqui = std::min(porPagina, n - base);
    // Down the first column, then the next: question after question, as on the sheet.
    for (int r = 0; r < std::min(porColumna, aqui); ++r) {
      QString fila;
      for (int c = 0; c < columnas; ++c) {
        const int k = base + c * porColumna + r;
        if (k >= base + aqui) break;
        if (c > 0) fila += QString(kEntreColumnas, QLatin1Char(' '));
        fila += QString::number(k + 1).rightJustified(cifras) + QLatin1Char('-') +
                QChar(u'A' + posiciones[static_cast<size_t>(k)] - 1);
      }
      pagina << fila;
    }
    paginas << pagina;
  }
  return paginas;
}

bool EsLaOrden(int argc, char** argv) {
  bool esExamen = false, orden = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0 || std::strcmp(a, "--ayuda") == 0 ||
        std::strcmp(a, "--version") == 0)
      return false;
    if (std::strcmp(a, "--") == 0) break;
    if (!orden && (a[0] != '-' || a[1] == '\0')) {
      orden = true;
      esExamen = std::strcmp(a, "examen") == 0;
    }
  }
  return esExamen;
}

int Orden(int argc, char** argv) {
  Pedido p;
  bool soloArchivos = false, ordenVista = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QFile::decodeName(argv[i]);
    QString valor;
    if (soloArchivos || a == QStringLiteral("-") || !a.startsWith(QLatin1Char('-'))) {
      if (!ordenVista) ordenVista = true;  // the word "examen"
      else p.archivos << a;
    } else if (a == QStringLiteral("--")) {
      soloArchivos = true;
    } else if (a == QStringLiteral("--reemplazar")) {
      p.reemplazar = true;
    } else if (Opcion(a, "--modelos", &valor)) {
      bool ok = false;
      p.modelos = valor.toInt(&ok);
      if (!ok || p.modelos < 1 || p.modelos > kMaxModelos)
        return UsoMal(QStringLiteral("el número de modelos ha de ser de 1 a %1, no «%2».").arg(kMaxModelos).arg(valor));
    } else if (Opcion(a, "--papel", &valor)) {
      const QString v = valor.toLower();
      if (v == QStringLiteral("a4")) p.papel = ModuloExamen::Papel::A4;
      else if (v == QStringLiteral("carta") || v == QStringLiteral("letter")) p.papel = ModuloExamen::Papel::Carta;
      else return UsoMal(QStringLiteral("el papel ha de ser a4 o carta, no «%1».").arg(valor));
    } else if (Opcion(a, "--semilla", &valor)) {
      bool ok = !valor.isEmpty() && valor.at(0).isDigit();
      p.semilla = ok ? valor.toULongLong(&ok) : 0;
      if (!ok)
        return UsoMal(QStringLiteral("la semilla ha de ser un número entero de 0 a 18446744073709551615, no «%1».").arg(valor));
      p.semillaDada = true;
    } else {
      return UsoMal(QStringLiteral("opción desconocida: %1").arg(a));
    }
  }
  if (p.archivos.size() != 2) return UsoMal(QStringLiteral("examen necesita TEMARIO.pre y EXAMEN.pdf."));
  const QString& nombreTemario = p.archivos[0];
  const QString& salida = p.archivos[1];

  // The syllabus, found as the program finds one (letter case ignored), whole in memory: the
  // draw and the pages need every question, model after model.
  QString ruta = nombreTemario;
  if (!QFileInfo::exists(ruta)) {
    const QFileInfo fi(ruta);
    ruta = Carpeta::Resolver(fi.path(), fi.fileName());
  }
  QString error;
  const int entrada = Archivos::AbrirLectura(ruta, Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombreTemario, error));
    return ArchivoInaccesible;
  }
  struct stat stTemario {};
  ::fstat(entrada, &stTemario);
  if (stTemario.st_size / LongRegistro > kMaxRegistros) {
    ::close(entrada);
    Error(QStringLiteral("%1 tiene más de %2 preguntas, las que ZORVAL numera al imprimir; no se ha escrito nada.")
              .arg(nombreTemario)
              .arg(kMaxRegistros));
    return Fallos;
  }
  QByteArray datos;
  datos.reserve(static_cast<qsizetype>(stTemario.st_size));
  {
    char trozo[1 << 16];
    for (;;) {
      const qsizetype r = Archivos::Leer(entrada, trozo, sizeof trozo);
      if (r < 0) {
        const int e = errno;
        ::close(entrada);
        Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombreTemario, Descripcion(e)));
        return ArchivoInaccesible;
      }
      if (r == 0) break;
      datos.append(trozo, r);
      if (datos.size() > (kMaxRegistros + 1) * LongRegistro) break;  // it grew while read
    }
  }
  ::close(entrada);
  const qsizetype n = std::min<qsizetype>(datos.size() / LongRegistro, kMaxRegistros);
  Temario::Revisor revisor;
  for (qsizetype k = 0; k < n; ++k) revisor.Registro(QByteArrayView(datos).sliced(InicioCampo(k, 0), LongRegistro));
  const Temario::Revision rev = revisor.Terminar(0);
  if (n == 0) {
    Error(QStringLiteral("%1 no es un temario: no tiene ninguna pregunta completa. No se ha escrito nada.").arg(nombreTemario));
    return Fallos;
  }
  if (rev.numProblemas > 0) {
    Error(QStringLiteral("%1 no es un temario como lo escribe ZORVAL (%2); véalo con «zorval-temario comprobar». "
                         "No se ha escrito nada.")
              .arg(nombreTemario,
                   rev.numProblemas == 1 ? QStringLiteral("1 problema") : QStringLiteral("%1 problemas").arg(rev.numProblemas)));
    return Fallos;
  }
  if (datos.size() % LongRegistro != 0)
    Aviso(QStringLiteral("%1 tiene %2 bytes sueltos tras la última pregunta; como ZORVAL al imprimir, no cuentan.")
              .arg(nombreTemario)
              .arg(datos.size() % LongRegistro));
  QString temario = QFileInfo(ruta).fileName();
  if (temario.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) && temario.size() > 4) temario.chop(4);

  // Where it goes: the standard output, inside what is not a regular file, or a new file.
  int fd = -1;
  std::unique_ptr<Archivos::ArchivoNuevo> nuevo;
  QByteArray final;
  if (salida == QStringLiteral("-")) {
    fd = 1;
  } else {
    final = QFile::encodeName(salida);
    struct stat st {}, uno {};
    if (::stat(final.constData(), &st) == 0) {
      if (st.st_dev == stTemario.st_dev && st.st_ino == stTemario.st_ino)
        return UsoMal(QStringLiteral("%1 es el temario; el examen no se escribe encima.").arg(salida));
      if (::fstat(1, &uno) == 0 && uno.st_dev == st.st_dev && uno.st_ino == st.st_ino) {
        fd = 1;
      } else if (S_ISDIR(st.st_mode)) {
        Error(QStringLiteral("no se ha podido escribir %1: es una carpeta.").arg(salida));
        return ArchivoInaccesible;
      } else if (!S_ISREG(st.st_mode)) {
        fd = ::open(final.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
          Error(errno == ENXIO ? QStringLiteral("no se ha podido escribir %1: nadie lee de esa tubería.").arg(salida)
                               : QStringLiteral("no se ha podido escribir %1: %2.").arg(salida, Descripcion(errno)));
          return ArchivoInaccesible;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      } else if (!p.reemplazar) {
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(salida));
        return YaExiste;
      } else if (char* real = ::realpath(final.constData(), nullptr)) {  // through a link, what it leads to
        final = real;
        std::free(real);
      }
    } else {
      struct stat l {};
      if (::lstat(final.constData(), &l) == 0) {
        Error(QStringLiteral("no se ha escrito %1: es un enlace a algo que no existe.").arg(salida));
        return ArchivoInaccesible;
      }
    }
    if (fd < 0) {
      Archivos::LimpiarRestos(CarpetaDe(final));
      nuevo = std::make_unique<Archivos::ArchivoNuevo>();
      if (!nuevo->Crear(CarpetaDe(final), Modo(final))) {
        Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.").arg(salida, Descripcion(nuevo->Errno())));
        return ArchivoInaccesible;
      }
    }
  }
  const auto fallo = [&](int e) {
    Error(QStringLiteral("no se ha podido escribir %1: %2.%3")
              .arg(salida == QStringLiteral("-") ? QStringLiteral("la salida") : salida, Descripcion(e),
                   nuevo ? QStringLiteral(" No se ha escrito nada.") : QString()));
    if (fd > 1) ::close(fd);
    return ArchivoInaccesible;
  };

  // Only now what draws the PDF.
  const QString carpeta = CarpetaDelEjecutable();
  QLibrary modulo(carpeta + QLatin1Char('/') + QLatin1String(ModuloExamen::kArchivo));
  const auto funcion = modulo.load() ? reinterpret_cast<ModuloExamen::Funcion>(modulo.resolve(ModuloExamen::kFuncion)) : nullptr;
  if (!funcion) {
    Error(QStringLiteral("falta %1 junto a zorval-temario, en %2: sin él no se hace el PDF (%3). No se ha escrito nada.")
              .arg(QLatin1String(ModuloExamen::kArchivo), carpeta, modulo.errorString()));
    return ArchivoInaccesible;
  }
  const ModuloExamen::Entrada& pdf = *funcion();
  const std::unique_ptr<QCoreApplication> app(pdf.aplicacion(argc, argv));

  const quint64 semilla = p.semillaDada ? p.semilla : SorteoSembrado::SemillaNueva();
  Salida dispositivo(nuevo.get(), fd);
  dispositivo.open(QIODevice::WriteOnly);
  {
    const std::unique_ptr<ModuloExamen::DocumentoPdf> documento(pdf.documento(
        &dispositivo, p.papel, QStringLiteral("Examen de %1 (%2)").arg(temario, Letras(p.modelos))));
    if (!documento) return fallo(dispositivo.Errno() ? dispositivo.Errno() : EIO);
    const auto registro = [&](qsizetype k) {
      return RegPregunta::DesdeBytes(datos.mid(static_cast<qsizetype>(InicioCampo(k, 0)), LongRegistro));
    };
    std::vector<int> altos;
    for (qsizetype k = 0; k < n; ++k) altos.push_back(Hoja::AltoDePregunta(registro(k)));
    const int filas = documento->FilasPorPagina();
    // The rows of a question are the same in every model but for the draw: so are the pages.
    const auto paginas = Paginar(altos, std::max(1, filas - kFilasCabecera));
    SorteoSembrado sorteo(semilla);
    std::vector<std::vector<qint16>> posiciones(static_cast<size_t>(p.modelos));
    for (int m = 0; m < p.modelos; ++m) {
      auto& pos = posiciones[static_cast<size_t>(m)];
      for (qsizetype k = 0; k < n; ++k) pos.push_back(sorteo.Posicion());
      for (size_t h = 0; h < paginas.size(); ++h) {
        QStringList pagina = Cabecera(temario, QChar(u'A' + m), static_cast<int>(h) + 1, static_cast<int>(paginas.size()));
        for (const Tramo& t : paginas[h]) {
          const QStringList todas =
              Hoja::FilasDePregunta(static_cast<qint16>(t.pregunta + 1), registro(t.pregunta), pos[static_cast<size_t>(t.pregunta)]);
          pagina += todas.mid(t.desde, t.hasta - t.desde);
        }
        if (!documento->Pagina(pagina) || dispositivo.Errno()) return fallo(dispositivo.Errno() ? dispositivo.Errno() : EIO);
      }
    }
    for (int m = 0; m < p.modelos; ++m)
      for (const QStringList& pagina : PaginasDeClave(temario, QChar(u'A' + m), posiciones[static_cast<size_t>(m)], filas))
        if (!documento->Pagina(pagina) || dispositivo.Errno()) return fallo(dispositivo.Errno() ? dispositivo.Errno() : EIO);
    if (!documento->Terminar() || dispositivo.Errno()) return fallo(dispositivo.Errno() ? dispositivo.Errno() : EIO);
  }
  if (nuevo) {
    if (!nuevo->Terminar()) return fallo(nuevo->Errno());
    switch (nuevo->Colocar(final, p.reemplazar)) {
      case Archivos::ArchivoNuevo::Colocado::Hecho: break;
      case Archivos::ArchivoNuevo::Colocado::Existe:
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(salida));
        return YaExiste;
      case Archivos::ArchivoNuevo::Colocado::Fallido: return fallo(nuevo->Errno());
    }
  } else if (fd > 1) {
    ::close(fd);
  }
  Decir(fd == 1 ? stderr : stdout,
        QStringLiteral("%1 escrito: %2 de %3, con %4 al final. Semilla %5: con --semilla=%5 salen los mismos modelos.")
            .arg(salida == QStringLiteral("-") ? QStringLiteral("Examen") : salida, Letras(p.modelos),
                 n == 1 ? QStringLiteral("1 pregunta") : QStringLiteral("%1 preguntas").arg(n),
                 p.modelos == 1 ? QStringLiteral("su clave") : QStringLiteral("sus claves"))
            .arg(semilla));
  return Bien;
}

}  // namespace Examen

// zorval-temario: syllabi to and from a spreadsheet's CSV, checked, and listed as the program
// lists them. No display needed. Everything streams: a row or a record at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/CarpetaUsuario.h"
#include "temario/Archivos.h"
#include "temario/Examen.h"
#include "temario/Gift.h"
#include "temario/Temario.h"

namespace {

// Exit statuses, as --help gives them; a run that meets several gives the highest.
enum Estado { Bien = 0, Fallos = 1, Uso = 2, ArchivoInaccesible = 3, YaExiste = 4, ProgramaAbierto = 5 };

const char* const kAyuda =
    "Uso: zorval-temario ORDEN [OPCIONES] ARCHIVOS\n"
    "Pasa los temarios de ZORVAL (archivos .pre) a CSV y de CSV a temario, los comprueba\n"
    "y los lista, sin abrir el programa.\n"
    "\n"
    "Órdenes:\n"
    "  exportar TEMARIO.pre [SALIDA.csv]\n"
    "      Escribe el temario como CSV (UTF-8, una fila por pregunta: pregunta, correcta,\n"
    "      falsa uno, falsa dos). Sin SALIDA.csv, o con -, lo escribe en la salida estándar;\n"
    "      en una tubería o un dispositivo escribe dentro, sin reemplazarlo. Con\n"
    "      --formato=gift, en el formato GIFT de Moodle y otras plataformas de aprendizaje.\n"
    "  importar ENTRADA.csv TEMARIO.pre\n"
    "      Escribe un temario con las filas del CSV, como lo escribe ZORVAL. Antes de dar el\n"
    "      temario por escrito comprueba toda la entrada y dice cada fallo con su fila y su\n"
    "      columna. Las filas vacías no cuentan. ENTRADA.csv puede ser - (la entrada estándar).\n"
    "      Lee UTF-8 y, si el archivo no lo es, Windows-1252 (lo que escriben por omisión\n"
    "      LibreOffice Calc y Excel), y lo dice. Lee también los formatos GIFT y Aiken de\n"
    "      Moodle (por el nombre: .gift, .aiken, o un .txt que lo parezca; o con --formato):\n"
    "      solo caben las preguntas de una respuesta correcta y dos falsas; cualquier otra se\n"
    "      rechaza con su línea y el porqué, o se salta con --saltar.\n"
    "  comprobar TEMARIO.pre...\n"
    "      Revisa cada temario: preguntas completas, bytes sueltos al final, bytes que ZORVAL\n"
    "      no escribe (NUL y otros caracteres de control), textos demasiado largos, preguntas\n"
    "      o respuestas correctas vacías. Lo que no es un archivo normal se salta.\n"
    "  listar [CARPETA]\n"
    "      Los temarios de la carpeta, con su número de preguntas, en el orden en que los\n"
    "      muestra ZORVAL. Sin CARPETA, la carpeta del programa (donde está esta orden).\n"
    "\n"
    "Cabecera: la primera fila se toma por cabecera, y se dice, cuando su primera celda\n"
    "nombra la pregunta («Pregunta», «Enunciado», «Cuestión») y las otras tres, respuestas\n"
    "(«Correcta», «Respuesta correcta», «Incorrecta 1», «Falsa dos», «Opción B»...), sin\n"
    "tildes ni mayúsculas que cuenten. Si solo se le parece, no se importa nada y se pide\n"
    "decirlo con --cabecera o --sin-cabecera. Solo la primera fila puede ser cabecera.\n"
    "\n"
    "Opciones:\n"
    "  --separador=S   separador de campos, «,» o «;». Al exportar, «,» si no se da; al\n"
    "                  importar, si no se da, el de la primera fila («;» es el que usan las\n"
    "                  hojas de cálculo en español).\n"
    "  --cabecera      al importar, la primera fila es una cabecera.\n"
    "  --sin-cabecera  al importar, la primera fila es una pregunta.\n"
    "  --codificacion=utf-8, --codificacion=windows-1252\n"
    "                  al importar, la codificación del CSV, si no se quiere que se averigüe.\n"
    "  --formato=F     csv, gift o aiken (este, solo al importar).\n"
    "  --saltar        al importar GIFT o Aiken, saltar, diciéndolo, las preguntas que un\n"
    "                  temario no puede guardar, en lugar de no importar nada.\n"
    "  --dividir       importar en temarios de 10 preguntas: de Biologia.pre salen\n"
    "                  «Biologia A.pre», «Biologia B.pre»... (tras la Y, ZA, ZB...), que ZORVAL\n"
    "                  lista en ese orden.\n"
    "  --sin-limite    importar más de 10 preguntas en un temario. ZORVAL pregunta e imprime\n"
    "                  el temario entero, pero no deja añadirle más preguntas.\n"
    "  --reemplazar    importar o exportar sobre un archivo que ya existe (si no, no se toca).\n"
    "                  Un enlace a un temario se sigue: se reemplaza el temario al que lleva.\n"
    "  --aunque-este-abierto\n"
    "                  reemplazar un temario aunque ZORVAL esté abierto en su carpeta (si no,\n"
    "                  no se toca: el programa podría estar escribiendo en él).\n"
    "  -h, --help, --ayuda  esta ayuda.\n"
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
    "     encontrado algo que ZORVAL no habría escrito\n"
    "  2  orden mal escrita (orden, opción o número de archivos)\n"
    "  3  no se ha podido leer o escribir un archivo, una carpeta o la salida\n"
    "  4  el archivo de destino ya existe y no se ha dado --reemplazar\n"
    "  5  ZORVAL está abierto en la carpeta del temario y no se ha dado --aunque-este-abierto\n";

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

// What went to the standard output reached it, or the run failed.
int Acabar(int estado) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int e = errno;
    Error(QStringLiteral("no se ha podido escribir la salida: %1.").arg(Descripcion(e)));
    return std::max<int>(estado, ArchivoInaccesible);
  }
  return estado;
}

// A syllabus named on the command line, found as the program finds one: letter case ignored.
QString Encontrar(const QString& ruta) {
  if (ruta == QStringLiteral("-") || QFileInfo::exists(ruta)) return ruta;
  const QFileInfo fi(ruta);
  return Carpeta::Resolver(fi.path(), fi.fileName());
}

QString Preguntas(qsizetype n) {
  return n == 1 ? QStringLiteral("1 pregunta") : QStringLiteral("%1 preguntas").arg(n);
}

enum class Formato { Csv, Gift, Aiken };

struct Opciones {
  Temario::OpcionesCsv csv;
  Formato formato = Formato::Csv;
  bool formatoDado = false;
  bool saltar = false;
  bool reemplazar = false;
  bool sinLimite = false;
  bool dividir = false;
  bool aunqueAbierto = false;
  QStringList archivos;
};

QByteArray Nativa(const QString& ruta) { return QFile::encodeName(ruta); }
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

// The format of an input: as given, else by its name; a ".txt" is looked at (Moodle names its
// Aiken and GIFT files so), without taking what it reads from the input.
Formato FormatoDeEntrada(const Opciones& o, const QString& entrada, int fd) {
  if (o.formatoDado) return o.formato;
  const QString e = entrada.toLower();
  if (e.endsWith(QStringLiteral(".gift"))) return Formato::Gift;
  if (e.endsWith(QStringLiteral(".aiken"))) return Formato::Aiken;
  if (!e.endsWith(QStringLiteral(".txt"))) return Formato::Csv;
  QByteArray inicio(1 << 16, '\0');
  const ssize_t n = ::pread(fd, inicio.data(), static_cast<size_t>(inicio.size()), 0);
  inicio.resize(std::max<ssize_t>(n, 0));
  if (inicio.startsWith("ANSWER:") || inicio.contains("\nANSWER:")) return Formato::Aiken;
  return inicio.contains('{') ? Formato::Gift : Formato::Csv;
}

// Where a syllabus is to be written, as the program would write it.
struct Destino {
  QString nombre;      // as told to the user
  QByteArray final;    // the file to write: the target of a link
  bool existe = false;
  QString error;       // not to be written, and why
};

Destino Resolver(const QString& ruta) {
  Destino d;
  const QFileInfo fi(ruta);
  const QString existente = Carpeta::Buscar(fi.path(), fi.fileName());
  d.nombre = existente.isEmpty() ? ruta : QDir(fi.path()).filePath(existente);
  d.final = Nativa(d.nombre);
  struct stat l {};
  if (::lstat(d.final.constData(), &l) != 0) return d;  // a new file
  d.existe = true;
  if (S_ISLNK(l.st_mode)) {
    // As the program does: written through only when it leads to a syllabus, never made through.
    char* real = ::realpath(d.final.constData(), nullptr);
    if (real == nullptr) {
      d.error = QStringLiteral("es un enlace a algo que no existe; no se crea nada a través de un enlace");
      return d;
    }
    const QByteArray destino(real);
    std::free(real);
    struct stat st {};
    if (::stat(destino.constData(), &st) != 0 || !S_ISREG(st.st_mode))
      d.error = QStringLiteral("es un enlace a algo que no es un archivo normal");
    else if (!destino.toLower().endsWith(".pre"))
      d.error = QStringLiteral("es un enlace a %1, que no es un temario (.pre)").arg(QFile::decodeName(destino));
    d.final = destino;
  } else if (!S_ISREG(l.st_mode)) {
    d.error = QStringLiteral("no es un archivo normal; un temario lo es");
  }
  return d;
}

void AvisarNombre(const QString& ruta) {
  QString porque;
  const QString base = QFileInfo(ruta).fileName().chopped(4);
  if (!Temario::NombreAceptado(base, &porque))
    Aviso(QStringLiteral("ZORVAL no dejaría crear un temario llamado «%1» (%2); lo lista y lo abre igual.")
              .arg(base, porque));
}

int Exportar(const Opciones& o) {
  if (o.archivos.isEmpty() || o.archivos.size() > 2)
    return UsoMal(QStringLiteral("exportar necesita TEMARIO.pre y, si se quiere, SALIDA.csv."));
  const QString temario = Encontrar(o.archivos[0]);
  QString error;
  const int entrada = Archivos::AbrirLectura(temario, Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(o.archivos[0], error));
    return ArchivoInaccesible;
  }
  // Where it goes: the standard output, inside what is not a regular file, or a new file.
  const QString salida = o.archivos.size() == 2 ? o.archivos[1] : QStringLiteral("-");
  int fd = -1;
  std::unique_ptr<Archivos::ArchivoNuevo> nuevo;
  QByteArray final;
  if (salida == QStringLiteral("-")) {
    fd = 1;
  } else {
    final = Nativa(salida);
    struct stat st {}, uno {};
    if (::stat(final.constData(), &st) == 0) {
      if (::fstat(1, &uno) == 0 && uno.st_dev == st.st_dev && uno.st_ino == st.st_ino) {
        fd = 1;  // /dev/stdout and the like
      } else if (!S_ISREG(st.st_mode)) {
        fd = ::open(final.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
          Error(errno == ENXIO ? QStringLiteral("no se ha podido escribir %1: nadie lee de esa tubería.").arg(salida)
                               : QStringLiteral("no se ha podido escribir %1: %2.").arg(salida, Descripcion(errno)));
          return ArchivoInaccesible;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      } else if (!o.reemplazar) {
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(salida));
        return YaExiste;
      } else {
        char* real = ::realpath(final.constData(), nullptr);  // through a link, the file it leads to
        if (real) {
          final = real;
          std::free(real);
        }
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
  const char sep = o.csv.separador ? o.csv.separador : ',';
  if (o.formato == Formato::Aiken) return UsoMal(QStringLiteral("exportar escribe CSV o GIFT, no Aiken."));
  const bool gift = o.formato == Formato::Gift;
  Temario::Revisor revisor;
  QByteArray registro, csv;
  csv.reserve(1 << 17);
  std::vector<char> trozo(27 * LongRegistro);
  qsizetype enRegistro = 0;
  bool escrito = true;
  int errorEscritura = 0;
  auto volcar = [&] {
    if (!escrito) return;
    escrito = nuevo ? nuevo->Escribir(csv) : Archivos::EscribirTodo(fd, csv.constData(), csv.size());
    if (!escrito) errorEscritura = nuevo ? nuevo->Errno() : errno;
    csv.resize(0);
  };
  for (;;) {
    const qsizetype r = Archivos::Leer(entrada, trozo.data(), static_cast<qsizetype>(trozo.size()));
    if (r < 0) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(o.archivos[0], Descripcion(errno)));
      if (entrada != 0) ::close(entrada);
      return ArchivoInaccesible;
    }
    if (r == 0) break;
    for (qsizetype i = 0; i < r;) {
      if (enRegistro == 0 && r - i >= LongRegistro) {
        const QByteArrayView reg(trozo.data() + i, LongRegistro);
        qsizetype largos[4];
        Temario::LargosDeCampos(reg, largos);
        revisor.Registro(reg, largos);
        if (gift) Gift::RegistroAGift(csv, reg, revisor.Preguntas());
        else Temario::RegistroACsv(csv, reg, sep, largos);
        i += LongRegistro;
      } else {
        const qsizetype k = std::min(r - i, LongRegistro - enRegistro);
        registro.append(trozo.data() + i, k);
        enRegistro += k;
        i += k;
        if (enRegistro == LongRegistro) {
          revisor.Registro(registro);
          if (gift) Gift::RegistroAGift(csv, registro, revisor.Preguntas());
          else Temario::RegistroACsv(csv, registro, sep);
          registro.clear();
          enRegistro = 0;
        }
      }
    }
    if (csv.size() >= (1 << 16)) volcar();
    if (!escrito) break;
  }
  if (entrada != 0) ::close(entrada);
  volcar();
  const Temario::Revision rev = revisor.Terminar(enRegistro);
  if (escrito && nuevo) {
    escrito = nuevo->Terminar();
    if (!escrito) errorEscritura = nuevo->Errno();
  }
  if (!escrito) {
    Error(QStringLiteral("no se ha podido escribir %1: %2.%3")
              .arg(salida == QStringLiteral("-") ? QStringLiteral("la salida") : salida, Descripcion(errorEscritura),
                   nuevo ? QStringLiteral(" No se ha escrito nada.") : QString()));
    return ArchivoInaccesible;
  }
  if (nuevo) {
    switch (nuevo->Colocar(final, o.reemplazar)) {
      case Archivos::ArchivoNuevo::Colocado::Hecho: break;
      case Archivos::ArchivoNuevo::Colocado::Existe:
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(salida));
        return YaExiste;
      case Archivos::ArchivoNuevo::Colocado::Fallido:
        Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
                  .arg(salida, Descripcion(nuevo->Errno())));
        return ArchivoInaccesible;
    }
  }
  if (rev.numProblemas > 0)
    Aviso(QStringLiteral("%1 tiene cosas que ZORVAL no escribe; el CSV puede no dar el mismo temario. "
                         "Véalas con «zorval-temario comprobar».")
              .arg(o.archivos[0]));
  if (fd != 1) Decir(stdout, QStringLiteral("%1 exportadas a %2.").arg(Preguntas(rev.preguntas), salida));
  return Bien;
}

// One syllabus being written: where it goes and its nameless file.
struct Parte {
  Destino destino;
  std::unique_ptr<Archivos::ArchivoNuevo> archivo;
  qsizetype preguntas = 0;
};

int Importar(const Opciones& o) {
  if (o.archivos.size() != 2) return UsoMal(QStringLiteral("importar necesita ENTRADA.csv y TEMARIO.pre."));
  const QString& entrada = o.archivos[0];
  const QString destino = o.archivos[1];
  if (!destino.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) || QFileInfo(destino).fileName().size() <= 4)
    return UsoMal(QStringLiteral("el temario ha de llamarse NOMBRE.pre, para que ZORVAL lo vea."));
  if (o.dividir && o.sinLimite) return UsoMal(QStringLiteral("--dividir y --sin-limite no van juntos."));
  QString error;
  const int fd = Archivos::AbrirLectura(entrada, Archivos::Admite::Tuberias, &error);
  if (fd < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(entrada, error));
    return ArchivoInaccesible;
  }
  const QFileInfo fi(destino);
  // The n-th syllabus written, counted from 0.
  auto nombreParte = [&](qsizetype n) {
    if (!o.dividir) return destino;
    return QDir(fi.path()).filePath(fi.fileName().chopped(4) + u' ' + Temario::Sufijo(n) + fi.fileName().right(4));
  };
  std::vector<Parte> partes;
  int errorEscritura = 0;
  QString fallidoEn;
  auto nuevaParte = [&]() -> Parte* {
    Parte p;
    p.destino = Resolver(nombreParte(static_cast<qsizetype>(partes.size())));
    p.archivo = std::make_unique<Archivos::ArchivoNuevo>();
    if (p.destino.error.isEmpty()) {
      const QByteArray carpeta = CarpetaDe(p.destino.final);
      if (partes.empty()) Archivos::LimpiarRestos(carpeta);
      if (!p.archivo->Crear(carpeta, Modo(p.destino.final))) {
        errorEscritura = p.archivo->Errno();
        fallidoEn = p.destino.nombre;
      }
    }
    partes.push_back(std::move(p));
    return &partes.back();
  };
  const Csv::Fuente fuente = [fd](char* d, qsizetype n) { return Archivos::Leer(fd, d, n); };
  std::unique_ptr<Temario::LectorPreguntas> lector;
  switch (FormatoDeEntrada(o, entrada, fd)) {
    case Formato::Csv: lector = std::make_unique<Temario::Importador>(fuente, o.csv); break;
    case Formato::Gift: lector = std::make_unique<Gift::ImportadorGift>(fuente, o.saltar); break;
    case Formato::Aiken: lector = std::make_unique<Gift::ImportadorAiken>(fuente, o.saltar); break;
  }
  Temario::LectorPreguntas& imp = *lector;
  Temario::Pregunta p;
  qsizetype total = 0;
  QByteArray registro;
  registro.reserve(LongRegistro);
  bool escribir = true;  // until a fault or a failed write: then only reading on, for every fault
  while (imp.Siguiente(p)) {
    ++total;
    if (imp.NumFallos() > 0 || errorEscritura != 0) escribir = false;
    if (!escribir) continue;
    Parte* parte = partes.empty() ? nullptr : &partes.back();
    if (parte == nullptr || (o.dividir && parte->preguntas == MaxPreg)) {
      if (parte && parte->destino.error.isEmpty() && !parte->archivo->Terminar()) {
        errorEscritura = parte->archivo->Errno();
        fallidoEn = parte->destino.nombre;
        continue;
      }
      parte = nuevaParte();
      if (errorEscritura) continue;
    }
    ++parte->preguntas;
    if (!parte->destino.error.isEmpty()) continue;
    registro.clear();
    Temario::AnadirRegistro(registro, p);
    if (!parte->archivo->Escribir(registro)) {
      errorEscritura = parte->archivo->Errno();
      fallidoEn = parte->destino.nombre;
    }
  }
  if (fd != 0) ::close(fd);
  if (imp.ErrorDeLectura() != 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(entrada, Descripcion(imp.ErrorDeLectura())));
    return ArchivoInaccesible;
  }
  for (const QString& a : imp.Avisos()) Aviso(QStringLiteral("%1: %2.").arg(entrada, a));
  if (imp.NumAvisos() > imp.Avisos().size())
    Aviso(QStringLiteral("%1: ... y %2 avisos más.").arg(entrada).arg(imp.NumAvisos() - imp.Avisos().size()));
  QList<Csv::Fallo> fallos = imp.Fallos();
  qsizetype numFallos = imp.NumFallos();
  if (numFallos == 0 && total == 0) {
    fallos << Csv::Fallo{0, 0, QStringLiteral("no tiene ninguna pregunta")};
    numFallos = 1;
  }
  if (numFallos == 0 && total > MaxPreg && !o.sinLimite && !o.dividir) {
    fallos << Csv::Fallo{0, 0,
                         QStringLiteral("tiene %1; un temario de ZORVAL admite %2. Use --dividir para hacer "
                                        "temarios de %2, o --sin-limite (ZORVAL lo pregunta entero, pero no deja "
                                        "añadirle más).")
                             .arg(Preguntas(total))
                             .arg(MaxPreg)};
    numFallos = 1;
  }
  if (numFallos > 0) {
    for (const Csv::Fallo& f : fallos) {
      QString donde = entrada;
      if (f.fila > 0 && imp.PorLineas()) donde += QStringLiteral(": línea %1").arg(f.fila);
      else if (f.fila > 0) donde += QStringLiteral(": fila %1").arg(f.fila);
      if (f.columna >= 1 && f.columna <= 4)
        donde += QStringLiteral(", columna %1 (%2)").arg(f.columna).arg(Temario::Columnas()[f.columna - 1]);
      else if (f.columna > 4)
        donde += QStringLiteral(", columna %1").arg(f.columna);
      Decir(stderr, donde + QStringLiteral(": ") + f.texto);
    }
    if (numFallos > fallos.size()) Decir(stderr, QStringLiteral("... y %1 fallos más.").arg(numFallos - fallos.size()));
    Error(QStringLiteral("no se ha escrito %1: corrija %2 y vuelva a importar.")
              .arg(o.dividir ? QStringLiteral("ningún temario") : destino,
                   numFallos == 1 ? QStringLiteral("el fallo") : QStringLiteral("los fallos")));
    return Fallos;
  }
  if (errorEscritura != 0) {
    Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.").arg(fallidoEn, Descripcion(errorEscritura)));
    return ArchivoInaccesible;
  }
  // Every part checked before any takes its place.
  int estado = Bien;
  for (const Parte& x : partes) {
    if (!x.destino.error.isEmpty()) {
      Error(QStringLiteral("no se ha escrito %1: %2.").arg(x.destino.nombre, x.destino.error));
      estado = std::max<int>(estado, ArchivoInaccesible);
    } else if (x.destino.existe && !o.reemplazar) {
      Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(x.destino.nombre));
      estado = std::max<int>(estado, YaExiste);
    } else if (x.destino.existe) {
      for (const QByteArray& c : {CarpetaDe(Nativa(x.destino.nombre)), CarpetaDe(x.destino.final)}) {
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
  if (estado != Bien) {
    if (partes.size() > 1) Error(QStringLiteral("no se ha escrito ningún temario."));
    return estado;
  }
  for (Parte& x : partes) {
    if (!x.archivo->Terminar()) {
      Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.")
                .arg(x.destino.nombre, Descripcion(x.archivo->Errno())));
      return ArchivoInaccesible;
    }
  }
  qsizetype colocados = 0;
  for (Parte& x : partes) {
    switch (x.archivo->Colocar(x.destino.final, o.reemplazar)) {
      case Archivos::ArchivoNuevo::Colocado::Hecho: break;
      case Archivos::ArchivoNuevo::Colocado::Existe:
        Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(x.destino.nombre));
        return YaExiste;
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
  if (!o.dividir && total > MaxPreg)
    Decir(stdout, QStringLiteral("Tiene más de %1: ZORVAL lo pregunta entero, pero no deja añadirle preguntas.").arg(MaxPreg));
  return Bien;
}

int ComprobarTemarios(const Opciones& o) {
  if (o.archivos.isEmpty()) return UsoMal(QStringLiteral("comprobar necesita uno o más TEMARIO.pre."));
  int estado = Bien;
  std::vector<char> trozo(27 * LongRegistro);
  for (const QString& nombre : o.archivos) {
    QString error;
    const int fd = Archivos::AbrirLectura(Encontrar(nombre), Archivos::Admite::SoloNormales, &error);
    if (fd < 0) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
      estado = std::max<int>(estado, ArchivoInaccesible);
      continue;
    }
    Temario::Revisor revisor;
    QByteArray resto;
    off_t pos = 0;
    bool leido = true;
    for (;;) {
      // A hole of the file reads as zeros: its whole records are counted, not read.
      if (resto.isEmpty()) {
        const off_t datos = ::lseek(fd, pos, SEEK_DATA);
        off_t hasta = datos;
        if (datos < 0 && errno == ENXIO) {
          struct stat st {};
          hasta = ::fstat(fd, &st) == 0 ? st.st_size : pos;
        }
        if (hasta > pos) {
          const qsizetype n = static_cast<qsizetype>((hasta - pos) / LongRegistro);
          revisor.RegistrosCero(n);
          pos += static_cast<off_t>(n) * LongRegistro;
        }
        if (::lseek(fd, pos, SEEK_SET) < 0) {
          error = Descripcion(errno);
          leido = false;
          break;
        }
      }
      const qsizetype r = Archivos::Leer(fd, trozo.data(), static_cast<qsizetype>(trozo.size()));
      if (r < 0) {
        error = Descripcion(errno);
        leido = false;
        break;
      }
      if (r == 0) break;
      pos += r;
      qsizetype i = 0;
      if (!resto.isEmpty()) {
        const qsizetype k = std::min(r, LongRegistro - resto.size());
        resto.append(trozo.data(), k);
        i = k;
        if (resto.size() == LongRegistro) {
          revisor.Registro(resto);
          resto.clear();
        }
      }
      for (; r - i >= LongRegistro; i += LongRegistro) revisor.Registro(QByteArrayView(trozo.data() + i, LongRegistro));
      if (i < r) resto.append(trozo.data() + i, r - i);
    }
    if (fd != 0) ::close(fd);
    if (!leido) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
      estado = std::max<int>(estado, ArchivoInaccesible);
      continue;
    }
    const Temario::Revision rev = revisor.Terminar(resto.size());
    for (const Temario::Problema& p : rev.problemas) {
      QString donde = nombre;
      if (p.pregunta > 0) donde += QStringLiteral(": pregunta %1").arg(p.pregunta);
      static const char* const campos[] = {"enunciado", "correcta", "falsa uno", "falsa dos"};
      if (p.columna > 0) donde += QStringLiteral(", %1").arg(QLatin1String(campos[p.columna - 1]));
      Decir(stdout, donde + QStringLiteral(": ") + p.texto);
    }
    if (rev.numProblemas > rev.problemas.size())
      Decir(stdout, QStringLiteral("%1: ... y %2 problemas más.").arg(nombre).arg(rev.numProblemas - rev.problemas.size()));
    for (const QString& a : rev.avisos) Decir(stdout, nombre + QStringLiteral(": ") + a);
    if (rev.numProblemas == 0) {
      Decir(stdout, QStringLiteral("%1: %2, bien.").arg(nombre, Preguntas(rev.preguntas)));
    } else {
      Decir(stdout, QStringLiteral("%1: %2, con %3.")
                        .arg(nombre, Preguntas(rev.preguntas),
                             rev.numProblemas == 1 ? QStringLiteral("1 problema")
                                                   : QStringLiteral("%1 problemas").arg(rev.numProblemas)));
      estado = std::max<int>(estado, Fallos);
    }
    // File by file: what was found stays told whatever comes after.
    if (std::fflush(stdout) != 0) return Acabar(estado);
  }
  return estado;
}

int ListarTemarios(const Opciones& o) {
  if (o.archivos.size() > 1) return UsoMal(QStringLiteral("listar admite una sola CARPETA."));
  const QString carpeta =
      o.archivos.isEmpty() ? CarpetaUsuario::CarpetaDelPrograma(QCoreApplication::applicationDirPath()) : o.archivos[0];
  const QFileInfo fi(carpeta);
  if (!fi.isDir() || !fi.isReadable() || !fi.isExecutable()) {
    Error(QStringLiteral("no se puede leer la carpeta %1.").arg(carpeta));
    return ArchivoInaccesible;
  }
  const QList<Temario::Entrada> lista = Temario::Listar(carpeta);
  if (lista.isEmpty()) {
    Decir(stdout, QStringLiteral("No hay temarios en %1.").arg(carpeta));
    return Bien;
  }
  qsizetype ancho = 0, cifras = 1;
  for (const Temario::Entrada& e : lista) {
    ancho = std::max(ancho, e.nombre.size());
    cifras = std::max(cifras, QString::number(std::max<qint64>(e.bytes, 0) / LongRegistro).size());
  }
  int estado = Bien;
  for (const Temario::Entrada& e : lista) {
    QString linea = e.nombre.leftJustified(ancho) + QStringLiteral("  ");
    if (e.bytes < 0) {
      linea += QStringLiteral("no se puede leer");
      estado = ArchivoInaccesible;
    } else {
      const qint64 n = e.bytes / LongRegistro;
      linea += QString::number(n).rightJustified(cifras) + (n == 1 ? QStringLiteral(" pregunta") : QStringLiteral(" preguntas"));
      if (n >= MaxPreg) linea += QStringLiteral(", lleno");
      if (e.bytes % LongRegistro) linea += QStringLiteral(", y %1 bytes sueltos al final").arg(e.bytes % LongRegistro);
    }
    Decir(stdout, linea);
  }
  return estado;
}

bool Separador(const QString& valor, char& sep) {
  if (valor == QStringLiteral(",")) sep = ',';
  else if (valor == QStringLiteral(";")) sep = ';';
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any application object: the exam's PDF needs one of its own.
  if (Examen::EsLaOrden(argc, argv)) return Examen::Orden(argc, argv);
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) return UsoMal(QStringLiteral("falta la orden: exportar, importar, comprobar o listar."));
  Opciones o;
  QString orden;
  bool soloArchivos = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (soloArchivos || a == QStringLiteral("-") || !a.startsWith(QLatin1Char('-'))) {
      if (orden.isEmpty()) orden = a;
      else o.archivos << a;
    } else if (a == QStringLiteral("--")) {
      soloArchivos = true;
    } else if (a == QStringLiteral("-h") || a == QStringLiteral("--help") || a == QStringLiteral("--ayuda")) {
      std::fputs(kAyuda, stdout);
      return Acabar(Bien);
    } else if (a == QStringLiteral("--version")) {
      Decir(stdout, QStringLiteral("zorval-temario (ZORVAL) " ZORVAL_VERSION));
      return Acabar(Bien);
    } else if (a == QStringLiteral("--reemplazar")) {
      o.reemplazar = true;
    } else if (a == QStringLiteral("--sin-limite") || a == QStringLiteral("--sin-límite")) {
      o.sinLimite = true;
    } else if (a == QStringLiteral("--dividir")) {
      o.dividir = true;
    } else if (a == QStringLiteral("--cabecera")) {
      o.csv.cabecera = Temario::Cabecera::Si;
    } else if (a == QStringLiteral("--sin-cabecera")) {
      o.csv.cabecera = Temario::Cabecera::No;
    } else if (a == QStringLiteral("--aunque-este-abierto") || a == QStringLiteral("--aunque-esté-abierto")) {
      o.aunqueAbierto = true;
    } else if (a.startsWith(QStringLiteral("--codificacion=")) || a.startsWith(QStringLiteral("--codificación="))) {
      const QString valor = a.section(u'=', 1).toLower();
      if (valor == QStringLiteral("utf-8") || valor == QStringLiteral("utf8")) o.csv.codificacion = Temario::Codificacion::Utf8;
      else if (valor == QStringLiteral("windows-1252") || valor == QStringLiteral("cp1252"))
        o.csv.codificacion = Temario::Codificacion::Windows1252;
      else return UsoMal(QStringLiteral("la codificación ha de ser utf-8 o windows-1252, no «%1».").arg(valor));
    } else if (a == QStringLiteral("--saltar")) {
      o.saltar = true;
    } else if (a.startsWith(QStringLiteral("--formato="))) {
      const QString valor = a.mid(10).toLower();
      o.formatoDado = true;
      if (valor == QStringLiteral("csv")) o.formato = Formato::Csv;
      else if (valor == QStringLiteral("gift")) o.formato = Formato::Gift;
      else if (valor == QStringLiteral("aiken")) o.formato = Formato::Aiken;
      else return UsoMal(QStringLiteral("el formato ha de ser csv, gift o aiken, no «%1».").arg(valor));
    } else if (a.startsWith(QStringLiteral("--separador"))) {
      QString valor;
      if (a.startsWith(QStringLiteral("--separador="))) valor = a.mid(12);
      else if (a == QStringLiteral("--separador") && i + 1 < args.size()) valor = args[++i];
      else return UsoMal(QStringLiteral("opción desconocida: %1").arg(a));
      if (!Separador(valor, o.csv.separador))
        return UsoMal(QStringLiteral("el separador ha de ser «,» o «;», no «%1».").arg(valor));
    } else {
      return UsoMal(QStringLiteral("opción desconocida: %1").arg(a));
    }
  }
  if (orden.isEmpty()) return UsoMal(QStringLiteral("falta la orden: exportar, importar, comprobar o listar."));
  if (orden == QStringLiteral("exportar")) return Acabar(Exportar(o));
  if (orden == QStringLiteral("importar")) return Acabar(Importar(o));
  if (orden == QStringLiteral("comprobar")) return Acabar(ComprobarTemarios(o));
  if (orden == QStringLiteral("listar")) return Acabar(ListarTemarios(o));
  return UsoMal(QStringLiteral("orden desconocida: %1 (las órdenes son exportar, importar, comprobar y listar).").arg(orden));
}

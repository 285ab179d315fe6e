// zorval-temario: syllabi to and from a spreadsheet's CSV, checked, and listed as the program
// lists them. No display needed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "platform/CarpetaUsuario.h"
#include "temario/Temario.h"

namespace {

// Exit statuses, as --help gives them.
enum Estado { Bien = 0, Fallos = 1, Uso = 2, ArchivoInaccesible = 3, YaExiste = 4 };

constexpr int kMaxFallosMostrados = 100;

const char* const kAyuda =
    "Uso: zorval-temario ORDEN [OPCIONES] ARCHIVOS\n"
    "Pasa los temarios de ZORVAL (archivos .pre) a CSV y de CSV a temario, los comprueba\n"
    "y los lista, sin abrir el programa.\n"
    "\n"
    "Órdenes:\n"
    "  exportar TEMARIO.pre [SALIDA.csv]\n"
    "      Escribe el temario como CSV (UTF-8, una fila por pregunta: pregunta, correcta,\n"
    "      falsa uno, falsa dos). Sin SALIDA.csv, o con -, lo escribe en la salida estándar.\n"
    "  importar ENTRADA.csv TEMARIO.pre\n"
    "      Escribe un temario con las filas del CSV, como lo escribe ZORVAL. Antes de escribir\n"
    "      nada comprueba toda la entrada y dice cada fallo con su fila y su columna. Las filas\n"
    "      vacías no cuentan; una primera fila «pregunta, correcta, falsa uno, falsa dos» se\n"
    "      toma por cabecera. ENTRADA.csv puede ser - (la entrada estándar).\n"
    "  comprobar TEMARIO.pre...\n"
    "      Revisa cada temario: preguntas completas, bytes sueltos al final, bytes que ZORVAL\n"
    "      no escribe (NUL y otros caracteres de control), textos demasiado largos, preguntas\n"
    "      o respuestas correctas vacías.\n"
    "  listar [CARPETA]\n"
    "      Los temarios de la carpeta, con su número de preguntas, en el orden en que los\n"
    "      muestra ZORVAL. Sin CARPETA, la carpeta del programa (donde está esta orden).\n"
    "\n"
    "Opciones:\n"
    "  --separador=S   separador de campos, «,» o «;». Al exportar, «,» si no se da; al\n"
    "                  importar, si no se da, el de la primera fila («;» es el que usan las\n"
    "                  hojas de cálculo en español).\n"
    "  --reemplazar    importar o exportar sobre un archivo que ya existe (si no, no se toca).\n"
    "  --sin-limite    importar más de 10 preguntas. ZORVAL pregunta e imprime el temario\n"
    "                  entero, pero no deja añadirle más preguntas.\n"
    "  -h, --help, --ayuda  esta ayuda.\n"
    "  --version       la versión.\n"
    "\n"
    "Cada campo admite 597 caracteres (un salto de línea cuenta dos) y solo los caracteres\n"
    "de Windows-1252, el juego de los temarios: letras con tilde, ñ, ü, ¿, ¡, €, comillas...\n"
    "El temario se escribe en un archivo temporal y solo al final ocupa su sitio: si algo\n"
    "falla no queda nada a medias.\n"
    "\n"
    "Estado de salida:\n"
    "  0  todo bien\n"
    "  1  fallos en los datos: el CSV tiene fallos (no se ha escrito nada), o comprobar ha\n"
    "     encontrado algo que ZORVAL no habría escrito\n"
    "  2  orden mal escrita (orden, opción o número de archivos)\n"
    "  3  no se ha podido leer o escribir un archivo o una carpeta\n"
    "  4  el archivo de destino ya existe y no se ha dado --reemplazar\n";

void Decir(FILE* f, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
  std::fputc('\n', f);
}
void Error(const QString& texto) { Decir(stderr, QStringLiteral("zorval-temario: ") + texto); }

int UsoMal(const QString& texto) {
  Error(texto);
  Decir(stderr, QStringLiteral("Pruebe «zorval-temario --ayuda»."));
  return Uso;
}

QString Descripcion(int errnum) { return DescripcionError(NumeroDesdeErrno(errnum)); }

// A whole file, or "-" for the standard input.
bool LeerTodo(const QString& ruta, QByteArray& datos, QString& error) {
  int fd = 0;
  if (ruta != QStringLiteral("-")) {
    fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = Descripcion(errno);
      return false;
    }
  }
  datos.clear();
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) datos.reserve(st.st_size);
  char trozo[1 << 16];
  for (;;) {
    const ssize_t r = ::read(fd, trozo, sizeof trozo);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = Descripcion(errno);
      if (fd != 0) ::close(fd);
      return false;
    }
    if (r == 0) break;
    datos.append(trozo, r);
  }
  if (fd != 0) ::close(fd);
  return true;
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

struct Opciones {
  char separador = 0;
  bool reemplazar = false;
  bool sinLimite = false;
  QStringList archivos;
};

// Writes, or says why not.
int Escribir(const QString& ruta, const QByteArray& datos, bool reemplazar) {
  QString error;
  switch (Temario::EscribirSeguro(ruta, datos, reemplazar, &error)) {
    case Temario::Escritura::Hecha: return Bien;
    case Temario::Escritura::Existe:
      Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.").arg(ruta));
      return YaExiste;
    case Temario::Escritura::Fallida: break;
  }
  Error(QStringLiteral("no se ha podido escribir %1: %2. No se ha escrito nada.").arg(ruta, error));
  return ArchivoInaccesible;
}

int Exportar(const Opciones& o) {
  if (o.archivos.isEmpty() || o.archivos.size() > 2)
    return UsoMal(QStringLiteral("exportar necesita TEMARIO.pre y, si se quiere, SALIDA.csv."));
  const QString temario = Encontrar(o.archivos[0]);
  QByteArray bytes;
  QString error;
  if (!LeerTodo(temario, bytes, error)) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(o.archivos[0], error));
    return ArchivoInaccesible;
  }
  const Temario::Revision rev = Temario::Comprobar(bytes);
  if (!rev.problemas.isEmpty())
    Error(QStringLiteral("aviso: %1 tiene cosas que ZORVAL no escribe; el CSV puede no dar el mismo temario. "
                         "Véalas con «zorval-temario comprobar».")
              .arg(o.archivos[0]));
  const QByteArray csv = Temario::ACsv(bytes, o.separador ? o.separador : ',');
  const QString salida = o.archivos.size() == 2 ? o.archivos[1] : QStringLiteral("-");
  if (salida == QStringLiteral("-")) {
    std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
    return std::fflush(stdout) == 0 ? Bien : ArchivoInaccesible;
  }
  const int estado = Escribir(salida, csv, o.reemplazar);
  if (estado == Bien) Decir(stdout, QStringLiteral("%1 exportadas a %2.").arg(Preguntas(rev.preguntas), salida));
  return estado;
}

int Importar(const Opciones& o) {
  if (o.archivos.size() != 2) return UsoMal(QStringLiteral("importar necesita ENTRADA.csv y TEMARIO.pre."));
  const QString& entrada = o.archivos[0];
  QString destino = o.archivos[1];
  if (!destino.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive) || QFileInfo(destino).fileName().size() <= 4)
    return UsoMal(QStringLiteral("el temario ha de llamarse NOMBRE.pre, para que ZORVAL lo vea."));
  QByteArray csv;
  QString error;
  if (!LeerTodo(entrada, csv, error)) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(entrada, error));
    return ArchivoInaccesible;
  }
  const Temario::Importacion imp = Temario::DesdeCsv(csv, o.separador);
  QList<Csv::Fallo> fallos = imp.fallos;
  if (fallos.isEmpty() && imp.preguntas.isEmpty()) fallos << Csv::Fallo{0, 0, QStringLiteral("no tiene ninguna pregunta")};
  if (fallos.isEmpty() && imp.preguntas.size() > MaxPreg && !o.sinLimite)
    fallos << Csv::Fallo{0, 0,
                         QStringLiteral("tiene %1; un temario de ZORVAL admite %2. Divídalo en varios, o use "
                                        "--sin-limite (ZORVAL lo pregunta entero, pero no deja añadirle más).")
                             .arg(Preguntas(imp.preguntas.size()))
                             .arg(MaxPreg)};
  if (!fallos.isEmpty()) {
    for (qsizetype k = 0; k < std::min<qsizetype>(fallos.size(), kMaxFallosMostrados); ++k) {
      const Csv::Fallo& f = fallos[k];
      QString donde = entrada;
      if (f.fila > 0) donde += QStringLiteral(": fila %1").arg(f.fila);
      if (f.columna >= 1 && f.columna <= 4)
        donde += QStringLiteral(", columna %1 (%2)").arg(f.columna).arg(Temario::Columnas()[f.columna - 1]);
      else if (f.columna > 4)
        donde += QStringLiteral(", columna %1").arg(f.columna);
      Decir(stderr, donde + QStringLiteral(": ") + f.texto);
    }
    if (fallos.size() > kMaxFallosMostrados)
      Decir(stderr, QStringLiteral("... y %1 fallos más.").arg(fallos.size() - kMaxFallosMostrados));
    Error(QStringLiteral("no se ha escrito %1: corrija %2 y vuelva a importar.")
              .arg(destino, fallos.size() == 1 ? QStringLiteral("el fallo") : QStringLiteral("los fallos")));
    return Fallos;
  }
  // The program's look-ups ignore letter case: an existing "bio.pre" is the same syllabus as "BIO.pre".
  const QFileInfo fi(destino);
  const QString existente = Carpeta::Buscar(fi.path(), fi.fileName());
  if (!existente.isEmpty()) {
    if (!o.reemplazar) {
      Error(QStringLiteral("%1 ya existe; no se ha tocado. Use --reemplazar para escribir encima.")
                .arg(QDir(fi.path()).filePath(existente)));
      return YaExiste;
    }
    destino = QDir(fi.path()).filePath(existente);
  }
  const int estado = Escribir(destino, Temario::ABytes(imp.preguntas), o.reemplazar);
  if (estado != Bien) return estado;
  Decir(stdout, QStringLiteral("%1 escrito: %2.").arg(destino, Preguntas(imp.preguntas.size())));
  if (imp.preguntas.size() > MaxPreg)
    Decir(stdout, QStringLiteral("Tiene más de %1: ZORVAL lo pregunta entero, pero no deja añadirle preguntas.").arg(MaxPreg));
  return Bien;
}

int ComprobarTemarios(const Opciones& o) {
  if (o.archivos.isEmpty()) return UsoMal(QStringLiteral("comprobar necesita uno o más TEMARIO.pre."));
  int estado = Bien;
  for (const QString& nombre : o.archivos) {
    QByteArray bytes;
    QString error;
    if (!LeerTodo(Encontrar(nombre), bytes, error)) {
      Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
      estado = ArchivoInaccesible;
      continue;
    }
    const Temario::Revision rev = Temario::Comprobar(bytes);
    for (const Temario::Problema& p : rev.problemas) {
      QString donde = nombre;
      if (p.pregunta > 0) donde += QStringLiteral(": pregunta %1").arg(p.pregunta);
      static const char* const campos[] = {"enunciado", "correcta", "falsa uno", "falsa dos"};
      if (p.columna > 0) donde += QStringLiteral(", %1").arg(QLatin1String(campos[p.columna - 1]));
      Decir(stdout, donde + QStringLiteral(": ") + p.texto);
    }
    for (const QString& a : rev.avisos) Decir(stdout, nombre + QStringLiteral(": ") + a);
    if (rev.problemas.isEmpty()) {
      Decir(stdout, QStringLiteral("%1: %2, bien.").arg(nombre, Preguntas(rev.preguntas)));
    } else {
      Decir(stdout, QStringLiteral("%1: %2, con %3.")
                        .arg(nombre, Preguntas(rev.preguntas),
                             rev.problemas.size() == 1 ? QStringLiteral("1 problema")
                                                       : QStringLiteral("%1 problemas").arg(rev.problemas.size())));
      if (estado == Bien) estado = Fallos;
    }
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
      return Bien;
    } else if (a == QStringLiteral("--version")) {
      Decir(stdout, QStringLiteral("zorval-temario (ZORVAL) " ZORVAL_VERSION));
      return Bien;
    } else if (a == QStringLiteral("--reemplazar")) {
      o.reemplazar = true;
    } else if (a == QStringLiteral("--sin-limite") || a == QStringLiteral("--sin-límite")) {
      o.sinLimite = true;
    } else if (a.startsWith(QStringLiteral("--separador"))) {
      QString valor;
      if (a.startsWith(QStringLiteral("--separador="))) valor = a.mid(12);
      else if (a == QStringLiteral("--separador") && i + 1 < args.size()) valor = args[++i];
      else return UsoMal(QStringLiteral("opción desconocida: %1").arg(a));
      if (!Separador(valor, o.separador))
        return UsoMal(QStringLiteral("el separador ha de ser «,» o «;», no «%1».").arg(valor));
    } else {
      return UsoMal(QStringLiteral("opción desconocida: %1").arg(a));
    }
  }
  if (orden.isEmpty()) return UsoMal(QStringLiteral("falta la orden: exportar, importar, comprobar o listar."));
  if (orden == QStringLiteral("exportar")) return Exportar(o);
  if (orden == QStringLiteral("importar")) return Importar(o);
  if (orden == QStringLiteral("comprobar")) return ComprobarTemarios(o);
  if (orden == QStringLiteral("listar")) return ListarTemarios(o);
  return UsoMal(QStringLiteral("orden desconocida: %1 (las órdenes son exportar, importar, comprobar y listar).").arg(orden));
}

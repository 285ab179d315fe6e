#include "temario/Temario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formato/Carpeta.h"
#include "formato/Errores.h"
#include "formato/Windows1252.h"

namespace {

bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

QString Unicode(char32_t c) { return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper(); }

QString NombreControl(char32_t c) {
  switch (c) {
    case 0: return QStringLiteral("NUL");
    case 9: return QStringLiteral("tabulador");
    case 10: return QStringLiteral("salto de línea suelto");
    case 13: return QStringLiteral("retorno de carro suelto");
    default: return QStringLiteral("carácter de control");
  }
}

// Nothing but blanks and line breaks.
bool Vacio(const QString& t) {
  return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; });
}

QString SinBlancosAlFinal(const QString& campo) {
  qsizetype n = campo.size();
  while (n > 0 && campo[n - 1] == u' ') --n;
  return campo.left(n);
}

// One cell of the input as the text of a field, or the faults that keep it from being one.
QString Celda(const QByteArray& bytes, int columna, QStringList& fallos) {
  const qsizetype malo = Csv::PrimerByteNoUtf8(bytes);
  if (malo >= 0) {
    fallos << QStringLiteral("no es texto UTF-8 (byte 0x%1 en la posición %2 del campo); guarde el archivo "
                             "como CSV en UTF-8")
                  .arg(static_cast<uchar>(bytes[malo]), 2, 16, QLatin1Char('0'))
                  .arg(malo + 1);
    return {};
  }
  // Composed forms, so that an "e" followed by a combining accent is the "é" a syllabus holds.
  // Below U+0300 nothing composes, so most text needs no pass.
  QString texto = QString::fromUtf8(bytes);
  if (std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() >= 0x300; }))
    texto = texto.normalized(QString::NormalizationForm_C);
  if (bytes.contains('\r') || bytes.contains('\n')) texto = TextoCajaACampo(texto);
  bool control = false, fuera = false;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    char32_t c = texto[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(texto[i].unicode(), texto[i + 1].unicode());
      ++i;
    }
    if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
      ++i;
      continue;
    }
    if (Control(c)) {
      if (!control)
        fallos << QStringLiteral("tiene un %1 (%2), que ZORVAL no guarda").arg(NombreControl(c), Unicode(c));
      control = true;
    } else if (c > 0xFFFF || Windows1252::CodificarCaracter(QChar(static_cast<char16_t>(c))) == '?') {
      if (c != u'?' && !fuera)
        fallos << QStringLiteral("tiene «%1» (%2), que un temario no puede guardar (Windows-1252)")
                      .arg(QString::fromUcs4(&c, 1), Unicode(c));
      fuera = fuera || c != u'?';
    }
  }
  if (texto.size() > Temario::LongMaxTexto)
    fallos << QStringLiteral("tiene %1 caracteres (cada salto de línea cuenta dos); caben %2")
                  .arg(texto.size())
                  .arg(Temario::LongMaxTexto);
  if (columna <= 2 && Vacio(texto))
    fallos << (columna == 1 ? QStringLiteral("la pregunta está vacía") : QStringLiteral("la respuesta correcta está vacía"));
  return texto;
}

bool EsCabecera(const Csv::Fila& f) {
  if (f.campos.size() != 4) return false;
  for (int k = 0; k < 4; ++k)
    if (QString::fromUtf8(f.campos[k]).trimmed().compare(Temario::Columnas()[k], Qt::CaseInsensitive) != 0)
      return false;
  return true;
}

// For a text editor: where the row starts, when line breaks in fields above moved it.
QString EnLinea(const Csv::Fila& f) {
  return f.linea == f.numero ? QString() : QStringLiteral(" (línea %1 del archivo)").arg(f.linea);
}

bool FilaVacia(const Csv::Fila& f) {
  return std::all_of(f.campos.begin(), f.campos.end(), [](const QByteArray& c) { return c.isEmpty(); });
}

// Bytes a syllabus written by the program does not hold: controls other than CR LF, and the
// five that Windows-1252 leaves undefined.
bool ByteDeControl(unsigned char b) {
  return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

QString NombreByte(unsigned char b) { return NombreControl(b >= 0x80 ? 0x80 : b); }

// The faults of one field of a syllabus file, read from its bytes.
void ComprobarCampo(QByteArrayView campo, qsizetype pregunta, int columna, QList<Temario::Problema>& problemas) {
  qsizetype largo = campo.size();
  static constexpr char kOcho[] = "        ";
  while (largo >= 8 && std::memcmp(campo.data() + largo - 8, kOcho, 8) == 0) largo -= 8;  // most of it
  while (largo > 0 && campo[largo - 1] == ' ') --largo;
  int controles = 0;
  qsizetype primero = -1;
  bool vacio = true;
  for (qsizetype i = 0; i < largo; ++i) {
    const auto b = static_cast<unsigned char>(campo[i]);
    if (b == '\r' && i + 1 < largo && campo[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (b != ' ') vacio = false;
    if (ByteDeControl(b) && controles++ == 0) primero = i;
  }
  if (controles > 0) {
    const auto b = static_cast<unsigned char>(campo[primero]);
    problemas << Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(controles)
            .arg(controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(b, 2, 16, QLatin1Char('0'))
            .arg(NombreByte(b))
            .arg(primero + 1)};
  }
  if (largo > Temario::LongMaxTexto)
    problemas << Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(largo).arg(Temario::LongMaxTexto)};
  if (columna <= 2 && vacio)
    problemas << Temario::Problema{pregunta, columna,
                                   columna == 1 ? QStringLiteral("la pregunta está vacía")
                                                : QStringLiteral("la respuesta correcta está vacía")};
}

}  // namespace

namespace Temario {

const QStringList& Columnas() {
  static const QStringList c = {QStringLiteral("pregunta"), QStringLiteral("correcta"), QStringLiteral("falsa uno"),
                                QStringLiteral("falsa dos")};
  return c;
}

Importacion DesdeCsv(QByteArrayView csv, char separador) {
  Importacion imp;
  Csv::Lectura l = Csv::Leer(csv, separador);
  imp.separador = l.separador;
  imp.fallos = l.fallos;
  bool primera = true;
  if (l.sinCerrar) l.filas.removeLast();  // its fields run to the end of the file: only the quote is told
  for (const Csv::Fila& f : l.filas) {
    if (FilaVacia(f)) continue;
    if (primera && EsCabecera(f)) {
      imp.cabecera = true;
      primera = false;
      continue;
    }
    primera = false;
    Pregunta r;
    const auto n = static_cast<int>(f.campos.size());
    for (int k = 0; k < std::min(n, 4); ++k) {
      QStringList fallos;
      r.campos[k] = Celda(f.campos[k], k + 1, fallos);
      for (const QString& t : fallos) imp.fallos << Csv::Fallo{f.numero, k + 1, t + EnLinea(f)};
    }
    if (n < 4)
      imp.fallos << Csv::Fallo{f.numero, n + 1,
                               QStringLiteral("falta el campo «%1»: la fila tiene %2 y hacen falta 4 (pregunta, "
                                              "correcta, falsa uno, falsa dos)")
                                   .arg(Columnas()[n])
                                   .arg(n == 1 ? QStringLiteral("1 campo") : QStringLiteral("%1 campos").arg(n)) +
                                   EnLinea(f)};
    else if (n > 4)
      imp.fallos << Csv::Fallo{f.numero, 5,
                               QStringLiteral("sobran campos: la fila tiene %1 y hacen falta 4 (pregunta, correcta, "
                                              "falsa uno, falsa dos)")
                                   .arg(n) +
                                   EnLinea(f)};
    imp.preguntas << r;
  }
  std::stable_sort(imp.fallos.begin(), imp.fallos.end(), [](const Csv::Fallo& a, const Csv::Fallo& b) {
    return a.fila != b.fila ? a.fila < b.fila : a.columna < b.columna;
  });
  return imp;
}

RegPregunta Pregunta::Registro() const {
  RegPregunta r;
  QString* destino[] = {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2};
  for (int k = 0; k < 4; ++k) *destino[k] = RegPregunta::Ajustar(campos[k]);
  return r;
}

QByteArray ABytes(const QList<Pregunta>& preguntas) {
  // RegPregunta::ABytes without padding texts only to encode the blanks: tens of thousands of
  // rows stay fast.
  QByteArray b;
  b.reserve(preguntas.size() * LongRegistro);
  for (const Pregunta& p : preguntas) {
    for (const QString& c : p.campos) {
      const QByteArray texto = Windows1252::Codificar(c.left(LongCampo));
      b += texto;
      b.append(LongCampo - texto.size(), ' ');
    }
  }
  return b;
}

QString CampoACelda(const QString& campo) {
  return SinBlancosAlFinal(campo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QByteArray ACsv(QByteArrayView temario, char separador) {
  QByteArray csv;
  const qsizetype n = temario.size() / LongRegistro;
  csv.reserve(n * 200);
  for (qsizetype k = 0; k < n; ++k) {
    QStringList celdas;
    for (int c = 0; c < 4; ++c) {
      // The padding dropped before decoding: a blank decodes to a blank.
      QByteArrayView campo = temario.sliced(k * LongRegistro + c * LongCampo, LongCampo);
      while (!campo.isEmpty() && campo.back() == ' ') campo.chop(1);
      celdas << CampoACelda(Windows1252::Decodificar(campo.toByteArray()));
    }
    csv += Csv::EscribirFila(celdas, separador);
  }
  return csv;
}

Revision Comprobar(QByteArrayView temario) {
  Revision rev;
  rev.preguntas = temario.size() / LongRegistro;
  rev.cola = temario.size() % LongRegistro;
  for (qsizetype k = 0; k < rev.preguntas; ++k)
    for (int c = 0; c < 4; ++c)
      ComprobarCampo(temario.sliced(k * LongRegistro + c * LongCampo, LongCampo), k + 1, c + 1, rev.problemas);
  if (rev.cola > 0)
    rev.problemas << Problema{0, 0,
                              QStringLiteral("tras la última pregunta completa quedan %1 bytes sueltos; ZORVAL no "
                                             "los lee y escribe encima la próxima pregunta que se añada")
                                  .arg(rev.cola)};
  if (rev.preguntas == 0 && rev.cola == 0) rev.avisos << QStringLiteral("no tiene ninguna pregunta");
  if (rev.preguntas > MaxPreg)
    rev.avisos << QStringLiteral("tiene %1 preguntas: ZORVAL las pregunta todas, pero no deja añadir más")
                      .arg(rev.preguntas);
  return rev;
}

QList<Entrada> Listar(const QString& carpeta) {
  QList<Entrada> lista;
  for (const QString& n : Carpeta::Temarios(carpeta)) {
    QFile f(QDir(carpeta).filePath(n));
    lista << Entrada{n, f.open(QIODevice::ReadOnly) ? f.size() : -1};
  }
  return lista;
}

Escritura EscribirSeguro(const QString& ruta, const QByteArray& datos, bool reemplazar, QString* error) {
  const QFileInfo destino(ruta);
  const QByteArray final = QFile::encodeName(destino.absoluteFilePath());
  const QByteArray carpeta = QFile::encodeName(destino.absolutePath());
  auto fallo = [&](int errnum) {
    if (error) *error = DescripcionError(NumeroDesdeErrno(errnum));
    return Escritura::Fallida;
  };
  // Hidden, and not named *.pre, so that the program never lists it.
  QByteArray temporal = carpeta + "/.zorval-temario-XXXXXX";
  const int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
  if (fd < 0) return fallo(errno);
  auto abandonar = [&](int errnum) {
    ::close(fd);
    ::unlink(temporal.constData());
    return fallo(errnum);
  };
  // The mode a new file of the program's gets, or the one of the file replaced.
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  struct stat anterior {};
  const mode_t modo = ::stat(final.constData(), &anterior) == 0 ? (anterior.st_mode & 07777) : (0644 & ~mascara);
  if (::fchmod(fd, modo) != 0) return abandonar(errno);
  qsizetype hecho = 0;
  while (hecho < datos.size()) {
    const ssize_t r = ::write(fd, datos.constData() + hecho, static_cast<size_t>(datos.size() - hecho));
    if (r < 0) {
      if (errno == EINTR) continue;
      return abandonar(errno);
    }
    hecho += r;
  }
  if (::fsync(fd) != 0) return abandonar(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temporal.constData());
    return fallo(e);
  }
  int r;
  if (reemplazar) {
    r = ::rename(temporal.constData(), final.constData());
  } else {
    r = ::renameat2(AT_FDCWD, temporal.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system that cannot say
      struct stat st {};
      if (::lstat(final.constData(), &st) == 0) {
        errno = EEXIST;
      } else {
        r = ::rename(temporal.constData(), final.constData());
      }
    }
  }
  if (r != 0) {
    const int e = errno;
    ::unlink(temporal.constData());
    if (e == EEXIST) return Escritura::Existe;
    return fallo(e);
  }
  // The rename itself made durable.
  const int dir = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Escritura::Hecha;
}

}  // namespace Temario

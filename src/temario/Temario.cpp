#include "temario/Temario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/Carpeta.h"
#include "platform/Errores.h"
#include "store/Windows1252.h"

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
  const QString texto = TextoCajaACampo(QString::fromUtf8(bytes).normalized(QString::NormalizationForm_C));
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

bool FilaVacia(const Csv::Fila& f) {
  return std::all_of(f.campos.begin(), f.campos.end(), [](const QByteArray& c) { return c.isEmpty(); });
}

// The faults of one field of a syllabus file.
void ComprobarCampo(const QString& campo, qsizetype pregunta, int columna, QList<Temario::Problema>& problemas) {
  const QString texto = SinBlancosAlFinal(campo);
  int controles = 0;
  qsizetype primero = -1;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const char16_t c = texto[i].unicode();
    if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
      ++i;
      continue;
    }
    if (Control(c)) {
      if (controles++ == 0) primero = i;
    }
  }
  if (controles > 0) {
    const char16_t c = texto[primero].unicode();
    problemas << Temario::Problema{
        pregunta, columna,
        QStringLiteral("%1 %2 que ZORVAL no escribe (el primero, 0x%3, %4, en la posición %5)")
            .arg(controles)
            .arg(controles == 1 ? QStringLiteral("byte de control") : QStringLiteral("bytes de control"))
            .arg(static_cast<uchar>(Windows1252::CodificarCaracter(QChar(c))), 2, 16, QLatin1Char('0'))
            .arg(NombreControl(c))
            .arg(primero + 1)};
  }
  if (texto.size() > Temario::LongMaxTexto)
    problemas << Temario::Problema{
        pregunta, columna,
        QStringLiteral("tiene %1 caracteres; ZORVAL escribe como mucho %2").arg(texto.size()).arg(Temario::LongMaxTexto)};
  if (columna <= 2 && Vacio(texto))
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
    RegPregunta r;
    QString* campos[] = {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2};
    const auto n = static_cast<int>(f.campos.size());
    for (int k = 0; k < std::min(n, 4); ++k) {
      QStringList fallos;
      *campos[k] = RegPregunta::Ajustar(Celda(f.campos[k], k + 1, fallos));
      for (const QString& t : fallos) imp.fallos << Csv::Fallo{f.numero, k + 1, t};
    }
    if (n < 4)
      imp.fallos << Csv::Fallo{f.numero, n + 1,
                               QStringLiteral("falta el campo «%1»: la fila tiene %2 y hacen falta 4 (pregunta, "
                                              "correcta, falsa uno, falsa dos)")
                                   .arg(Columnas()[n])
                                   .arg(n == 1 ? QStringLiteral("1 campo") : QStringLiteral("%1 campos").arg(n))};
    else if (n > 4)
      imp.fallos << Csv::Fallo{f.numero, 5,
                               QStringLiteral("sobran campos: la fila tiene %1 y hacen falta 4 (pregunta, correcta, "
                                              "falsa uno, falsa dos)")
                                   .arg(n)};
    imp.preguntas << r;
  }
  std::stable_sort(imp.fallos.begin(), imp.fallos.end(), [](const Csv::Fallo& a, const Csv::Fallo& b) {
    return a.fila != b.fila ? a.fila < b.fila : a.columna < b.columna;
  });
  return imp;
}

QByteArray ABytes(const QList<RegPregunta>& preguntas) {
  QByteArray b;
  b.reserve(preguntas.size() * LongRegistro);
  for (const RegPregunta& r : preguntas) b += r.ABytes();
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
    const RegPregunta r = RegPregunta::DesdeBytes(temario.sliced(k * LongRegistro, LongRegistro).toByteArray());
    csv += Csv::EscribirFila({CampoACelda(r.Enunciado), CampoACelda(r.Correcta), CampoACelda(r.Falsa1),
                              CampoACelda(r.Falsa2)},
                             separador);
  }
  return csv;
}

Revision Comprobar(QByteArrayView temario) {
  Revision rev;
  rev.preguntas = temario.size() / LongRegistro;
  rev.cola = temario.size() % LongRegistro;
  for (qsizetype k = 0; k < rev.preguntas; ++k) {
    const RegPregunta r = RegPregunta::DesdeBytes(temario.sliced(k * LongRegistro, LongRegistro).toByteArray());
    const QString* campos[] = {&r.Enunciado, &r.Correcta, &r.Falsa1, &r.Falsa2};
    for (int c = 0; c < 4; ++c) ComprobarCampo(*campos[c], k + 1, c + 1, rev.problemas);
  }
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

void OrdenarComoElSelector(QStringList& nombres) {
  QCollator orden(QLocale(QLocale::Spanish, QLocale::Spain));
  orden.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(nombres.begin(), nombres.end(), [&](const QString& a, const QString& b) { return orden.compare(a, b) < 0; });
}

QList<Entrada> Listar(const QString& carpeta) {
  QStringList nombres = Carpeta::Enumerar(carpeta, QStringLiteral(".pre"));
  OrdenarComoElSelector(nombres);
  QList<Entrada> lista;
  for (const QString& n : nombres) {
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

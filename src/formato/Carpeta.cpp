// SPDX-License-Identifier: GPL-3.0-or-later
#include "formato/Carpeta.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <algorithm>

namespace {
// Reads folders with readdir and compares names as text, while a name that does not survive
// decoding is carried with its high bytes escaped. Decodificar makes that form and Nativo undoes
// it, so a listed name can be opened again. Enumerar and EnumerarTodos share Regulares and Filtrar
// and differ in whether escaped names pass; Temarios sorts the result of Enumerar.
constexpr char16_t kEscape = 0xDC00;

bool Oculto(const QString& nombre) { return nombre.startsWith(QLatin1Char('.')); }
// Only bytes from 0x80 up are ever escaped, so U+DC00 to U+DC7F do not count as escapes.
bool Escapado(QChar c) { return c.unicode() >= kEscape + 0x80 && c.unicode() <= kEscape + 0xFF; }
bool TieneEscapes(const QString& s) { return std::any_of(s.begin(), s.end(), Escapado); }

// The name of a folder entry as text: decoded, or escaped byte by byte when it does not decode
// back to the same bytes.
QString Decodificar(const QByteArray& bytes) {
  const QString texto = QFile::decodeName(bytes);
  if (QFile::encodeName(texto) == bytes) return texto;
  QString r;
  // One bad byte escapes every high byte of the name, valid sequences included: in UTF-8, a lone
  // F1 becomes U+DCF1. ASCII stays as it is, so a suffix such as ".pre" still matches.
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    r += b < 0x80 ? QChar(b) : QChar(static_cast<char16_t>(kEscape + b));
  }
  return r;
}

bool EsRegular(const QByteArray& ruta) {
  struct stat st {};
  return ::stat(ruta.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of the folder's regular, non-hidden files, in the folder's order.
QStringList Regulares(const QString& carpeta) {
  QStringList r;
  QByteArray base = Carpeta::Nativo(carpeta);
  if (!base.endsWith('/')) base += '/';
  DIR* d = ::opendir(base.constData());
  // A folder that cannot be opened looks the same to the caller as an empty one.
  if (!d) return r;
  while (const dirent* e = ::readdir(d)) {
    const QByteArray bytes(e->d_name);
    if (bytes.startsWith('.')) continue;  // hidden, and . and ..
    // Tested on the raw bytes, since the decoded text may not lead back to the file.
    if (!EsRegular(base + bytes)) continue;
    r << Decodificar(bytes);
  }
  ::closedir(d);
  return r;
}

QStringList Filtrar(const QStringList& nombres, const QString& sufijo, bool conEscapados) {
  QStringList r;
  for (const QString& n : nombres) {
    if (!n.endsWith(sufijo, Qt::CaseInsensitive)) continue;
    if (n.length() <= sufijo.length()) continue;  // "*.pre" needs a name before the dot
    if (!conEscapados && TieneEscapes(n)) continue;
    r << n;
  }
  return r;
}
}  // namespace

namespace Carpeta {
QStringList Enumerar(const QString& carpeta, const QString& sufijo) {
  return Filtrar(Regulares(carpeta), sufijo, false);
}

QStringList EnumerarTodos(const QString& carpeta, const QString& sufijo) {
  return Filtrar(Regulares(carpeta), sufijo, true);
}

QStringList Temarios(const QString& carpeta) {
  QStringList nombres = Enumerar(carpeta, QStringLiteral(".pre"));
  QCollator orden(QLocale(QLocale::Spanish, QLocale::Spain));
  orden.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(nombres.begin(), nombres.end(),
            [&](const QString& a, const QString& b) { return orden.compare(a, b) < 0; });
  return nombres;
}

QString Buscar(const QString& carpeta, const QString& nombre) {
  if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || Oculto(nombre)) return {};
  // The exact spelling goes first: with "Tema.pre" and "tema.pre" both there, each is found under
  // its own name. Otherwise the first match in the folder's order wins.
  if (EsRegular(Nativo(QDir(carpeta).filePath(nombre)))) return nombre;
  for (const QString& n : Regulares(carpeta))
    if (n.compare(nombre, Qt::CaseInsensitive) == 0) return n;
  return {};
}

QString Resolver(const QString& carpeta, const QString& nombre) {
  const QString hallado = Buscar(carpeta, nombre);
  return QDir(carpeta).filePath(hallado.isEmpty() ? nombre : hallado);
}

QByteArray Nativo(const QString& ruta) {
  if (!TieneEscapes(ruta)) return QFile::encodeName(ruta);
  QByteArray r;
  qsizetype desde = 0;
  // Runs one step past the end so that the last plain run is encoded too. For "a", U+DCF1, "b" it
  // appends "a", the byte F1, then "b".
  for (qsizetype i = 0; i <= ruta.size(); ++i) {
    if (i < ruta.size() && !Escapado(ruta[i])) continue;
    r += QFile::encodeName(ruta.mid(desde, i - desde));
    if (i < ruta.size()) r += static_cast<char>(ruta[i].unicode() - kEscape);
    desde = i + 1;
  }
  return r;
}

// For display only: U+DCF1 becomes U+00F1, which Nativo no longer takes for an escape.
QString Visible(const QString& nombre) {
  QString r = nombre;
  for (QChar& c : r)
    if (Escapado(c)) c = QChar(static_cast<char16_t>(c.unicode() - kEscape));
  return r;
}
}  // namespace Carpeta

// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/PaginasExamen.h"

#include <algorithm>
#include <array>

#include "formato/Hoja.h"
#include "formato/Sorteo.h"

namespace Examen {

namespace {

// A row of kColumnas: izquierda at the left, derecha at the right, two blanks at least between;
// a name too long is cut.
QString Extremos(QString izquierda, const QString& derecha) {
  const qsizetype sitio = Hoja::kColumnas - derecha.size() - 2;
  // The three dots count within sitio, so a cut name fills it exactly and the two blanks before
  // derecha remain.
  if (izquierda.size() > sitio) izquierda = izquierda.left(sitio - 3) + QStringLiteral("...");
  return izquierda.leftJustified(Hoja::kColumnas - derecha.size()) + derecha;
}

// A field as text: its lines, each with its runs of blanks made one and no blank at its ends;
// empty lines at the start and the end left out.
QStringList Lineas(const QString& campo) {
  QString s = campo;
  // The pair has to go first: were the lone "\r" replaced before it, each "\r\n" would become two
  // line ends and add an empty line.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lineas;
  for (const QString& l : s.split(QLatin1Char('\n'))) lineas << l.simplified();
  while (!lineas.isEmpty() && lineas.front().isEmpty()) lineas.removeFirst();
  while (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
  // An empty field still gives one line, so that its number or letter is printed.
  if (lineas.isEmpty()) lineas << QString();
  return lineas;
}

// primera goes only before the first line; the later ones start with as many blanks, so the text
// stays in one column.
QStringList Campo(const QString& campo, const QString& primera) {
  QStringList filas;
  const QString sangria(primera.size(), QLatin1Char(' '));
  bool inicio = true;
  for (const QString& l : Lineas(campo)) {
    filas += Envolver(l, inicio ? primera : sangria, Hoja::kColumnas);
    inicio = false;
  }
  return filas;
}

// Four significant digits with a decimal comma: a third becomes 0,3333.
QString Decimal(double x) { return QString::number(x, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')); }

}  // namespace

QString Modelo::Clave() const {
  QString c;
  for (const qint16 p : posiciones) c += QChar(u'A' + p - 1);
  return c;
}

Modelo Sortear(SorteoSembrado& sorteo, int preguntas, bool mismoOrden) {
  Modelo m;
  for (int k = 0; k < preguntas; ++k) m.orden.push_back(k);
  // Shuffles from the end: each place k is swapped with one drawn from 0 to k, itself included,
  // which needs Entero(k + 1) to stay below k + 1.
  if (!mismoOrden)
    for (int k = preguntas - 1; k > 0; --k)
      std::swap(m.orden[static_cast<size_t>(k)], m.orden[static_cast<size_t>(sorteo.Entero(k + 1))]);
  // One question alone has one letter, whatever the draw.
  for (;;) {
    m.posiciones.clear();
    std::array<int, 3> cuenta{};
    for (int k = 0; k < preguntas; ++k) {
      m.posiciones.push_back(sorteo.Posicion());
      ++cuenta[static_cast<size_t>(m.posiciones.back() - 1)];
    }
    // A draw is kept only if no letter is right in more than half of the questions; otherwise all
    // letters are drawn again, the order staying as it is. With 10 questions, 5, 3 and 2 pass (2 *
    // 5 <= 10), while 6, 2 and 2 do not.
    if (preguntas < 2 || 2 * *std::max_element(cuenta.begin(), cuenta.end()) <= preguntas) return m;
  }
}

QStringList Envolver(const QString& texto, const QString& primera, int ancho) {
  QStringList filas;
  const QString sangria(primera.size(), QLatin1Char(' '));
  QString fila = primera;
  // At least one, so that the loop cutting long words always moves on, even when primera fills the
  // row.
  const int sitio = std::max(1, ancho - static_cast<int>(primera.size()));
  bool vacia = true;  // nothing of the text on fila yet
  for (QString palabra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!vacia && fila.size() + 1 + palabra.size() > ancho) {
      filas << fila;
      fila = sangria;
      vacia = true;
    }
    // A word wider than a row fills rows of its own.
    while (palabra.size() > sitio) {
      if (!vacia) {
        filas << fila;
        fila = sangria;
      }
      // With 10 columns and no indent, a word of 23 letters gives two full rows here; the 3 left
      // start a row that later words may join.
      filas << fila + palabra.left(sitio);
      palabra = palabra.mid(sitio);
      fila = sangria;
      vacia = true;
    }
    if (palabra.isEmpty()) continue;
    if (!vacia) fila += QLatin1Char(' ');
    fila += palabra;
    vacia = false;
  }
  // A text without words still gives one row, holding just primera.
  if (!vacia || filas.isEmpty()) filas << fila;
  return filas;
}

QStringList FilasDePregunta(int numero, const RegPregunta& reg, qint16 posicion) {
  // Pointers into reg, so nothing is copied. The two wrong answers keep their order and the right
  // one is slipped in at posicion; any value but 1 or 2 puts it last.
  const QString* lugares[3];
  switch (posicion) {
    case 1: lugares[0] = &reg.Correcta, lugares[1] = &reg.Falsa1, lugares[2] = &reg.Falsa2; break;
    case 2: lugares[0] = &reg.Falsa1, lugares[1] = &reg.Correcta, lugares[2] = &reg.Falsa2; break;
    default: lugares[0] = &reg.Falsa1, lugares[1] = &reg.Falsa2, lugares[2] = &reg.Correcta; break;
  }
  QStringList filas = Campo(reg.Enunciado, QString::number(numero) + QStringLiteral("- "));
  // As wide as the number and its "- ", so the letters stand under the question's text: four
  // blanks for "12- ".
  const QString sangria(QString::number(numero).size() + 2, QLatin1Char(' '));
  for (int r = 0; r < 3; ++r) filas += Campo(*lugares[r], sangria + QChar(u'A' + r) + QStringLiteral("- "));
  return filas;
}

QString ReglaDePuntos(double penalizacion) {
  if (penalizacion == 0)
    return QStringLiteral("cada acierto suma 1 punto; un fallo o una pregunta en blanco no restan.");
  return QStringLiteral("cada acierto suma 1 punto, cada fallo resta %1 y una pregunta en blanco no resta.")
      .arg(Decimal(penalizacion));
}

QStringList PrimeraCabecera(const QString& titulo, QChar modelo, int pagina, int paginas, double penalizacion) {
  QStringList filas = Cabecera(titulo, modelo, pagina, paginas);
  // Drops the blank row that ends Cabecera, as the rows added here bring their own.
  filas.removeLast();
  const QString nombre = QStringLiteral("Nombre: ") + QString(50, QLatin1Char('_'));
  const QString grupo = QStringLiteral("Grupo: ");
  filas << QString()
        << nombre + QStringLiteral("   ") + grupo +
               QString(Hoja::kColumnas - nombre.size() - 3 - grupo.size(), QLatin1Char('_'));
  filas << QString() << QStringLiteral("Fecha: ") + QString(20, QLatin1Char('_'));
  filas << QString();
  filas += Envolver(
      QStringLiteral("Marque en la hoja de respuestas una casilla por pregunta; ") + ReglaDePuntos(penalizacion),
      QString(), Hoja::kColumnas);
  filas << QString();
  return filas;
}

QStringList Cabecera(const QString& titulo, QChar modelo, int pagina, int paginas) {
  return {Extremos(titulo, QStringLiteral("Modelo %1   Página %2 de %3").arg(modelo).arg(pagina).arg(paginas)),
          QString()};
}

std::vector<std::vector<Tramo>> Paginar(const std::vector<int>& altos, int filas, int filasPrimera) {
  std::vector<std::vector<Tramo>> paginas;
  // A negative filasPrimera means the first page has as many rows as the others. nueva changes
  // sitio to filas only from the second page on.
  int sitio = filasPrimera < 0 ? filas : std::max(1, filasPrimera);
  int usadas = sitio;  // no page yet: the first question opens one
  const auto nueva = [&] {
    if (!paginas.empty()) sitio = filas;
    paginas.emplace_back();
    usadas = 0;
  };
  for (int k = 0; k < static_cast<int>(altos.size()); ++k) {
    const int alto = altos[static_cast<size_t>(k)];
    // A question that does not fit in the rows left starts a new page, even if it is taller than
    // one, provided the current page has something on it. With 50 rows a page, one of 120 rows
    // after others becomes 0-50, 50-100 and 100-120, and the next may follow in the 30 rows left.
    if (paginas.empty() || (alto > sitio - usadas && (alto <= filas || usadas > 0))) nueva();
    // Taller than a page: it runs on over as many as it needs.
    for (int desde = 0; desde < alto;) {
      if (usadas == sitio) nueva();
      const int cabe = std::min(alto - desde, sitio - usadas);
      // The end is exclusive: the next stretch of the same question starts at that row.
      paginas.back().push_back({k, desde, desde + cabe});
      desde += cabe;
      usadas += cabe;
    }
  }
  return paginas;
}

QList<QStringList> PaginasDeClave(const QString& titulo, const std::vector<QString>& claves, int filas) {
  // Blocks of questions in groups of five under their first number, a row a model.
  constexpr int kGrupo = 5;
  constexpr int kMargen = 8;  // "Modelo A"
  // Each group takes a blank and five letters, hence the kGrupo + 1.
  const int grupos = (Hoja::kColumnas - kMargen) / (kGrupo + 1);
  const int porBloque = grupos * kGrupo;
  const int modelos = static_cast<int>(claves.size());
  // The length of the first key stands for all, so the models must have the same number of
  // questions.
  const int n = claves.empty() ? 0 : static_cast<int>(claves.front().size());
  const int altoBloque = modelos + 2;  // numbers, models, a blank row
  // Two rows go to the heading, and one is added back because the last block needs no blank row
  // after it. With 50 rows and 4 models, 49 / 6 gives 8 blocks, which take 47 of the 48 rows.
  const int bloquesPorPagina = std::max(1, (filas - 2 + 1) / altoBloque);
  const int porPagina = bloquesPorPagina * porBloque;
  // Rounded up, and never below one: without questions there is still a sheet with its heading.
  const int hojas = std::max(1, (n + porPagina - 1) / porPagina);
  QList<QStringList> paginas;
  for (int h = 0; h < hojas; ++h) {
    const QString nombre = hojas == 1 ? QStringLiteral("Clave de los modelos")
                                      : QStringLiteral("Clave de los modelos, hoja %1 de %2").arg(h + 1).arg(hojas);
    QStringList pagina{Extremos(titulo, nombre), QString()};
    for (int b = 0; b < bloquesPorPagina; ++b) {
      const int desde = h * porPagina + b * porBloque;
      if (desde >= n) break;
      const int hasta = std::min(n, desde + porBloque);
      if (b > 0) pagina << QString();
      QString numeros = QStringLiteral("Pregunta").leftJustified(kMargen);
      for (int k = desde; k < hasta; k += kGrupo)
        numeros += QLatin1Char(' ') + QString::number(k + 1).leftJustified(kGrupo);
      pagina << numeros.trimmed();
      for (int m = 0; m < modelos; ++m) {
        QString fila = QStringLiteral("Modelo %1").arg(QChar(u'A' + m)).leftJustified(kMargen);
        // The last group may be short: with 13 questions it starts at k = 10 and takes 3 letters.
        for (int k = desde; k < hasta; k += kGrupo)
          fila += QLatin1Char(' ') + claves[static_cast<size_t>(m)].mid(k, std::min(kGrupo, hasta - k));
        pagina << fila;
      }
    }
    paginas << pagina;
  }
  return paginas;
}

}  // namespace Examen

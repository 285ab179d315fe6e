// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/PaginasExamen.h"

#include <algorithm>

#include "formato/Hoja.h"

namespace Examen {

namespace {
// A row of kColumnas: izquierda at the left, derecha at the right; a name too long is cut.
QString Extremos(QString izquierda, const QString& derecha) {
  const qsizetype sitio = Hoja::kColumnas - derecha.size() - 2;
  if (izquierda.size() > sitio) izquierda = izquierda.left(sitio - 3) + QStringLiteral("...");
  return izquierda.leftJustified(Hoja::kColumnas - derecha.size()) + derecha;
}

}  // namespace

QStringList Cabecera(const QString& temario, QChar modelo, int pagina, int paginas) {
  const QString fila1 =
      Extremos(temario, QStringLiteral("Modelo %1   Página %2 de %3").arg(modelo).arg(pagina).arg(paginas));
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
    const QString titulo = hojas == 1
                               ? QStringLiteral("Clave del modelo %1").arg(modelo)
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

}  // namespace Examen

// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/FrmGRF.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "catalogue/Catalogo.h"
#include "ui/Colores.h"
#include "platform/Recursos.h"
#include "ui/Twips.h"
#include "store/Temarios.h"
#include "study/Sesion.h"
#include "ui/Accesible.h"
#include "ui/Ventanas.h"

namespace {
QFont Letra(double puntos) {
  // The design's bitmap font does not exist here; a sans font of the same size stands in.
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(puntos);
  f.setItalic(true);
  return f;
}

QLabel* Rotulo(QWidget* padre, const char* nombre, unsigned color, double puntos, double ancho, double alto) {
  QLabel* e = Ventanas::Etiqueta(padre, nombre, Color::Blanco, color, 0, 0, ancho, alto);
  e->setFont(Letra(puntos));
  return e;
}

QLabel* Barra(QWidget* padre, const char* nombre, const char* imagen, unsigned color) {
  QLabel* c = Ventanas::Cuadro(padre, nombre, Recursos::Imagen(QLatin1String(imagen)), Color::Blanco, 0, 0, 0, 0);
  // A single border: one line alike on every side. A sunken panel's light right and bottom
  // lines vanish on the white window, and its dark top line then runs on past the bar.
  c->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #808080; }"));
  QPalette p = c->palette();
  p.setColor(QPalette::WindowText, ColorVB(color));  // the drawing colour
  c->setPalette(p);
  return c;
}

// The bar's picture, solid with a thin frame, shown from its top-left corner and cut at the
// bar. A bar wider or taller than its picture (a chart on a large screen) would show the
// box's background and the picture's far edges inside it, and the box's border running on
// past them: there the bar gets a picture of the same look, large enough to be cut too.
void CubrirBarra(QLabel* barra) {
  const QPixmap original = barra->pixmap();
  if (original.isNull()) return;
  const qreal dpr = original.devicePixelRatio();
  const QSize caja(static_cast<int>(std::ceil(barra->contentsRect().width() * dpr)),
                   static_cast<int>(std::ceil(barra->contentsRect().height() * dpr)));
  if (original.width() >= caja.width() && original.height() >= caja.height()) return;
  const QImage fuente = original.toImage();
  const QPoint centro(fuente.width() / 2, fuente.height() / 2);
  const QRgb relleno = fuente.pixel(centro);
  // The frame's thickness on the left and at the top, where the bar shows it.
  int izquierda = 0, arriba = 0;
  while (izquierda < centro.x() && fuente.pixel(izquierda, centro.y()) != relleno) ++izquierda;
  while (arriba < centro.y() && fuente.pixel(centro.x(), arriba) != relleno) ++arriba;
  const QColor marco = QColor::fromRgba(fuente.pixel(0, centro.y()));
  QImage grande(caja.expandedTo(fuente.size()) + QSize(1, 1), QImage::Format_ARGB32);
  grande.fill(relleno);
  {
    QPainter p(&grande);
    p.fillRect(0, 0, grande.width(), arriba, marco);
    p.fillRect(0, 0, izquierda, grande.height(), marco);
  }
  QPixmap nueva = QPixmap::fromImage(grande);
  nueva.setDevicePixelRatio(dpr);
  barra->setPixmap(nueva);
}

// One property at a time, in twips, the others kept as they are.
struct Medidas {
  QWidget* c;
  double tx, ty;
  explicit Medidas(QWidget* control) : c(control), tx(Twips::PorPixelX(control)), ty(Twips::PorPixelY(control)) {}
  void Izquierda(double v) const { Twips::FijarGeometria(c, v, c->y() * ty, c->width() * tx, c->height() * ty); }
  void Arriba(double v) const { Twips::FijarGeometria(c, c->x() * tx, v, c->width() * tx, c->height() * ty); }
  void Ancho(double v) const { Twips::FijarGeometria(c, c->x() * tx, c->y() * ty, v, c->height() * ty); }
  void Alto(double v) const { Twips::FijarGeometria(c, c->x() * tx, c->y() * ty, c->width() * tx, v); }
  double AnchoActual() const { return c->width() * tx; }
  double AltoActual() const { return c->height() * ty; }
};
}  // namespace

FrmGRF::FrmGRF(const SesionEstudio& sesion, Temarios& temarios, QWidget* principal)
    : QDialog(principal), sesion_(sesion), temarios_(temarios) {
  Ventanas::Preparar(this, "FrmGRF", Color::Blanco, Color::Negro);
  Twips::FijarTamanoInterior(this, 7710, 5940);
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

  EtiExp = Rotulo(this, "EtiExp", Color::Negro, 9.75, 6615, 375);
  Medidas(EtiExp).Izquierda(360);
  EtiErr = Rotulo(this, "EtiErr", Color::Rojo, 12, 2655, 375);
  EtiF = Rotulo(this, "EtiF", Color::Rojo, 12, 735, 495);
  EtiAci = Rotulo(this, "EtiAci", Color::Verde, 12, 2895, 375);
  EtiA = Rotulo(this, "EtiA", Color::Verde, 12, 735, 495);
  CuadroErr = Barra(this, "CuadroErr", "barra-roja.png", Color::Rojo);
  CuaTanPor = Ventanas::Cuadro(this, "CuaTanPor", Recursos::Imagen(QStringLiteral("porcentaje.png")), Color::Blanco, 0,
                               0, 0, 0);
  CuadroAci = Barra(this, "CuadroAci", "barra-verde.png", Color::Verde);
  CmdCan = Ventanas::BotonCerrar(this, "CmdCan", 0, 0, 1335, 495);

  Form_Load(principal);
}

void FrmGRF::Form_Load(QWidget* principal) {
  if (principal) {
    const QSizeF P = Twips::TamanoExterior(principal);
    // The width first, then the height.
    const double ancho = 0.65 * P.width();
    Twips::FijarTamanoExterior(this, ancho, Twips::TamanoExterior(this).height());
    Twips::FijarTamanoExterior(this, ancho, 0.75 * P.height());
    Twips::Centrar(this, principal);
  }
  setFixedSize(size());
  DimensionesGRF();
  EtiAci->setText(Texto(Txt::Aciertos));
  EtiErr->setText(Texto(Txt::Fallos));
  EtiExp->setText(Texto(Txt::EstadisticaUltima));
  CmdCan->setText(Texto(Txt::Cancelar));
  EtiF->setText(QString::number(sesion_.NumFallos));
  temarios_.ComprobarArchivo(sesion_.Temario);
  const qint16 aciertos = static_cast<qint16>(sesion_.NumPreguntas - 1 - sesion_.NumFallos);
  EtiA->setText(QString::number(aciertos));
  // The divisor is the number of draws, one more than the answers: the bars never fill 3600.
  Medidas(CuadroErr).Alto(3600.0 / sesion_.NumPreguntas * sesion_.NumFallos);
  Medidas(CuadroAci).Alto(3600.0 / sesion_.NumPreguntas * aciertos);
  CubrirBarra(CuadroErr);
  CubrirBarra(CuadroAci);
  MeterDentro();
  NombrarParaLector();
}

void FrmGRF::NombrarParaLector() {
  // A count is its word and its number, as "Fallos 2".
  const auto cuenta = [](const QLabel* palabra, const QLabel* numero) {
    const QString p = palabra->text().simplified(), n = numero->text().simplified();
    return p.isEmpty() || n.isEmpty() ? p + n : p + QLatin1Char(' ') + n;
  };
  const QString fallos = cuenta(EtiErr, EtiF), aciertos = cuenta(EtiAci, EtiA);
  const int numFallos = EtiF->text().toInt(), numAciertos = EtiA->text().toInt();
  const auto barra = [total = numFallos + numAciertos](const char* color, int n) {
    return QStringLiteral("Barra %1: %2 de %3 respuestas").arg(QLatin1String(color)).arg(n).arg(total);
  };
  PonerAccesible(EtiF, fallos, QString());
  PonerAccesible(EtiA, aciertos, QString());
  PonerAccesible(CuadroErr, fallos, barra("roja", numFallos));
  PonerAccesible(CuadroAci, aciertos, barra("verde", numAciertos));
  PonerAccesible(CuaTanPor, QStringLiteral("Porcentaje"), QString());
  // The button that has the focus says the whole chart.
  const QString resumen = EtiExp->text().simplified() + QLatin1Char(' ') + fallos + QStringLiteral(", ") + aciertos;
  PonerAccesible(this, QString(), resumen);
  PonerAccesible(CmdCan, QString(), resumen);
}

void FrmGRF::MeterDentro() {
  // The lefts that come from the height put the labels past the right edge of a narrow window
  // (a portrait screen): there a label keeps only the room its text needs and moves in.
  // It keeps from the right edge the margin that the heading keeps from the left one.
  const auto texto = [](const QLabel* e) { return std::min(e->width(), e->sizeHint().width()); };
  const int derecha = width() - static_cast<int>(std::lround(360 / Twips::PorPixelX(this)));
  for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QRect r = c->geometry();
    if (r.right() >= width()) {
      if (auto* e = qobject_cast<QLabel*>(c); e && e->pixmap().isNull()) r.setWidth(texto(e));
      r.moveLeft(std::max(0, std::min(r.left(), derecha - r.width())));
    }
    if (r.bottom() >= height()) r.moveTop(std::max(0, height() - r.height()));
    if (r != c->geometry()) c->setGeometry(r);
  }
  // The row of captions and counts, right to left: each ends where the next begins.
  QLabel* fila[] = {EtiErr, EtiF, EtiAci, EtiA};
  for (int i = 2; i >= 0; --i) {
    QLabel* e = fila[i];
    const int siguiente = fila[i + 1]->x();
    if (e->x() + e->width() <= siguiente) continue;
    const int ancho = std::max(texto(e), siguiente - e->x());
    e->setGeometry(std::max(0, std::min(e->x(), siguiente - ancho)), e->y(), ancho, e->height());
  }
}

void FrmGRF::DimensionesGRF() {
  const QSizeF exterior = Twips::TamanoExterior(this);
  const double W = exterior.width(), H = exterior.height();

  // Labels: top, then left; several lefts come from the height.
  Medidas(EtiExp).Arriba(H / 18);
  const std::pair<QLabel*, double> rotulos[] = {{EtiErr, H / 18}, {EtiF, H / 2.3}, {EtiAci, H / 1.8}, {EtiA, H / 1}};
  for (const auto& [e, izquierda] : rotulos) {
    Medidas(e).Arriba(H / 8);
    Medidas(e).Izquierda(izquierda);
  }
  // Picture boxes: width, height, top, left.
  const struct {
    QLabel* c;
    double izquierda, ancho, alto;
  } cuadros[] = {
      {CuadroErr, W / 8, W / 6, H * 0}, {CuaTanPor, W / 2.5, W / 10, H / 3}, {CuadroAci, W / 1.8, W / 6, H * 0}};
  for (const auto& q : cuadros) {
    const Medidas m(q.c);
    m.Ancho(q.ancho);
    m.Alto(q.alto);
    m.Arriba(H / 5);
    m.Izquierda(q.izquierda);
  }
  const Medidas boton(CmdCan);
  boton.Izquierda((W - boton.AnchoActual()) / 2);
  boton.Arriba((H - boton.AltoActual()) / 1.14);
}

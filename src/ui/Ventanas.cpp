// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Ventanas.h"

#include <QLabel>
#include <QPushButton>

#include "catalogue/Catalogo.h"
#include "ui/Colores.h"
#include "ui/MarcoDeDialogo.h"
#include "ui/Twips.h"

namespace Ventanas {
void Preparar(QDialog* v, const char* nombre, unsigned fondo, unsigned texto) {
  MarcoDeDialogo(v);
  v->setObjectName(QLatin1String(nombre));
  PonerColores(v, fondo, texto);
}

// The parent owns the label and deletes it, so the pointer returned is good only while padre
// lives.
QLabel* Etiqueta(QWidget* padre, const char* nombre, unsigned fondo, unsigned texto, double izq, double arr,
                 double ancho, double alto) {
  auto* e = new QLabel(padre);
  e->setObjectName(QLatin1String(nombre));
  e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PonerColores(e, fondo, texto);
  // Twips become whole pixels here: at 96 DPI 15 twips make one pixel, so a width of 1500 gives
  // 100.
  Twips::FijarGeometria(e, izq, arr, ancho, alto);
  return e;
}

QLabel* Cuadro(QWidget* padre, const char* nombre, const QPixmap& imagen, unsigned fondo, double izq, double arr,
               double ancho, double alto) {
  // Etiqueta's top-left alignment pins the picture to the corner; QLabel's default would centre it
  // vertically.
  auto* c = Etiqueta(padre, nombre, fondo, Color::Negro, izq, arr, ancho, alto);
  c->setScaledContents(false);
  c->setPixmap(imagen);
  return c;
}

QPushButton* BotonCerrar(QDialog* v, const char* nombre, double izq, double arr, double ancho, double alto) {
  auto* b = new QPushButton(Texto(Txt::Cancelar), v);
  b->setObjectName(QLatin1String(nombre));
  b->setDefault(true);
  b->setAutoDefault(true);
  Twips::FijarGeometria(b, izq, arr, ancho, alto);
  // QDialog already answers Esc with reject(), so a click, or Enter through the default button,
  // ends with the same Rejected result.
  QObject::connect(b, &QPushButton::clicked, v, &QDialog::reject);
  return b;
}
}  // namespace Ventanas

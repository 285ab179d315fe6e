// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// Pieces shared by the windows of the study commands: the dialog frame, labels, pictures, the close button.
namespace Ventanas {
// Fixed single border, close button only, the program's icon, caption "ZORVAL".
void Preparar(QDialog* ventana, const char* nombre, unsigned fondo, unsigned texto);
QLabel* Etiqueta(QWidget* padre, const char* nombre, unsigned fondo, unsigned texto, double izquierda, double arriba,
                 double ancho, double alto);
// A picture box: the picture from its top-left corner, cut at the box's size, never scaled.
QLabel* Cuadro(QWidget* padre, const char* nombre, const QPixmap& imagen, unsigned fondo, double izquierda,
               double arriba, double ancho, double alto);
// Default and cancel button: Enter, Esc and a click all close the window.
QPushButton* BotonCerrar(QDialog* ventana, const char* nombre, double izquierda, double arriba, double ancho,
                         double alto);
}  // namespace Ventanas

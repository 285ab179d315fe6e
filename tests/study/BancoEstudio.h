// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bench for sessions and reviews: answers by record, logs the verdicts shown.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "ui/CajaTexto.h"
#include "comun/Banco.h"
#include "study/Estudio.h"

class BancoEstudio : public Banco {
 protected:
  void Empezar(const QString& temario) {
    Elegir(temario);
    Disparar("MenSes");
  }

  // Answers the question on screen right or wrong, by a click on the box.
  void Responder(bool bien) { Contestar(bien); }

  // The next verdict box is read before it closes.
  void LeerVeredicto() {
    dialogos->acciones.push_back([this](QDialog& d) {
      auto* e = d.findChild<QLabel*>(QStringLiteral("EtiEA"));
      veredictos.push_back(e ? e->text() : QStringLiteral("<%1>").arg(d.objectName()));
    });
  }

  // The number in the question on screen ("Pregunta 4" → 4), 0 when none.
  int PreguntaEnPantalla() const {
    const QString t = SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->toPlainText());
    return t.startsWith(QStringLiteral("Pregunta ")) ? t.mid(9).toInt() : 0;
  }

  int Vistos(const QString& ventana) const {
    return static_cast<int>(std::count(dialogos->mostrados.begin(), dialogos->mostrados.end(), ventana));
  }

  std::vector<QString> veredictos;
};

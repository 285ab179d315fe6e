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
    ElegirEnLista(temario);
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

  void EsperarReposo() {
    EsperarModo(Modo::Reposo);
    EXPECT_EQ(frm->Fondo(), 0x00FFFFFFu);
    EXPECT_TRUE(Control<QMenu>(*frm, "MenOpciones")->menuAction()->isEnabled());
    EXPECT_TRUE(Control<QLabel>(*frm, "CuaInt")->isVisibleTo(frm.get()));
    EXPECT_FALSE(Control<CajaTexto>(*frm, "TxbPe")->isVisibleTo(frm.get()));
    EXPECT_TRUE(Control<CajaTexto>(*frm, "TxbPe")->toPlainText().isEmpty());
    for (CajaTexto* c : TxbRe(*frm)) EXPECT_TRUE(c->toPlainText().isEmpty());
  }

  std::vector<QString> veredictos;
};

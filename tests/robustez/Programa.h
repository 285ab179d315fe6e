#pragma once
// The program over a folder of the test's choosing, and the current test re-run in a child.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/CajaTexto.h"
#include "app/FrmPr.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "store/Temarios.h"

extern char** environ;

// The next chooser picks this entry, spelt exactly so, letter case included.
inline void ElegirTal(DialogosGuion& dialogos, const QString& nombre) {
  dialogos.acciones.push_back([nombre](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    ASSERT_NE(lista, nullptr);
    const auto hallados = lista->findItems(nombre, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_EQ(hallados.size(), 1) << nombre.toStdString();
    lista->setCurrentItem(hallados.first());
  });
}

// What the next chooser lists.
inline void Listar(DialogosGuion& dialogos, QStringList& nombres) {
  dialogos.acciones.push_back([&nombres](QDialog& d) {
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("CuadList"));
    for (int i = 0; lista && i < lista->count(); ++i) nombres << lista->item(i)->text();
  });
}

// Scripted dialogs, recorded printer, real drives; with the real single-copy lock if asked.
struct Programa {
  explicit Programa(const QString& carpeta, bool conCerrojo = false) {
    PartesDePrueba partes;
    plataforma = PlataformaDePrueba(carpeta, partes);
    dialogos = partes.dialogos;
    impresora = partes.impresora;
    if (conCerrojo) {
      auto instancia = std::make_shared<Instancia>(carpeta);
      plataforma->hayOtraCopia = [instancia] { return !instancia->Adquirir(); };
    }
    mod = std::make_unique<Temarios>(*plataforma);
    frm = std::make_unique<FrmPr>(*mod, *plataforma);
    cargado = frm->Form_Load();
  }
  ~Programa() {
    frm.reset();
    mod.reset();
  }

  void Elegir(const QString& nombre) { ElegirTal(*dialogos, nombre); }
  DialogosGuion* dialogos = nullptr;
  ImpresoraRegistro* impresora = nullptr;
  std::unique_ptr<Plataforma> plataforma;
  std::unique_ptr<Temarios> mod;
  std::unique_ptr<FrmPr> frm;
  bool cargado = false;
};


inline bool HayEspaciosDeUsuario() { return std::system("unshare -rm true >/dev/null 2>&1") == 0; }

// A syllabus of n questions "Pregunta k" with the answers "Correcta", "Falsa uno", "Falsa dos".
inline void Temario(const QString& ruta, int n) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (int k = 1; k <= n; ++k)
    f.write(Pregunta(QStringLiteral("Pregunta %1").arg(k), QStringLiteral("Correcta"), QStringLiteral("Falsa uno"),
                     QStringLiteral("Falsa dos"))
                .ABytes());
}

// Types a name into the name dialog that opens next and accepts it.
inline void Nombrar(DialogosGuion& dialogos, const QString& nombre) {
  dialogos.acciones.push_back([nombre](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("CuaT"))->setText(nombre);
    d.findChild<QPushButton*>(QStringLiteral("CmdAcep"))->click();
  });
}

// Fills the four boxes of the editing window as typed.
inline void Teclear(FrmPr& frm, const QString& pregunta, const QString& correcta, const QString& falsa1,
                    const QString& falsa2) {
  const QString textos[] = {pregunta, correcta, falsa1, falsa2};
  CajaTexto* cajas[] = {Control<CajaTexto>(frm, "TxbPe"), TxbRe(frm)[0], TxbRe(frm)[1], TxbRe(frm)[2]};
  for (int i = 0; i < 4; ++i) {
    cajas[i]->clear();
    cajas[i]->insertPlainText(textos[i]);
  }
}

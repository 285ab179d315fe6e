// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include <vector>

#include "ui/PantallaPrincipal.h"

class Temarios;
struct Plataforma;
class CajaTexto;
class QLabel;
class QPushButton;
class QFrame;
class QMenu;
class QAction;
class Autoria;
class Estudio;
class Impresion;
class Copia;
class Ayuda;
class TeclasDeCaja;
struct FilaDeMenu;
template <class Sala>
struct Orden;
struct SesionEstudio;
struct PreguntaEnPantalla;

// The main window: the shell from which every command is reached.
class FrmPr : public QMainWindow, public PantallaPrincipal {
  Q_OBJECT
 public:
  // Assembles every command with just the ports it uses.
  FrmPr(Temarios& temarios, Plataforma& plataforma);
  ~FrmPr() override;

  // Start-up; false when another copy is running (the message has been shown).
  bool Form_Load();

  Modo ModoActual() const override { return modo_; }
  void EntrarPreguntas() override;
  void EntrarEdicion(bool nuevo) override;
  void VolverAlReposo() override;
  void ActivarMenus(bool activos) override;
  void MostrarPregunta(const QString& enunciado, const std::array<QString, 3>& respuestas) override;
  QString TextoCaja(int indice) const override;
  void VaciarCajas() override;
  void EnfocarPregunta() override;
  QWidget* Ventana() override { return this; }

  void CmdSalir_Click();
  void MenS_Click();
  void Dimensiones();
  // A menu is open, or the menu bar is highlighted for the keyboard.
  bool MenuActivo() const;
  unsigned Fondo() const { return fondo_; }

  // The program's help file, registered at start-up.
  const QString& ArchivoAyuda() const { return archivoAyuda_; }
  // Read-only: the record of the last question session, and the question on screen.
  const SesionEstudio& RegistroSesion() const;
  const PreguntaEnPantalla& PreguntaActual() const;

 signals:
  // After every change of mode, the new look in place.
  void modoCambiado(Modo modo);
  // A question is about to fill the boxes, its answers in screen order.
  void preguntaPorMostrar(const QString& enunciado, const QStringList& respuestas);

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void CrearControles();
  void CrearMenus();
  void Conectar();
  void PonerTamanoInicial();
  // The one place that writes the mode: the look of each mode from its table, then the news.
  void AplicarModo(Modo modo, bool nuevoTemario = false);
  // A button of the bottom row: left (W − its width) ÷ divisor, top (H − its height) ÷ 1.14.
  void ColocarBoton(QPushButton* boton, double divisor);

  // The question box and the three answer boxes, top to bottom.
  std::array<CajaTexto*, 4> Cajas() const { return {TxbPe, TxbRe[0], TxbRe[1], TxbRe[2]}; }
  void FijarFondo(unsigned color);
  // Dimensiones' last step; a new syllabus places the help button by it too.
  void ColocarCmdHlp();

  // Keys pressed in a box, or just after one closed, that the window leaves alone.
  TeclasDeCaja* teclasDeCaja_ = nullptr;

  // Controls.
  CajaTexto* TxbPe;                 // the question box, the top one
  std::array<CajaTexto*, 3> TxbRe;  // the three answer boxes under it (F2, F3, F4 while studying)
  QLabel* LN;                       // the instruction line over the boxes
  QLabel* CuaInt;                   // the large red "?" of the idle window
  QPushButton* CmdGuaPre;           // button "Guardar pregunta", while a syllabus is written
  QPushButton* CmdSalir;            // button "Salir"
  QPushButton* CmdHlp;              // button "Ayuda"
  QFrame* Line4;                    // the thin line under the menu bar
  QWidget* Cliente;                 // the area under the menus that holds the rest

  // Menus and menu commands, made from the tables of orders (FrmPr.cpp, Ordenes): MenArc
  // (Temarios), MenOpciones (Estudio), MenEstdis (Estadística), MenHlp (Ayuda) and their
  // commands; the help menu's commands from Ayuda::Ordenes (Ayuda.cpp).
  static const std::vector<Orden<FrmPr>>& Ordenes();
  struct Accion {
    QAction* accion;
    const FilaDeMenu* fila;
  };
  std::vector<Accion> acciones_;  // one per row of the tables, in the user's order

  Temarios& temarios_;
  QString archivoAyuda_;
  Modo modo_ = Modo::Reposo;
  Plataforma& plataforma_;
  unsigned fondo_ = 0x00FFFFFF;
  bool tamanoInicialHecho_ = false;
  QMargins marcoAnunciado_;  // the frame the window manager told before the first show; null if none
  bool iconoCompleto_ = false;
  QSize tamanoNormal_;  // the size a drag of the border is undone to

  // The commands of each subsystem.
  std::unique_ptr<Autoria> autoria;
  std::unique_ptr<Estudio> estudio;
  std::unique_ptr<Impresion> impresion;
  std::unique_ptr<Copia> copia;
  std::unique_ptr<Ayuda> ayuda;
};

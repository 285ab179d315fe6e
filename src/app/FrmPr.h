#pragma once
#include <QMainWindow>
#include <array>
#include <memory>

#include "platform/Azar.h"

class ModArchivos;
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

inline constexpr int MaxFalladas = 125;

// Marks the optional second argument of ActivarMenus: only its presence counts.
struct ConControles {};

// The main window: the shell from which every command is reached.
class FrmPr : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrmPr(ModArchivos& mod);
  ~FrmPr() override;

  // Start-up; false when another copy is running (the message has been shown).
  bool Form_Load();

  void ActivarMenus(bool flag);
  void ActivarMenus(bool flag, ConControles);
  void CmdSalir_Click();
  void MenS_Click();
  void Dimensiones();
  // Dimensiones' last step; a new syllabus places the help button by it too.
  void ColocarCmdHlp();
  // The question box and the three answer boxes, top to bottom.
  std::array<CajaTexto*, 4> Cajas() const { return {TxbPe, TxbRe[0], TxbRe[1], TxbRe[2]}; }
  void VaciarCajas();
  void FijarFondo(unsigned color);
  // A menu is open, or the menu bar is highlighted for the keyboard.
  bool MenuActivo() const;
  unsigned Fondo() const { return fondo_; }

  ModArchivos& mod;

  // Mode: 0 idle, 1 questioning, 2 editing.
  qint16 Modo = 0;
  // The question on screen and the review (window variables).
  qint16 NumPreg = 0;
  qint16 PosCorrecta = 0;
  std::array<qint16, MaxFalladas + 1> Falladas{};  // used from 1 to 125
  bool RepasoFalladas = false;
  qint16 IndFallada = 0;
  Azar azar;
  // The program's help file, registered at start-up.
  QString ArchivoAyuda;

  // Controls.
  CajaTexto* TxbPe;
  std::array<CajaTexto*, 3> TxbRe;
  QLabel* LN;
  QLabel* CuaInt;
  QPushButton* CmdGuaPre;
  QPushButton* CmdSalir;
  QPushButton* CmdHlp;
  QFrame* Line4;
  QWidget* Cliente;

  // Menus and menu commands.
  QMenu* MenArc;
  QAction* MenCT;
  QAction* MenEli;
  QAction* MenAp;
  QAction* MenImp;
  QMenu* MenCopSeg;
  QAction* MenCopTot;
  QAction* MenCopPar;
  QAction* MenS;
  QMenu* MenOpciones;
  QAction* MenSes;
  QAction* MenRepFal;
  QMenu* MenEstdis;
  QAction* MenGrf;
  QMenu* MenHlp;
  QAction* MenCon;
  QAction* MenBus;
  QAction* MenVer;
  QAction* MenSob;

  // The commands of each subsystem.
  std::unique_ptr<Autoria> autoria;
  std::unique_ptr<Estudio> estudio;
  std::unique_ptr<Impresion> impresion;
  std::unique_ptr<Copia> copia;
  std::unique_ptr<Ayuda> ayuda;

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
  // A button of the bottom row: left (W − its width) ÷ divisor, top (H − its height) ÷ 1.14.
  void ColocarBoton(QPushButton* boton, double divisor);

  unsigned fondo_ = 0x00FFFFFF;
  bool tamanoInicialHecho_ = false;
  QSize tamanoNormal_;  // the size a drag of the border is undone to
};

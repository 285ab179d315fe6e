// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test bench: a temporary program folder, scripted dialogs, the real main window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "app/FrmPr.h"
#include "comun/Archivos.h"
#include "comun/Controles.h"
#include "platform/Plataforma.h"
#include "store/Temarios.h"
#include "formato/RegPregunta.h"
#include "study/Estudio.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}

// Answers message boxes, input boxes and the program's windows from a script; logs them.
class DialogosGuion : public Dialogos {
 public:
  struct Mensaje {
    QString texto;
    int estilo;
  };
  std::vector<Mensaje> mensajes;
  std::deque<int> respuestas;  // next MsgBox answers; when empty, the first button's
  std::vector<QString> preguntas;
  std::deque<QString> entradas;  // next InputBox answers; when empty, ""
  using Accion = std::function<void(QDialog&)>;
  std::deque<Accion> acciones;     // what the user does in the next window; when empty, close it
  std::vector<QString> mostrados;  // objectName of each window shown

  int MsgBox(const QString& texto, int estilo) override;
  QString InputBox(const QString& prompt, const QString& titulo) override;
  void Mostrar(QDialog& dialogo) override;
};

class SonidoRegistro : public Sonido {
 public:
  std::vector<QString> reproducidos;
  int paradas = 0;
  void Parar() override { ++paradas; }
  void Reproducir(const QString& ruta) override { reproducidos.push_back(ruta); }
};

class VisorAyudaRegistro : public VisorAyuda {
 public:
  struct Peticion {
    QString operacion;  // "contenido", "busqueda", "tema"
    QString archivo;
    int contexto = 0;
    QString palabra;
  };
  std::vector<Peticion> peticiones;
  void AbrirContenido(const QString& a) override { peticiones.push_back({"contenido", a, 0, {}}); }
  void AbrirBusqueda(const QString& a, const QString& p) override { peticiones.push_back({"busqueda", a, 0, p}); }
  void AbrirTema(const QString& a, int c) override { peticiones.push_back({"tema", a, c, {}}); }
};

// The draw from a script: the next places of the right answer, else 1, 2, 3 in turn. Logs
// each reseed ("R") and draw ("P") in order.
class AzarGuion : public Azar {
 public:
  std::deque<int> posiciones;
  std::string registro;
  void Reiniciar() override { registro += 'R'; }
  int Posicion() override;

 private:
  int turno_ = 0;
};

// Records the lines of a printout, one document per FinDocumento.
class ImpresoraRegistro : public Impresora {
 public:
  std::vector<QString> lineas;
  int documentos = 0;
  int fallarEnLinea = -1;  // 0-based line that throws, -1 never
  void ImprimirLinea(const QString& texto) override;
  void FinDocumento() override { ++documentos; }
};

// A question of short texts.
RegPregunta Pregunta(const QString& enunciado, const QString& correcta, const QString& falsa1, const QString& falsa2);
// Text of a field with its trailing blanks removed.
QString SinBlancos(const QString& campo);

// The parts of a test platform, as the test reads them back.
struct PartesDePrueba {
  DialogosGuion* dialogos = nullptr;
  SonidoRegistro* sonido = nullptr;
  VisorAyudaRegistro* visor = nullptr;
  ImpresoraRegistro* impresora = nullptr;
  AzarGuion* azar = nullptr;
};
// Scripted dialogs and draw, recorded sound, help and printer, the real drives, the program over carpeta;
// "the program ends" throws ProgramaTerminado.
std::unique_ptr<Plataforma> PlataformaDePrueba(const QString& carpeta, PartesDePrueba& partes);

// What the user does in the next window, as scripted actions.
// The chooser picks this entry, spelt exactly so, letter case included.
void ElegirEntrada(DialogosGuion& dialogos, const QString& nombre);
// Records what the chooser lists.
void Listar(DialogosGuion& dialogos, QStringList& nombres);
// Types a name into the name dialog and accepts it.
void Nombrar(DialogosGuion& dialogos, const QString& nombre);
// Fills the four boxes of the editing window as typed.
void Teclear(FrmPr& frm, const QString& pregunta, const QString& correcta, const QString& falsa1,
             const QString& falsa2);
// n questions "Pregunta k" with answers "Correcta k", "Falsa uno k", "Falsa dos k"; and a
// syllabus file of them.
std::vector<RegPregunta> PreguntasNumeradas(int n);
void EscribirTemario(const QString& ruta, int n);

// The program over a folder of the test's choosing: scripted dialogs, recorded sound, help and
// printer, the real drives; with the real single-copy lock if asked. Several may share a folder.
struct Programa {
  explicit Programa(const QString& carpeta, bool conCerrojo = false);
  ~Programa();
  // The next window shown chooses this entry of the chooser.
  void Elegir(const QString& nombre) { ElegirEntrada(*dialogos, nombre); }
  // A menu command as a user chooses it: found by its name, expected enabled with every menu
  // it is in, then triggered.
  void Disparar(const char* nombre);
  // A click on the answer box that holds the right answer, or on a wrong one.
  void Contestar(bool bien);
  // A whole question session over a syllabus: the questions numbered in fallar answered wrong,
  // the others right.
  void HacerSesion(const QString& temario, const std::vector<int>& fallar = {});
  // The record of the last question session, and the question on screen.
  const SesionEstudio& RegistroSesion() const { return frm->RegistroSesion(); }
  const PreguntaEnPantalla& PreguntaActual() const { return frm->PreguntaActual(); }

  DialogosGuion* dialogos;
  SonidoRegistro* sonido;
  VisorAyudaRegistro* visor;
  ImpresoraRegistro* impresora;
  AzarGuion* azar;
  std::unique_ptr<Plataforma> plataforma;
  std::unique_ptr<Temarios> mod;
  std::unique_ptr<FrmPr> frm;
  bool cargado = false;  // what Form_Load answered
};

struct CarpetaDeBanco {
  QTemporaryDir carpeta;
};

// The bench: the program over a fresh temporary folder, loaded.
class Banco : public ::testing::Test, protected CarpetaDeBanco, public Programa {
 protected:
  Banco();

  // Writes a syllabus file in the program folder.
  void CrearTemario(const QString& nombre, const std::vector<RegPregunta>& preguntas, int bytesExtra = 0);
  void CrearTemario(const QString& nombre, int n) { EscribirTemario(Ruta(nombre), n); }
  QString Ruta(const QString& nombre) const;
  QByteArray Leer(const QString& nombre) const { return Contenido(Ruta(nombre)); }
  // Runs f and expects the program to end.
  void EsperarFin(const std::function<void()>& f);
  const DialogosGuion::Mensaje& UltimoMensaje() const;
  // Waits until the main window is in this mode; a failure if it is not within a few seconds.
  void EsperarModo(Modo m);
  // Waits for a mode and checks the main window's look in it, from one table per mode:
  // background, menus, boxes, instruction line, CuaInt, CmdGuaPre; at rest the boxes are empty.
  void EsperarAspecto(Modo m);
  void EsperarReposo() { EsperarAspecto(Modo::Reposo); }
  // The main window in a mode as its commands enter it (editing an existing syllabus).
  void PonerModo(Modo m) {
    if (m == Modo::Preguntas) frm->EntrarPreguntas();
    else if (m == Modo::Edicion) frm->EntrarEdicion(false);
    else frm->VolverAlReposo();
  }
};

// Other dialogs, with something done as each message box opens (before it is answered).
class DialogosAlAvisar : public Dialogos {
 public:
  DialogosAlAvisar(std::unique_ptr<Dialogos> d, std::function<void(const QString&)> f)
      : dentro_(std::move(d)), alAvisar_(std::move(f)) {}
  int MsgBox(const QString& t, int e) override {
    alAvisar_(t);
    return dentro_->MsgBox(t, e);
  }
  QString InputBox(const QString& p, const QString& t) override { return dentro_->InputBox(p, t); }
  void Mostrar(QDialog& d) override { dentro_->Mostrar(d); }

 private:
  std::unique_ptr<Dialogos> dentro_;
  std::function<void(const QString&)> alAvisar_;
};

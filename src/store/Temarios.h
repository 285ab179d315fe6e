// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QtGlobal>

#include "platform/Plataforma.h"
#include "formato/RanuraArchivo.h"
#include "formato/RegPregunta.h"

// Thrown by the test platform's terminar(), so that "the program ends" can be observed.
struct ProgramaTerminado {};

// The syllabus store: the program folder, the chosen syllabus, the record buffer and the file
// slot, with the two file procedures and their messages. One object, passed by reference.
class Temarios {
 public:
  // Uses the platform's message boxes and its end of the program, nothing else of it.
  explicit Temarios(Plataforma& plataforma);
  RegPregunta Reg;       // RegPregunta: every read and write passes through it
  QString Temario;       // file name with ".pre", without folder; "" none or cancelled
  QString RutaApl;       // program folder, ending in the separator
  RanuraArchivo Ranura;  // file slot 1

  // Opens RutaApl + nombre in the slot (mode 0: random access, 2400-byte records).
  // On failure shows the fatal message and ends the program.
  void AbrirArchivo(const QString& nombre, int modo = 0);
  // Returns only if RutaApl + nombre exists; otherwise the fatal message and the end.
  void ComprobarArchivo(const QString& nombre);
  // Full path of a syllabus; an existing file in another letter case is that file.
  QString Ruta(const QString& nombre) const;
  // Closes the slot and ends the program. A saved record is already synced. A launcher or
  // script is told of an end after a fatal message by a non-zero status.
  [[noreturn]] void Terminar(int estado = 0);
  // Closes the slot, ignoring errors (error handlers close every open file).
  void CerrarTodo() noexcept;

  int MsgBox(const QString& texto, int estilo) { return plataforma_.dialogos->MsgBox(texto, estilo); }

 private:
  Plataforma& plataforma_;
};

// Fixes the trailing separator of the program folder as found.
QString RutaConSeparador(const QString& carpeta);

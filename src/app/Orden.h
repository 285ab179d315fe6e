// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "catalogue/Catalogo.h"

// One row of the menu bar: a menu, a command or a separator, with the menu it goes in. The
// main window makes, wires, captions and enables every row alike, whichever table holds it.
struct FilaDeMenu {
  enum Tipo { Menu, Comando, Separador };
  Tipo tipo;
  const char* nombre;  // the objectName tests and the design know it by
  const char* menu;    // the menu it goes in, made by an earlier row; nullptr: the menu bar
  Txt::Numero texto;   // its caption, with its accelerator
  int contexto;        // its help topic (F1 while highlighted)
  bool apagable;       // a menu of the bar that ActivarMenus turns off
  static constexpr bool Apagable = true, SiempreActivo = false;
};

// A row whose command runs on Sala, the part that owns it (FrmPr, Ayuda): the table sits beside
// its handlers, and a handler written in the table reaches what Sala keeps private.
template <class Sala>
struct Orden : FilaDeMenu {
  void (*accion)(Sala&);  // a command's handler

  static Orden DeMenu(const char* nombre, const char* menu, Txt::Numero texto, int contexto, bool apagable) {
    return {{Menu, nombre, menu, texto, contexto, apagable}, nullptr};
  }
  static Orden DeComando(const char* nombre, const char* menu, Txt::Numero texto, int contexto, void (*accion)(Sala&)) {
    return {{Comando, nombre, menu, texto, contexto, false}, accion};
  }
  static Orden DeSeparador(const char* nombre, const char* menu) {
    return {{Separador, nombre, menu, {}, 0, false}, nullptr};
  }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program and its sound module agree on: the module's file name in the program
// folder and the one function it exports, which makes a Sonido owned by the caller.
#define ZORVAL_MODULO_SONIDO "libzorval-sonido.so"
#define ZORVAL_CREAR_SONIDO zorval_crear_sonido
#define ZORVAL_CREAR_SONIDO_NOMBRE "zorval_crear_sonido"

#pragma once

// The topic numbers of the help file, each named once.
namespace Contexto {
inline constexpr int Ventana = 1;      // the main window, and CmdHlp at rest
inline constexpr int Version = 60;     // MenVer
inline constexpr int MenuArchivo = 71;
inline constexpr int MenuOpciones = 72;
inline constexpr int Estadistica = 73;  // the menu and MenGrf
inline constexpr int MenuAyuda = 74;    // the menu, MenCon, MenBus, MenVer
inline constexpr int Salir = 75;
inline constexpr int AcercaDe = 76;
inline constexpr int CrearTemario = 77;
inline constexpr int Eliminar = 78;
inline constexpr int Anadir = 79;
inline constexpr int Imprimir = 80;
inline constexpr int CopiaSeguridad = 81;
inline constexpr int Sesion = 82;
inline constexpr int Repaso = 83;
inline constexpr int Reposo = 100;     // CmdHlp: the mode's topic
inline constexpr int Preguntas = 110;
inline constexpr int Edicion = 120;
inline constexpr int CopiaTotal = 403;
inline constexpr int CopiaParcial = 404;
}  // namespace Contexto

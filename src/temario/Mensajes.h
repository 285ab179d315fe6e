// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tool tells and the status it ends with: every order says things through here.
#include <QString>
#include <cstdio>

namespace Mensajes {

// Exit statuses, as --ayuda gives them; a run that meets several gives the highest.
enum Estado { Bien = 0, Fallos = 1, Uso = 2, ArchivoInaccesible = 3, YaExiste = 4, ProgramaAbierto = 5 };

// A line to stdout or stderr, in UTF-8.
void Decir(FILE* f, const QString& texto);
// "zorval-temario: texto" on the standard error; Aviso adds "aviso: ".
void Error(const QString& texto);
void Aviso(const QString& texto);
// A command line that cannot be run: why, and where help is. Gives Uso.
int UsoMal(const QString& texto);
// What went to the standard output reached it, or the run failed.
int Acabar(int estado);

// The system's words for an errno.
QString Descripcion(int errnum);
// "1 pregunta", "n preguntas".
QString Preguntas(qsizetype n);
// Why a question of a bank does not fit a syllabus, by its count of right and wrong answers.
QString NoEsUnaCorrectaYDosFalsas(int correctas, int falsas);

}  // namespace Mensajes

#pragma once
#include <QString>

// The numbered texts of the interface. Replacing the table translates the program.
QString Texto(int numero);
// The general failure of deleting and of backup: text 33 "," text 42 "(" text 43 ")", no blanks.
QString TextoFalloGeneral();

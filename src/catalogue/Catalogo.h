#pragma once
#include <QString>

// The numbered texts of the interface. Replacing the table translates the program.
QString Texto(int numero);

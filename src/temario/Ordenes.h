// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The orders of zorval-temario, one file each, and what main's table hands them.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;

namespace Ordenes {

// The command line as an order gets it: only options its row in main.cpp names.
struct Argumentos {
  QStringList archivos;
  QHash<QString, QString> opciones;  // by name without "--" (and without accents); the value, or empty
  bool Tiene(const QString& nombre) const { return opciones.contains(nombre); }
  QString Valor(const QString& nombre) const { return opciones.value(nombre); }
};

using Funcion = int (*)(const Argumentos&);

// Each gives an exit status of Mensajes.
int Exportar(const Argumentos& a);
int Importar(const Argumentos& a);
int Comprobar(const Argumentos& a);
int Listar(const Argumentos& a);
int Examen(const Argumentos& a);
int Corregir(const Argumentos& a);

// The application object, made before anything else: Qt Core's, or for examen and corregir the one their
// module needs (temario/Examen.cpp).
std::unique_ptr<QCoreApplication> Aplicacion(int& argc, char** argv);

}  // namespace Ordenes

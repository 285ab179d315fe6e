#pragma once
// Helpers for the backup tests: what a drive folder holds and what the user was told.
#include <QDir>
#include <QFile>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"

// Every entry of a folder, hidden ones too, sorted: a left-over temporary file shows here.
inline QStringList Listado(const QString& carpeta) {
  return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray Contenido(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

inline void Escribir(const QString& ruta, const QByteArray& datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
  ASSERT_EQ(f.write(datos), datos.size());
}

using Avisos = std::vector<std::pair<std::string, int>>;

inline Avisos Mensajes(const DialogosGuion& d) {
  Avisos r;
  for (const auto& m : d.mensajes) r.emplace_back(m.texto.toStdString(), m.estilo);
  return r;
}

inline std::pair<std::string, int> Aviso(int texto, int estilo) { return {Texto(texto).toStdString(), estilo}; }

// The message for every failure that has no text of its own, as the user reads it.
inline std::pair<std::string, int> AvisoGeneral() {
  return {"Acceso a archivo infructuoso.  Verifique: Atributo no sea solo lectura, disco esté protegido o que "
          "archivo esté en uso.,otra causa puede ser que anteriormente intentó imprimir y se produjo un "
          "error(Si es ésto último cierre programas, reinicie windows y reincida.)",
          16};
}

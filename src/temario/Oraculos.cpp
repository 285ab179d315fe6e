// SPDX-License-Identifier: GPL-3.0-or-later
#include "temario/Oraculos.h"

#include <algorithm>
#include <cstring>

#include "temario/EscritorCsv.h"
#include "temario/EscritorGift.h"

namespace Csv {

Fuente DesdeMemoria(QByteArrayView datos) {
  // The closure keeps the view and how far it has read, not the bytes, so the memory behind datos
  // must outlive the source. Asked for 4 at a time, 10 bytes come as 4, 4, 2 and then 0.
  return [datos, hecho = qsizetype(0)](char* destino, qsizetype n) mutable {
    const qsizetype k = std::min(n, datos.size() - hecho);
    if (k > 0) std::memcpy(destino, datos.data() + hecho, static_cast<size_t>(k));
    hecho += k;
    return k;
  };
}

}  // namespace Csv

namespace Temario {

QByteArray ABytes(const QList<Pregunta>& preguntas) {
  QByteArray b;
  b.reserve(preguntas.size() * LongRegistro);
  for (const Pregunta& p : preguntas) AnadirRegistro(b, p);
  return b;
}

Importacion DesdeCsv(QByteArrayView csv, const OpcionesCsv& opciones) {
  Importacion imp;
  Importador i(Csv::DesdeMemoria(csv), opciones);
  imp.separador = i.Separador();
  Pregunta p;
  while (i.Siguiente(p)) imp.preguntas << p;
  // Faults, notices and header are taken only after Siguiente has given false, when the whole
  // input has been read.
  imp.fallos = i.Fallos();
  imp.avisos = i.Avisos();
  imp.cabecera = i.Cabecera();
  return imp;
}

Importacion DesdeCsv(QByteArrayView csv, char separador) {
  OpcionesCsv o;
  o.separador = separador;
  return DesdeCsv(csv, o);
}

void RegistroACsv(QByteArray& destino, QByteArrayView registro, char separador) {
  const qsizetype antes = destino.size();
  // Room for the longest possible row is made first, so the writer can work straight in the array;
  // the second resize cuts it back to where it stopped.
  destino.resize(antes + kMaxFilaCsv);
  Campo campos[4];
  char* fin = RegistroACsv(destino.data() + antes, registro.data(), separador, campos);
  destino.resize(fin - destino.constData());
}

QByteArray ACsv(QByteArrayView temario, char separador) {
  QByteArray csv;
  // The division drops an incomplete last record.
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) RegistroACsv(csv, temario.sliced(InicioCampo(k, 0), LongRegistro), separador);
  return csv;
}

Revision Comprobar(QByteArrayView temario) {
  Revisor r;
  const qsizetype n = temario.size() / LongRegistro;
  for (qsizetype k = 0; k < n; ++k) r.Registro(temario.sliced(InicioCampo(k, 0), LongRegistro));
  // The bytes left over after the whole records are handed on, so that the result can take account
  // of them.
  return r.Terminar(temario.size() % LongRegistro);
}

}  // namespace Temario

namespace Gift {

void RegistroAGift(QByteArray& destino, QByteArrayView registro, qsizetype numero, const QString& nombre, int cifras) {
  Escritor e(nombre, cifras);
  const qsizetype antes = destino.size();
  // Grown to the writer's maximum and cut back afterwards, as for a CSV row.
  destino.resize(antes + e.Maximo());
  Temario::Campo campos[4];
  char* fin = e.Registro(destino.data() + antes, registro.data(), numero, campos);
  destino.resize(fin - destino.constData());
}

}  // namespace Gift

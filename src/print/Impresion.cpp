// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/Impresion.h"

#include <QFileInfo>
#include <cstdint>

#include "catalogue/Catalogo.h"
#include "platform/Azar.h"
#include "platform/Dialogos.h"
#include "platform/Impresora.h"
#include "formato/Errores.h"
#include "formato/Hoja.h"
#include "formato/RegPregunta.h"
#include "store/FrmCuadroLista.h"
#include "store/Temarios.h"

QString Impresion::PonerSalLinRetCar(const QString& a) { return Hoja::PonerSalLinRetCar(a); }

void Impresion::MenImp_Click() {
  if (!ElegirTemario(temarios_, *dialogos_, principal_)) return;

  const QString pregunta =
      Texto(Txt::SeguroDeImprimir) + QLatin1Char(' ') + temarios_.Temario.toUpper() + QLatin1Char('?');
  if (dialogos_->MsgBox(pregunta, Estilo::PreguntaAceptarCancelar) == Respuesta::Cancelar) return;

  // The printout's own numbering and draw: the question on screen is not touched.
  qint16 NumPreg = 0;
  qint16 PosCorrecta = 0;
  AzarReloj azar;
  temarios_.ComprobarArchivo(temarios_.Temario);
  temarios_.AbrirArchivo(temarios_.Temario, 0);

  Impresora& impresora = *impresora_;
  // A teacher who prints several syllabi tells the jobs apart by the syllabus's name.
  impresora.NombrarDocumento(QFileInfo(temarios_.Temario).completeBaseName());
  try {
    const std::int64_t registros = temarios_.Ranura.NumRegistros();
    // The count is a 16-bit integer.
    if (registros > 32767) throw ErrorPlataforma(Err::DesbordamientoNumero);
    const auto n = static_cast<qint16>(registros);
    for (qint16 i = 0; i < n; ++i) {
      azar.Reiniciar();
      ++NumPreg;
      temarios_.Reg = temarios_.Ranura.Leer(NumPreg);
      const RegPregunta& reg = temarios_.Reg;
      impresora.ImprimirLinea(Hoja::LineaEnunciado(NumPreg, reg));

      PosCorrecta = static_cast<qint16>(azar.Posicion());
      for (const QString& linea : Hoja::LineasRespuestas(reg, PosCorrecta)) impresora.ImprimirLinea(linea);

      impresora.ImprimirLinea(Hoja::LineaSeparador());
    }
    temarios_.Ranura.Cerrar();
    impresora.FinDocumento();
  } catch (const ErrorPlataforma&) {
    temarios_.CerrarTodo();
    try {
      impresora.FinDocumento();
    } catch (const ErrorPlataforma&) {
      // The message below says the printout failed; a second failure adds nothing.
    }
    dialogos_->MsgBox(Texto(Txt::ErrorImpresion), Estilo::StopAceptar);
  }
}

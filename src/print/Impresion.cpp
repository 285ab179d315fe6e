#include "print/Impresion.h"

#include <QFileInfo>
#include <cstdint>

#include "catalogue/Catalogo.h"
#include "platform/Azar.h"
#include "platform/Dialogos.h"
#include "platform/Impresora.h"
#include "formato/Errores.h"
#include "formato/RegPregunta.h"
#include "store/FrmCuadroLista.h"
#include "store/Temarios.h"

namespace {
constexpr qint16 LongTrozo = 65;
constexpr qint16 ExtensionMaxima = 11;
constexpr QChar RetornoCarro(13);

// At most n characters of a from position pos (counted from 1); none past its end.
QString Medio(const QString& a, qint16 pos, qint16 n) {
  if (pos < 1 || pos > a.size()) return {};
  return a.mid(pos - 1, n);
}

bool AcabaEnBlanco(const QString& s) { return !s.isEmpty() && s.back() == QLatin1Char(' '); }
}  // namespace

QString Impresion::PonerSalLinRetCar(const QString& a) {
  qint16 P = 0;  // regular pieces taken after the first
  qint16 E = 0;  // characters taken beyond the regular pieces
  QString r = a.left(LongTrozo - 1);
  while ((P + 1) * LongTrozo + E <= LongMaxTexto) {
    ++P;
    // Carry on to the next blank, so a word is not cut, but never more than 11 characters.
    if (!AcabaEnBlanco(r)) {
      for (qint16 tomados = 1; tomados <= ExtensionMaxima; ++tomados) {
        r += Medio(a, static_cast<qint16>(P * LongTrozo + E), 1);
        ++E;
        if (AcabaEnBlanco(r)) break;
      }
    }
    r += RetornoCarro;
    r += Medio(a, static_cast<qint16>(P * LongTrozo + E), LongTrozo);
  }
  return r;
}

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
      impresora.ImprimirLinea(QString::number(NumPreg) + QLatin1Char('-') +
                              PonerSalLinRetCar(reg.Enunciado));

      PosCorrecta = static_cast<qint16>(azar.Posicion());
      // The correct answer takes its drawn letter; the wrong ones keep their stored order.
      const QString* lugares[3];
      switch (PosCorrecta) {
        case 1: lugares[0] = &reg.Correcta; lugares[1] = &reg.Falsa1; lugares[2] = &reg.Falsa2; break;
        case 2: lugares[0] = &reg.Falsa1; lugares[1] = &reg.Correcta; lugares[2] = &reg.Falsa2; break;
        default: lugares[0] = &reg.Falsa1; lugares[1] = &reg.Falsa2; lugares[2] = &reg.Correcta; break;
      }
      const char* letras[3] = {"A-", "B-", "C-"};
      for (int k = 0; k < 3; ++k)
        impresora.ImprimirLinea(QLatin1String(letras[k]) + PonerSalLinRetCar(*lugares[k]));

      impresora.ImprimirLinea(QString(LongTrozo, QLatin1Char('-')) + RetornoCarro);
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

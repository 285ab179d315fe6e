// SPDX-License-Identifier: GPL-3.0-or-later
// The print command, through the real main window, the chooser and a recording printer.
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <set>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "formato/Errores.h"
#include "print/Impresion.h"

namespace {
const QString Separador = QString(65, QLatin1Char('-')) + QChar(13);

// What one printed question says, read back from its five lines.
struct PreguntaImpresa {
  QString enunciado;
  QString letras[3];
};

class Imprimir : public Banco {
 protected:
  // Chooses the syllabus and prints it (the confirmation takes the scripted answers).
  void ImprimirTemario(const QString& nombre) {
    Elegir(nombre);
    Disparar("MenImp");
  }

  // Six questions of a session answered, then back to idle: question 7 is the one on record.
  void PonerEnLaSeptima() {
    CrearTemario(QStringLiteral("Siete.pre"), 7);
    Elegir(QStringLiteral("Siete.pre"));
    Disparar("MenSes");
    for (int i = 0; i < 6; ++i) Contestar(true);
    Control<QPushButton>(*frm, "CmdSalir")->click();
    ASSERT_EQ(PreguntaActual().NumPreg, 7);
    dialogos->mostrados.clear();
  }

  // The five lines of question k (from 1) of the last printout, checked for their shape.
  PreguntaImpresa Impresa(int k) const {
    const auto& l = impresora->lineas;
    PreguntaImpresa p;
    const size_t base = static_cast<size_t>(k - 1) * 5;
    EXPECT_LT(base + 4, l.size());
    if (base + 4 >= l.size()) return p;
    const QString prefijo = QString::number(k) + QLatin1Char('-');
    EXPECT_TRUE(l[base].startsWith(prefijo)) << l[base].left(10).toStdString();
    p.enunciado = l[base].mid(prefijo.size());
    for (int i = 0; i < 3; ++i) {
      const QString letra = QLatin1Char("ABC"[i]) + QStringLiteral("-");
      EXPECT_TRUE(l[base + 1 + i].startsWith(letra));
      p.letras[i] = l[base + 1 + i].mid(2);
    }
    EXPECT_EQ(l[base + 4], Separador);
    return p;
  }

  // The letter (1..3) that carries the correct answer, checking the other two keep their order.
  static int PosicionDeLaCorrecta(const PreguntaImpresa& p, const RegPregunta& r) {
    const QString c = Impresion::PonerSalLinRetCar(r.Correcta);
    const QString f1 = Impresion::PonerSalLinRetCar(r.Falsa1);
    const QString f2 = Impresion::PonerSalLinRetCar(r.Falsa2);
    if (p.letras[0] == c && p.letras[1] == f1 && p.letras[2] == f2) return 1;
    if (p.letras[0] == f1 && p.letras[1] == c && p.letras[2] == f2) return 2;
    if (p.letras[0] == f1 && p.letras[1] == f2 && p.letras[2] == c) return 3;
    return 0;
  }

  static std::vector<RegPregunta> Preguntas(int n) {
    std::vector<RegPregunta> v;
    for (int k = 1; k <= n; ++k)
      v.push_back(Pregunta(QStringLiteral("¿Cuál es la capital número %1?").arg(k),
                           QStringLiteral("Correcta %1").arg(k), QStringLiteral("Falsa uno %1").arg(k),
                           QStringLiteral("Falsa dos %1").arg(k)));
    return v;
  }
};
}  // namespace

TEST_F(Imprimir, ImprimeCadaPreguntaConSusRespuestasYSeparador) {
  auto preguntas = Preguntas(10);
  // A long statement and a typed line break are passed through the word wrap as they are.
  preguntas[1].Enunciado = RegPregunta::Ajustar(QString(QStringLiteral("muy larga ")).repeated(40));
  preguntas[2].Falsa1 = RegPregunta::Ajustar(QStringLiteral("Primera línea\r\nsegunda línea"));
  CrearTemario(QStringLiteral("Historia.pre"), preguntas);
  PonerEnLaSeptima();

  ImprimirTemario(QStringLiteral("Historia.pre"));

  ASSERT_EQ(dialogos->mensajes.size(), 1u);
  EXPECT_EQ(dialogos->mensajes[0].texto, Texto(31) + QStringLiteral(" HISTORIA.PRE?"));
  EXPECT_EQ(dialogos->mensajes[0].estilo, 33);
  ASSERT_EQ(impresora->lineas.size(), 50u);
  EXPECT_EQ(impresora->documentos, 1);
  EXPECT_FALSE(mod->Ranura.Abierta());
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const PreguntaImpresa p = Impresa(k);
    const RegPregunta& r = preguntas[static_cast<size_t>(k - 1)];
    EXPECT_EQ(p.enunciado, Impresion::PonerSalLinRetCar(r.Enunciado));
    EXPECT_NE(PosicionDeLaCorrecta(p, r), 0);
  }
  EXPECT_TRUE(impresora->lineas[45].startsWith(QStringLiteral("10-¿Cuál")));
  // The printout numbers and draws for itself: the question on screen is not touched.
  EXPECT_EQ(PreguntaActual().NumPreg, 7);
  EXPECT_EQ(mod->Reg.Enunciado, preguntas[9].Enunciado);
}

TEST_F(Imprimir, SoloRegistrosEnteros) {
  struct Caso {
    const char* nombre;
    int registros;
    int bytesExtra;
  };
  for (const Caso& c : {Caso{"vacío", 0, 0}, Caso{"menos de un registro", 0, 2399}, Caso{"dos y un trozo", 2, 1000}}) {
    SCOPED_TRACE(c.nombre);
    dialogos->mensajes.clear();
    impresora->lineas.clear();
    impresora->documentos = 0;
    CrearTemario(QStringLiteral("Corto.pre"), Preguntas(c.registros), c.bytesExtra);

    ImprimirTemario(QStringLiteral("Corto.pre"));

    // Only the confirmation is shown; the document is ended even with nothing in it.
    EXPECT_EQ(dialogos->mensajes.size(), 1u);
    EXPECT_EQ(impresora->lineas.size(), static_cast<size_t>(5 * c.registros));
    EXPECT_EQ(impresora->documentos, 1);
    if (c.registros) {
      EXPECT_TRUE(impresora->lineas[5 * (c.registros - 1)].startsWith(QString::number(c.registros) + "-"));
    }
    EXPECT_FALSE(mod->Ranura.Abierta());
    EXPECT_EQ(Leer(QStringLiteral("Corto.pre")).size(), c.registros * LongRegistro + c.bytesExtra);
  }
}

TEST_F(Imprimir, CancelarNoAbreNingunArchivo) {
  CrearTemario(QStringLiteral("Historia.pre"), 2);
  PonerEnLaSeptima();

  // The chooser closed with its button: no confirmation.
  Disparar("MenImp");
  EXPECT_TRUE(dialogos->mensajes.empty());
  EXPECT_EQ(mod->Temario, QString());

  // Cancel in the confirmation.
  dialogos->respuestas = {Respuesta::Cancelar};
  ImprimirTemario(QStringLiteral("Historia.pre"));
  EXPECT_EQ(dialogos->mensajes.size(), 1u);

  EXPECT_EQ(dialogos->mostrados, (std::vector<QString>{"FrmCuadroLista", "FrmCuadroLista"}));
  EXPECT_EQ(PreguntaActual().NumPreg, 7);
  EXPECT_TRUE(impresora->lineas.empty());
  EXPECT_EQ(impresora->documentos, 0);
  EXPECT_FALSE(mod->Ranura.Abierta());
}

TEST_F(Imprimir, TemarioDesaparecidoTerminaElPrograma) {
  CrearTemario(QStringLiteral("Historia.pre"), 2);
  Elegir(QStringLiteral("Historia.pre"));
  // Gone between the chooser and the confirmation.
  dialogos->acciones.front() = [this, elegir = dialogos->acciones.front()](QDialog& d) {
    elegir(d);
    QFile::remove(Ruta(QStringLiteral("Historia.pre")));
  };

  EsperarFin([this] { Disparar("MenImp"); });

  EXPECT_EQ(UltimoMensaje().texto, Texto(6) + QStringLiteral(" Historia.pre"));
  EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("Historia.pre"))));  // not created by opening
  EXPECT_TRUE(impresora->lineas.empty());
  EXPECT_EQ(PreguntaActual().NumPreg, 0);
}

TEST_F(Imprimir, FalloDeLaImpresoraCierraTodoYAvisa) {
  CrearTemario(QStringLiteral("Historia.pre"), 4);
  impresora->fallarEnLinea = 7;  // the B- line of the second question

  ImprimirTemario(QStringLiteral("Historia.pre"));

  EXPECT_EQ(impresora->lineas.size(), 7u);  // what was sent stays in the ended document
  EXPECT_EQ(impresora->documentos, 1);
  EXPECT_FALSE(mod->Ranura.Abierta());
  ASSERT_EQ(dialogos->mensajes.size(), 2u);
  EXPECT_EQ(UltimoMensaje().texto, Texto(34));
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_EQ(SinBlancos(mod->Reg.Enunciado), "Pregunta 2");  // no further record read
}

namespace {
// A printer whose document cannot be ended, for the last step of the command.
class ImpresoraQueNoTermina : public Impresora {
 public:
  int lineas = 0;
  int finales = 0;
  void ImprimirLinea(const QString&) override { ++lineas; }
  void FinDocumento() override {
    if (++finales == 1) throw ErrorPlataforma(Err::ErrorImpresora);
  }
};
}  // namespace

TEST_F(Imprimir, FalloAlTerminarElDocumentoTambienSeAvisa) {
  CrearTemario(QStringLiteral("Historia.pre"), 1);
  auto propia = std::make_unique<ImpresoraQueNoTermina>();
  ImpresoraQueNoTermina& falla = *propia;
  plataforma->impresora = std::move(propia);

  ImprimirTemario(QStringLiteral("Historia.pre"));

  EXPECT_EQ(falla.lineas, 5);
  EXPECT_EQ(falla.finales, 2);  // the trap ends the document again
  EXPECT_EQ(UltimoMensaje().texto, Texto(34));
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_FALSE(mod->Ranura.Abierta());
}

TEST_F(Imprimir, LasLetrasVarianDentroDeUnaHoja) {
  // Drawn within microseconds of each other, the questions of one printout must still differ.
  const auto preguntas = Preguntas(10);
  CrearTemario(QStringLiteral("Historia.pre"), preguntas);
  constexpr int Hojas = 40;
  int hojasDeUnaSolaLetra = 0;
  std::set<int> usadas;
  for (int h = 0; h < Hojas; ++h) {
    impresora->lineas.clear();
    ImprimirTemario(QStringLiteral("Historia.pre"));
    ASSERT_EQ(impresora->lineas.size(), 50u);
    std::set<int> enLaHoja;
    for (int k = 1; k <= 10; ++k) {
      const int pos = PosicionDeLaCorrecta(Impresa(k), preguntas[static_cast<size_t>(k - 1)]);
      ASSERT_NE(pos, 0) << "the wrong answers swapped places";
      enLaHoja.insert(pos);
    }
    usadas.insert(enLaHoja.begin(), enLaHoja.end());
    if (enLaHoja.size() == 1) ++hojasDeUnaSolaLetra;
  }
  // By chance one sheet in 19683 has a single letter; a clock-seconds seed gives nearly all.
  EXPECT_LE(hojasDeUnaSolaLetra, 1);
  EXPECT_EQ(usadas, (std::set<int>{1, 2, 3}));
}

TEST_F(Imprimir, MasRegistrosDeLosQueSeCuentanSeAvisaSinImprimir) {
  // 32768 records do not fit the 16-bit count; a sparse file costs no disk.
  CrearTemario(QStringLiteral("Enorme.pre"), 0);
  QFile f(Ruta(QStringLiteral("Enorme.pre")));
  ASSERT_TRUE(f.resize(qint64{32768} * LongRegistro));

  ImprimirTemario(QStringLiteral("Enorme.pre"));

  EXPECT_TRUE(impresora->lineas.empty());
  EXPECT_EQ(UltimoMensaje().texto, Texto(34));
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_FALSE(mod->Ranura.Abierta());
}

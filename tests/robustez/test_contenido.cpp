// SPDX-License-Identifier: GPL-3.0-or-later
// Syllabus files whose bytes no one typed: what a session, a printout and a backup make of them.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "platform/Instancia.h"
#include "platform/UnidadesSistema.h"
#include "ui/CajaTexto.h"
#include "backup/Copia.h"
#include "catalogue/Catalogo.h"
#include "print/Impresion.h"
#include "study/Estudio.h"

namespace {
// kB of the process: "VmRSS" now, "VmHWM" the peak since the last reset.
long Memoria(const char* campo) {
  const QByteArray estado = Contenido(QStringLiteral("/proc/self/status"));
  for (const QByteArray& linea : estado.split('\n'))
    if (linea.startsWith(campo)) return linea.mid(qstrlen(campo) + 1).trimmed().split(' ').first().toLong();
  return -1;
}
void ReiniciarPico() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Compares two files a block at a time, so that a big one is never held whole.
bool Iguales(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
  while (!fa.atEnd())
    if (fa.read(1 << 20) != fb.read(1 << 20)) return false;
  return true;
}

class Danados : public Banco {
 protected:
  Danados() { qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad.path())); }
  ~Danados() override { qunsetenv("ZORVAL_UNIDAD_A"); }

  void Escribir(const QString& nombre, const QByteArray& datos) {
    QFile f(Ruta(nombre));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(datos), datos.size());
  }

  // A whole session, every answer right; the question texts as the boxes showed them.
  QStringList Sesion(const QString& nombre) {
    QStringList vistas;
    Elegir(nombre);
    Disparar("MenSes");
    while (frm->ModoActual() == Modo::Preguntas && vistas.size() < 1000) {
      vistas << Control<CajaTexto>(*frm, "TxbPe")->Texto();
      Contestar(true);
    }
    return vistas;
  }

  QTemporaryDir unidad;
};

QByteArray Campo(const QByteArray& texto) { return texto + QByteArray(LongCampo - texto.size(), ' '); }

TEST_F(Danados, LosBytesRarosSeMuestranImprimenYCopianTalCualYNadaMasCambia) {
  std::mt19937 azar(20261220);
  QByteArray aleatorio(3 * LongRegistro + 77, Qt::Uninitialized);
  for (char& c : aleatorio) c = static_cast<char>(azar());
  const QByteArray nulos = Campo(QByteArray("Antes\0despu\xe9s", 13)) + Campo(QByteArray("S\xed\0", 3)) +
                           Campo(QByteArray(1, '\0')) + QByteArray(LongCampo, '\0');
  const struct {
    const char* nombre;
    QByteArray datos;
    int registros;
  } casos[] = {
      {"azar.pre", aleatorio, 3},
      {"ff.pre", QByteArray(2 * LongRegistro, '\xff'), 2},
      {"nulos.pre", nulos, 1},
      {"uno.pre", QByteArray("x"), 0},
  };
  CrearTemario(QStringLiteral("sano.pre"), 2);
  for (const auto& c : casos) Escribir(QLatin1String(c.nombre), c.datos);

  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString nombre = QLatin1String(c.nombre);
    // The session asks every whole record, showing its bytes as characters of the code page.
    const QStringList vistas = Sesion(nombre);
    ASSERT_EQ(vistas.size(), c.registros);
    EXPECT_EQ(dialogos->mostrados.back(), QStringLiteral("FrmStp"));
    EXPECT_EQ(frm->ModoActual(), Modo::Reposo);
    for (int k = 0; k < c.registros; ++k) {
      const RegPregunta r = RegPregunta::DesdeBytes(c.datos.mid(k * LongRegistro, LongRegistro));
      const QString e = TextoCajaACampo(CampoATextoCaja(r.Enunciado));
      EXPECT_EQ(vistas[k], TextoCajaACampo(CampoATextoCaja(r.Enunciado))) << "record " << k + 1;
    }

    // The printout: five lines a record, the question's first line as stored.
    impresora->lineas.clear();
    const size_t mensajes = dialogos->mensajes.size();
    Elegir(nombre);
    Disparar("MenImp");
    ASSERT_EQ(impresora->lineas.size(), static_cast<size_t>(5 * c.registros));
    EXPECT_EQ(dialogos->mensajes.size(), mensajes + 1) << "only the confirmation";
    if (c.registros > 0) {
      EXPECT_EQ(impresora->lineas[0],
                QStringLiteral("1-") + Impresion::PonerSalLinRetCar(RegPregunta::DesdeBytes(c.datos).Enunciado));
    }
  }
  EXPECT_EQ(Leer(QStringLiteral("nulos.pre")), nulos);
  EXPECT_EQ(std::count(dialogos->mostrados.begin(), dialogos->mostrados.end(), QStringLiteral("FrmStp")), 4);

  // A full backup copies each file byte for byte, the sound one beside them.
  dialogos->entradas.push_back(QStringLiteral("A"));
  Disparar("MenCopTot");
  for (const auto& c : casos) {
    EXPECT_EQ(Leer(QLatin1String(c.nombre)), c.datos) << c.nombre << " unchanged";
    EXPECT_TRUE(Iguales(Ruta(QLatin1String(c.nombre)), unidad.filePath(QLatin1String(c.nombre)))) << c.nombre;
  }
  EXPECT_TRUE(Iguales(Ruta(QStringLiteral("sano.pre")), unidad.filePath(QStringLiteral("sano.pre"))));
  EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files).size(), 5) << "no file was added";
}

// A no-break space (byte 160) is a character of the code page like any other: typed, it is
// stored; stored, it is shown.
TEST_F(Danados, UnEspacioDuroSeGuardaYMuestraComoTal) {
  const QString texto = QStringLiteral("Cap\u00EDtulo\u00A03 \u00BFs\u00ED?");
  Nombrar(*dialogos, QStringLiteral("nbsp"));
  Control<QAction>(*frm, "MenCT")->trigger();
  ASSERT_EQ(frm->ModoActual(), Modo::Edicion);
  Teclear(*frm, texto, texto, texto, texto);
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  const QByteArray guardado = Leer(QStringLiteral("nbsp.pre"));
  ASSERT_EQ(guardado.size(), LongRegistro);
  EXPECT_EQ(guardado.left(12), QByteArray("Cap\xedtulo\xa0"
                                          "3 \xbf"));
  frm->CmdSalir_Click();

  Elegir(QStringLiteral("nbsp.pre"));
  Disparar("MenSes");
  EXPECT_EQ(SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->Texto()), texto);
}

// 100 MB are 43690 records, more than the 16-bit counts of the program reach: the session
// asks what it can count, the printout refuses with its message, the backup copies it all;
// none of them holds the file in memory.
TEST_F(Danados, UnArchivoDeCienMegasNoHaceCrecerLaMemoria) {
  const qint64 tamano = 100LL * 1024 * 1024;
  CrearTemario(QStringLiteral("grande.pre"), 1);
  ASSERT_TRUE(QFile::resize(Ruta(QStringLiteral("grande.pre")), tamano));  // sparse: the rest reads as zeros
  ReiniciarPico();
  const long antes = Memoria("VmRSS:");
  ASSERT_GT(antes, 0);

  Elegir(QStringLiteral("grande.pre"));
  Disparar("MenSes");
  EXPECT_EQ(SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->Texto()), QStringLiteral("Pregunta 1"));
  Contestar(true);
  EXPECT_EQ(frm->ModoActual(), Modo::Preguntas);
  EXPECT_EQ(Control<CajaTexto>(*frm, "TxbPe")->Texto(), QString(LongCampo, QChar(0))) << "a record of zero bytes";
  frm->CmdSalir_Click();
  EXPECT_EQ(frm->ModoActual(), Modo::Reposo);

  Elegir(QStringLiteral("grande.pre"));
  Disparar("MenImp");
  EXPECT_TRUE(impresora->lineas.empty());
  EXPECT_EQ(impresora->documentos, 1);
  EXPECT_EQ(UltimoMensaje().texto, Texto(34));
  EXPECT_FALSE(mod->Ranura.Abierta());

  dialogos->entradas.push_back(QStringLiteral("A"));
  Disparar("MenCopTot");
  const long pico = Memoria("VmHWM:");  // before the comparison below, which reads both files
  EXPECT_LT(pico - antes, 24 * 1024) << "peak " << pico << " kB against " << antes << " kB before";
  EXPECT_TRUE(Iguales(Ruta(QStringLiteral("grande.pre")), unidad.filePath(QStringLiteral("grande.pre"))));
  EXPECT_EQ(QFileInfo(Ruta(QStringLiteral("grande.pre"))).size(), tamano);
}
}  // namespace

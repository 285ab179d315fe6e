// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one syllabus from the real main window on the system's default printer, answering
// the chooser and the confirmation as a user would, and reports in JSON what happened.
//   imprimir_en_cola CARPETA TEMARIO [--sin-lineas] [--modulo CARPETA_MODULO]
// The printing module is taken from CARPETA_MODULO, or else from beside this program, as the
// program takes it from its own folder.
// CUPS_SERVER must be in the environment before the first printer query of the process.
#include <sys/resource.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <cstdio>

#include "app/Aplicacion.h"
#include "app/FrmPr.h"
#include "comun/Banco.h"
#include "platform/ImpresoraQt.h"
#include "platform/UnidadesSistema.h"
#include "store/Temarios.h"

namespace {
// The real printer, keeping a copy of each line it accepted.
class ImpresoraAnotada : public Impresora {
 public:
  ImpresoraAnotada(bool anotar, const QString& modulo) : real_(modulo), anotar_(anotar) {}
  void NombrarDocumento(const QString& nombre) override { real_.NombrarDocumento(nombre); }
  void ImprimirLinea(const QString& texto) override {
    real_.ImprimirLinea(texto);
    if (anotar_) lineas.append(texto);
    ++numLineas;
  }
  void FinDocumento() override {
    ++documentos;
    real_.FinDocumento();
  }
  QJsonArray lineas;
  int numLineas = 0;
  int documentos = 0;

 private:
  ImpresoraQt real_;
  bool anotar_;
};
}  // namespace

// The Qt libraries and the printing module this process has mapped.
QJsonArray Bibliotecas() {
  QFile mapas(QStringLiteral("/proc/self/maps"));
  QStringList vistas;
  if (mapas.open(QIODevice::ReadOnly))
    for (const QString& l : QString::fromUtf8(mapas.readAll()).split(QLatin1Char('\n'))) {
      const QString ruta = l.section(QLatin1Char(' '), -1);
      if ((ruta.contains(QStringLiteral("libQt6")) || ruta.contains(QStringLiteral("zorval"))) &&
          !vistas.contains(ruta))
        vistas << ruta;
    }
  return QJsonArray::fromStringList(vistas);
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Aplicacion app(argc, argv);
  CargarTraducciones(app);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "uso: imprimir_en_cola CARPETA TEMARIO [--sin-lineas]\n");
    return 2;
  }
  const QString temario = args.at(2);

  Plataforma p;
  auto d = std::make_unique<DialogosGuion>();
  DialogosGuion& dialogos = *d;
  p.dialogos = std::move(d);
  p.sonido = std::make_unique<SonidoRegistro>();
  p.ayuda = std::make_unique<VisorAyudaRegistro>();
  const qsizetype m = args.indexOf(QStringLiteral("--modulo"));
  const QString modulo = m > 0 ? args.value(m + 1) : QString();
  auto i = std::make_unique<ImpresoraAnotada>(!args.contains(QStringLiteral("--sin-lineas")), modulo);
  ImpresoraAnotada& impresora = *i;
  p.impresora = std::move(i);
  p.unidades = std::make_unique<UnidadesSistema>();
  p.carpetaPrograma = args.at(1);
  p.terminar = [] { throw ProgramaTerminado{}; };
  Temarios mod(p);
  FrmPr frm(mod, p);
  if (!frm.Form_Load()) return 3;

  // The user picks the syllabus in the chooser; the confirmation gets its first button (OK).
  bool elegido = false;
  dialogos.acciones.push_back([&](QDialog& dlg) {
    auto* lista = dlg.findChild<QListWidget*>(QStringLiteral("CuadList"));
    const auto hallados = lista ? lista->findItems(temario, Qt::MatchExactly) : QList<QListWidgetItem*>{};
    if (hallados.size() == 1) {
      lista->setCurrentItem(hallados.first());
      elegido = true;
    }
  });

  const QJsonArray antes = Bibliotecas();
  QElapsedTimer reloj;
  reloj.start();
  bool terminado = false;
  try {
    Control<QAction>(frm, "MenImp")->trigger();
  } catch (const ProgramaTerminado&) {
    terminado = true;
  }
  const qint64 ms = reloj.elapsed();

  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  QJsonArray mensajes;
  for (const auto& m : dialogos.mensajes) mensajes.append(QJsonObject{{"texto", m.texto}, {"estilo", m.estilo}});
  // The last record the printout read, by its place in the file; 0 none.
  int ultimoLeido = 0;
  if (!mod.Temario.isEmpty() && QFile::exists(mod.Ruta(mod.Temario))) {
    RanuraArchivo r;
    r.Abrir(mod.Ruta(mod.Temario));
    for (std::int64_t k = 1; k <= r.NumRegistros() && !ultimoLeido; ++k)
      if (r.Leer(k).Enunciado == mod.Reg.Enunciado && !mod.Reg.Enunciado.isEmpty()) ultimoLeido = static_cast<int>(k);
    r.Cerrar();
  }
  const QJsonObject informe{{"elegido", elegido},
                            {"mensajes", mensajes},
                            {"lineas", impresora.lineas},
                            {"numLineas", impresora.numLineas},
                            {"documentos", impresora.documentos},
                            {"ranuraAbierta", mod.Ranura.Abierta()},
                            {"ultimoLeido", ultimoLeido},
                            {"terminado", terminado},
                            {"milisegundos", ms},
                            {"memoriaMaximaKiB", static_cast<qint64>(uso.ru_maxrss)},
                            {"bibliotecasAntes", antes},
                            {"bibliotecas", Bibliotecas()}};
  std::fputs(QJsonDocument(informe).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

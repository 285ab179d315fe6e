// SPDX-License-Identifier: GPL-3.0-or-later
// The exam's PDF module (libzorval-examen.so): the only part of zorval-temario that links Qt
// Gui. Pages as the program's printout makes them: the paper chosen, the same margins, font
// and row pitch (formato/Hoja.h), text drawn as text, so the PDF can be read and searched.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "formato/Hoja.h"
#include "temario/ModuloExamen.h"

namespace {

bool SoloBlancos(const QString& fila) {
  for (const QChar c : fila)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

class DocumentoPdfQt : public ModuloExamen::DocumentoPdf {
 public:
  explicit DocumentoPdfQt(QIODevice* salida) : escritor_(salida) {}
  ~DocumentoPdfQt() override {
    if (pintor_.isActive()) pintor_.end();
  }

  bool Empezar(ModuloExamen::Papel papel, const QString& titulo) {
    escritor_.setPageSize(QPageSize(papel == ModuloExamen::Papel::Carta ? QPageSize::Letter : QPageSize::A4));
    escritor_.setPageMargins(Hoja::kMargenesMm, QPageLayout::Millimeter);
    escritor_.setTitle(titulo);
    escritor_.setCreator(QStringLiteral("zorval-temario"));
    if (!pintor_.begin(&escritor_)) return false;
    QFont letra(QString::fromLatin1(Hoja::kLetra));
    letra.setStyleHint(QFont::TypeWriter);
    letra.setFixedPitch(true);
    letra.setPointSizeF(Hoja::kPuntosLetra);
    pintor_.setFont(letra);
    const QFontMetricsF medidas(pintor_.font(), &escritor_);
    ascenso_ = medidas.ascent();
    paso_ = qMax(escritor_.resolution() / Hoja::kFilasPorPulgada, medidas.height());
    // Rows of a sixth of an inch in the paper's height between its margins, from millimetres:
    // the painter's rectangle, rounded to whole points and pixels, can miss the last one by a hair.
    const qreal alto = escritor_.pageLayout().paintRect(QPageLayout::Millimeter).height();
    filas_ = qMax(1, static_cast<int>(alto / 25.4 * Hoja::kFilasPorPulgada + 1e-6));
    return true;
  }

  int FilasPorPagina() const override { return filas_; }

  bool Pagina(const QStringList& filas) override {
    if (paginas_++ > 0 && !escritor_.newPage()) return false;
    qreal y = 0;
    for (const QString& fila : filas) {
      if (!SoloBlancos(fila)) pintor_.drawText(QPointF(0, y + ascenso_), fila);
      y += paso_;
    }
    return pintor_.isActive();
  }

  bool Terminar() override { return pintor_.isActive() && pintor_.end(); }

 private:
  QPdfWriter escritor_;
  QPainter pintor_;
  qreal paso_ = 0;
  qreal ascenso_ = 0;
  int filas_ = 1;
  int paginas_ = 0;
};

// Qt's own notes (a session folder not set, and the like) are not the tool's to tell: it says
// what went wrong in its own words.
QtMessageHandler previo = nullptr;
void SoloLoGrave(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
  if ((tipo == QtCriticalMsg || tipo == QtFatalMsg) && previo) previo(tipo, contexto, texto);
}

QCoreApplication* Aplicacion(int& argc, char** argv) {
  previo = qInstallMessageHandler(SoloLoGrave);
  // Fonts without a display: nothing is ever shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return new QGuiApplication(argc, argv);
}

ModuloExamen::DocumentoPdf* Documento(QIODevice* salida, ModuloExamen::Papel papel, const QString& titulo) {
  auto documento = std::make_unique<DocumentoPdfQt>(salida);
  if (!documento->Empezar(papel, titulo)) return nullptr;
  return documento.release();
}

const ModuloExamen::Entrada kEntrada{Aplicacion, Documento};

}  // namespace

extern "C" Q_DECL_EXPORT const ModuloExamen::Entrada* zorval_examen() { return &kEntrada; }

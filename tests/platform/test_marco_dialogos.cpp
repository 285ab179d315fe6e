// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog under a real window manager: a fixed size and no minimise, maximise or resizing,
// as the window manager reads them. Runs only on a real display (ZORVAL_PRUEBA_X11=1); with
// ZORVAL_CAPTURAS=folder it also keeps a picture of each dialog with its title bar.
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "comun/Banco.h"
#include "platform/DialogosQt.h"
#include "ui/MarcoDeDialogo.h"
#include "store/FrmCuadroLista.h"
#include "store/FrmImpBox.h"
#include "study/FrmGRF.h"
#include "study/FrmMB.h"
#include "study/FrmStp.h"

namespace {
QString Xprop(const QWidget* v, const QStringList& propiedades) {
  QProcess p;
  p.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-id"), QString::number(v->winId())} + propiedades);
  return p.waitForFinished(5000) ? QString::fromLatin1(p.readAllStandardOutput()) : QString();
}

void Capturar(const QWidget* v) {
  const QString carpeta = qEnvironmentVariable("ZORVAL_CAPTURAS");
  if (carpeta.isEmpty()) return;
  const QRect r = v->frameGeometry();
  QProcess::execute(QStringLiteral("/usr/bin/import"),
                    {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                     QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                     carpeta + QLatin1Char('/') + v->objectName() + QStringLiteral(".png")});
}

// What the window manager was told, and what it allows, once it has framed the window.
void ComprobarMarco(QWidget* v, const std::string& cual) {
  SCOPED_TRACE(cual);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Xprop(v, {QStringLiteral("_NET_WM_ALLOWED_ACTIONS")}).contains(QLatin1String("_NET_WM_ACTION_CLOSE"));
      },
      3000));
  QTest::qWait(100);
  const QString motif = Xprop(v, {QStringLiteral("_MOTIF_WM_HINTS")});
  // Functions: move and close only; decorations: border, title and its menu, no resize handle
  // and no minimise or maximise button.
  EXPECT_TRUE(motif.contains(QLatin1String("= 0x3, 0x24, 0x1a, 0x0, 0x0"))) << motif.toStdString();
  const QString normales = Xprop(v, {QStringLiteral("WM_NORMAL_HINTS")});
  const QRegularExpression minimo(QStringLiteral("minimum size: (\\d+) by (\\d+)")),
      maximo(QStringLiteral("maximum size: (\\d+) by (\\d+)"));
  const auto mn = minimo.match(normales), mx = maximo.match(normales);
  ASSERT_TRUE(mn.hasMatch() && mx.hasMatch()) << normales.toStdString();
  EXPECT_EQ(mn.captured(1), mx.captured(1));
  EXPECT_EQ(mn.captured(2), mx.captured(2));
  EXPECT_EQ(mn.captured(1).toInt(), v->width());
  EXPECT_EQ(mn.captured(2).toInt(), v->height());
  const QString acciones = Xprop(v, {QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
  for (const char* no : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
    EXPECT_FALSE(acciones.contains(QLatin1String(no))) << no << ' ' << acciones.toStdString();
  EXPECT_TRUE(Xprop(v, {QStringLiteral("_NET_WM_WINDOW_TYPE")}).contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")));
  EXPECT_EQ(v->windowTitle(), QStringLiteral("ZORVAL"));
  // A drag of the border asks for a new size; the window keeps its own.
  const QSize antes = v->size();
  v->windowHandle()->resize(antes + QSize(80, 60));
  QTest::qWait(300);
  EXPECT_EQ(v->size(), antes);
  Capturar(v);
}
}  // namespace

class MarcoDeDialogos : public Banco {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X display";
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
  }
};

TEST_F(MarcoDeDialogos, CadaVentanaDelProgramaEsFijaYSinMinimizarNiMaximizar) {
  CrearTemario(QStringLiteral("t.pre"), 3);
  SesionEstudio sesion;
  sesion.Temario = QStringLiteral("t.pre");
  sesion.NumPreguntas = 4;
  sesion.NumFallos = 1;
  const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> ventanas[] = {
      {"FrmCuadroLista", [&] { return std::make_unique<FrmCuadroLista>(*mod, frm.get()); }},
      {"FrmImpBox", [&] { return std::make_unique<FrmImpBox>(*mod, frm.get()); }},
      {"FrmMB", [&] { return std::make_unique<FrmMB>(frm.get(), qint16(5), qint16(2)); }},
      {"FrmStp", [&] { return std::make_unique<FrmStp>(frm.get()); }},
      {"FrmGRF", [&] { return std::make_unique<FrmGRF>(sesion, *mod, frm.get()); }},
  };
  for (const auto& [nombre, crear] : ventanas) {
    const std::unique_ptr<QDialog> d = crear();
    d->show();
    ComprobarMarco(d.get(), nombre);
  }
}

TEST_F(MarcoDeDialogos, LasCajasDeMensajeYDeEntradaTambien) {
  DialogosQt real(&MarcoDeDialogo);
  bool vista = false;
  // Inspects the box on screen, then closes it.
  const auto mirar = [&](const char* nombre) {
    QTimer::singleShot(0, [&, nombre] {
      QWidget* caja = QApplication::activeModalWidget();
      ASSERT_NE(caja, nullptr);
      caja->setObjectName(QLatin1String(nombre));
      ComprobarMarco(caja, nombre);
      vista = true;
      caja->close();
    });
  };
  mirar("MsgBox");
  real.MsgBox(QStringLiteral("¿Guardar pregunta?"), Estilo::PreguntaAceptarCancelar);
  EXPECT_TRUE(vista);
  vista = false;
  mirar("InputBox");
  real.InputBox(QStringLiteral("Nombre:"), QStringLiteral("ZORVAL"));
  EXPECT_TRUE(vista);
}

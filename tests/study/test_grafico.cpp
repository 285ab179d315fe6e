// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <cmath>

#include "BancoEstudio.h"
#include "catalogue/Catalogo.h"
#include "ui/Twips.h"
#include "study/FrmGRF.h"

namespace {
class Grafico : public BancoEstudio {
 protected:
  // Opens the chart and reads it before it closes.
  void Abrir(const std::function<void(FrmGRF&)>& leer) {
    bool leido = false;
    dialogos->acciones.push_back([&](QDialog& d) {
      auto* g = qobject_cast<FrmGRF*>(&d);
      ASSERT_NE(g, nullptr);
      leer(*g);
      leido = true;
    });
    Disparar("MenGrf");
    EXPECT_TRUE(leido);
  }
  static int Pixeles(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }
};

TEST_F(Grafico, AntesDeUnaSesionSeNiegaConElTextoCincuentaYUno) {
  Disparar("MenGrf");
  EXPECT_EQ(UltimoMensaje().texto, Texto(51));
  EXPECT_EQ(UltimoMensaje().estilo, 16);
  EXPECT_TRUE(dialogos->mostrados.empty());
}

TEST_F(Grafico, CuentasYBarrasDividenEntreLasTiradas) {
  struct Caso {
    int preguntas;
    std::vector<int> fallar;
    QString f, a;
    double alturaErr, alturaAci;
  } casos[] = {{10, {3, 6, 9}, "3", "7", 3600.0 / 11 * 3, 3600.0 / 11 * 7},
               {5, {1, 4}, "2", "3", 1200, 1800},
               {0, {}, "0", "0", 0, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.preguntas);
    CrearTemario(QStringLiteral("t.pre"), c.preguntas);
    HacerSesion(QStringLiteral("t.pre"), c.fallar);
    Abrir([&](FrmGRF& g) {
      EXPECT_EQ(Control<QLabel>(g, "EtiF")->text(), c.f);
      EXPECT_EQ(Control<QLabel>(g, "EtiA")->text(), c.a);
      EXPECT_EQ(Control<QLabel>(g, "CuadroErr")->height(), Pixeles(c.alturaErr));
      EXPECT_EQ(Control<QLabel>(g, "CuadroAci")->height(), Pixeles(c.alturaAci));
      EXPECT_EQ(Control<QLabel>(g, "CuadroErr")->y(),
                Control<QLabel>(g, "CuadroAci")->y());  // both hang from the same edge
    });
  }
  EXPECT_EQ(RegistroSesion().NumPreguntas, 1);  // the chart only reads
  EXPECT_EQ(RegistroSesion().Temario, QStringLiteral("t.pre"));
}

TEST_F(Grafico, TrasUnaSesionYSuRepasoMuestraLaSesion) {
  CrearTemario(QStringLiteral("t.pre"), 10);
  HacerSesion(QStringLiteral("t.pre"), {3, 6, 9});
  Disparar("MenRepFal");
  while (frm->ModoActual() == Modo::Preguntas) Responder(false);
  Abrir([&](FrmGRF& g) {
    EXPECT_EQ(Control<QLabel>(g, "EtiF")->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<QLabel>(g, "EtiA")->text(), QStringLiteral("7"));
    EXPECT_EQ(Control<QLabel>(g, "CuadroErr")->height(), Pixeles(3600.0 / 11 * 3));
    EXPECT_EQ(Control<QLabel>(g, "CuadroAci")->height(), Pixeles(3600.0 / 11 * 7));
  });
}

TEST_F(Grafico, MedidoDesdeLaVentanaPrincipalYDispuestoDesdeSuPropioTamano) {
  CrearTemario(QStringLiteral("t.pre"), 0);
  HacerSesion(QStringLiteral("t.pre"));
  // A main window of 1000 x 700 pixels: 15000 x 10500 twips, frame included.
  frm->resize(1000, 700);
  Abrir([&](FrmGRF& g) {
    // 0.65 and 0.75 of the main window, centred on it: (15000 - 9750) / 2 = 2625 twips = 175 px
    // across, (10500 - 7875) / 2 = 1312.5 twips = 87.5 px down, rounded to 88.
    EXPECT_EQ(Twips::TamanoExterior(&g), QSizeF(9750, 7875));
    EXPECT_EQ(g.pos(), QPoint(175, 88));
    EXPECT_EQ(g.minimumSize(), g.maximumSize());  // fixed border
    // In pixels of 15 twips, from W = 9750 and H = 7875: EtiF's left is H / 2.3 = 3423.9 twips,
    // 228.3 px, so 228; CmdCan's top is (H - 495) / 1.14 = 6473.7 twips, 431.6 px, so 432.
    struct Caja {
      QWidget* c;
      int izq, arr, ancho;
    } cajas[] = {{Control<QLabel>(g, "EtiExp"), 24, 29, 441},      {Control<QLabel>(g, "EtiErr"), 29, 66, 177},
                 {Control<QLabel>(g, "EtiF"), 228, 66, 49},        {Control<QLabel>(g, "EtiAci"), 292, 66, 193},
                 {Control<QLabel>(g, "EtiA"), 525, 66, 49},        {Control<QLabel>(g, "CuadroErr"), 81, 105, 108},
                 {Control<QLabel>(g, "CuaTanPor"), 260, 105, 65},  {Control<QLabel>(g, "CuadroAci"), 361, 105, 108},
                 {Control<QPushButton>(g, "CmdCan"), 281, 432, 89}};
    for (const Caja& c : cajas) {
      SCOPED_TRACE(c.c->objectName().toStdString());
      EXPECT_EQ(c.c->x(), c.izq);
      EXPECT_EQ(c.c->y(), c.arr);
      EXPECT_EQ(c.c->width(), c.ancho);
    }
    EXPECT_EQ(Control<QLabel>(g, "CuaTanPor")->height(), 175);
  });
}

TEST_F(Grafico, EnPantallaVerticalTodoQuedaDentroYLasCuentasJuntoASusRotulos) {
  CrearTemario(QStringLiteral("t.pre"), 10);
  HacerSesion(QStringLiteral("t.pre"), {3, 6, 9});
  // The main window as start-up sizes it on screens of 768 × 1024 and 600 × 1024.
  // The chart is then 489 x 707 and 382 x 707 pixels: 7335 and 5730 twips wide, 10605 tall.
  const struct {
    QSize pantalla;
    int izqBarraVerde;
  } casos[] = {{{768, 1024}, 272}, {{600, 1024}, 212}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.pantalla.width());
    frm->resize(std::lround(0.98 * caso.pantalla.width()), std::lround(0.92 * caso.pantalla.height()));
    Abrir([&](FrmGRF& g) {
      for (QWidget* c : g.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(g.rect().contains(c->geometry())) << c->geometry().x() << ' ' << c->geometry().width();
      }
      // Caption, count, caption, count from left to right, each text whole and clear of the next.
      QLabel* fila[] = {Control<QLabel>(g, "EtiErr"), Control<QLabel>(g, "EtiF"), Control<QLabel>(g, "EtiAci"),
                        Control<QLabel>(g, "EtiA")};
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(fila[i]->objectName().toStdString());
        EXPECT_GE(fila[i]->width(), fila[i]->fontMetrics().horizontalAdvance(fila[i]->text()));
        if (i < 3) {
          EXPECT_LE(fila[i]->x() + fila[i]->width(), fila[i + 1]->x());
        }
      }
      EXPECT_EQ(Control<QLabel>(g, "EtiA")->text(), QStringLiteral("7"));
      // What fits keeps its formula: the red caption at H / 18 = 589.2 twips, the green bar at
      // W / 1.8 (4075 twips, 271.7 px, on the wider screen).
      EXPECT_EQ(Control<QLabel>(g, "EtiErr")->x(), 39);
      EXPECT_EQ(Control<QLabel>(g, "CuadroAci")->x(), caso.izqBarraVerde);
    });
  }
}

TEST_F(Grafico, LasEtiquetasMuestranSusTextosColoresYCursivas) {
  CrearTemario(QStringLiteral("t.pre"), 0);
  HacerSesion(QStringLiteral("t.pre"));
  Abrir([&](FrmGRF& g) {
    EXPECT_EQ(g.windowTitle(), QStringLiteral("ZORVAL"));
    EXPECT_EQ(g.palette().color(QPalette::Window), QColor(Qt::white));
    struct Rotulo {
      QLabel* e;
      QString texto;
      QColor color;
      double puntos;
    } rotulos[] = {{Control<QLabel>(g, "EtiExp"), Texto(55), Qt::black, 9.75},
                   {Control<QLabel>(g, "EtiErr"), Texto(54), Qt::red, 12},
                   {Control<QLabel>(g, "EtiAci"), Texto(53), QColor(0, 255, 0), 12},
                   {Control<QLabel>(g, "EtiF"), "0", Qt::red, 12},
                   {Control<QLabel>(g, "EtiA"), "0", QColor(0, 255, 0), 12}};
    for (const Rotulo& r : rotulos) {
      SCOPED_TRACE(r.e->objectName().toStdString());
      EXPECT_EQ(r.e->text(), r.texto);
      EXPECT_EQ(r.e->palette().color(QPalette::WindowText), r.color);
      EXPECT_EQ(r.e->palette().color(QPalette::Window), QColor(Qt::white));
      EXPECT_TRUE(r.e->font().italic());
      EXPECT_DOUBLE_EQ(r.e->font().pointSizeF(), r.puntos);
    }
    EXPECT_EQ(Control<QPushButton>(g, "CmdCan")->text(), Texto(8));
    EXPECT_TRUE(Control<QPushButton>(g, "CmdCan")->isDefault());
    EXPECT_FALSE(Control<QLabel>(g, "CuadroErr")->hasScaledContents());
    EXPECT_EQ(Control<QLabel>(g, "CuadroErr")->alignment(), Qt::AlignLeft | Qt::AlignTop);
  });
}

TEST_F(Grafico, SinTemarioElProgramaTerminaAntesDeVerElGrafico) {
  CrearTemario(QStringLiteral("t.pre"), 2);
  Empezar(QStringLiteral("t.pre"));
  Control<QPushButton>(*frm, "CmdSalir")->click();
  ASSERT_TRUE(QFile::remove(Ruta(QStringLiteral("t.pre"))));
  EsperarFin([&] { Disparar("MenGrf"); });
  EXPECT_EQ(UltimoMensaje().texto, Texto(6) + QStringLiteral(" t.pre"));
  EXPECT_EQ(dialogos->mostrados.back(), QStringLiteral("FrmCuadroLista"));
}
}  // namespace

// Each bar is its colour from its left frame to its right edge, inside one border alike on
// every side, and nothing of it runs on to the right, whatever the screen: the main window of a 1280-pixel screen, and of a 1920-pixel
// one at scale 1 and at scale 2 (3840 × 2160 device pixels).
TEST_F(Grafico, CadaBarraLlenaSuCajaEnCualquierTamanoYEscala) {
  CrearTemario(QStringLiteral("t.pre"), 10);
  HacerSesion(QStringLiteral("t.pre"), {1, 3, 5, 7, 9});
  const struct {
    QSize principal;
    int escala;
  } casos[] = {{{1254, 942}, 1}, {{1881, 994}, 1}, {{1881, 994}, 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.principal.width() << " x" << c.escala);
    frm->resize(c.principal);
    Abrir([&](FrmGRF& g) {
      QImage img(g.size() * c.escala, QImage::Format_RGB32);
      img.setDevicePixelRatio(c.escala);
      img.fill(Qt::white);
      g.render(&img);
      for (const auto& [barra, color] : {std::pair{Control<QLabel>(g, "CuadroErr"), QColor(Qt::red)},
                                         std::pair{Control<QLabel>(g, "CuadroAci"), QColor(Qt::green)}}) {
        SCOPED_TRACE(barra->objectName().toStdString());
        const QRect r(barra->geometry().topLeft() * c.escala, barra->geometry().size() * c.escala);
        ASSERT_GT(r.width(), 8 * c.escala);
        const int medio = r.center().y();
        int otros = 0;
        for (int x = r.left() + 4 * c.escala; x <= r.right() - 2 * c.escala; ++x)
          otros += img.pixelColor(x, medio) != color;
        EXPECT_EQ(otros, 0) << "pixels of another colour inside the bar";
        // The border is one colour on every side, corners included.
        const QColor borde = img.pixelColor(r.left(), medio);
        EXPECT_NE(borde, QColor(Qt::white));
        for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), QPoint(r.right(), medio),
                               QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom())})
          EXPECT_EQ(img.pixelColor(p), borde) << p.x() << ',' << p.y();
        for (int x = r.right() + 1; x <= r.right() + 3 * c.escala; ++x)
          for (int y = r.top(); y <= r.bottom(); ++y)
            ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << ',' << y;
      }
    });
  }
}

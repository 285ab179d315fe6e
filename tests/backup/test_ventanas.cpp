// A backup clicked through the real input and message boxes, as a user meets them.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "backup/Disquete.h"
#include "platform/DialogosQt.h"

namespace {
// Runs each step on the next modal window that opens.
class Usuario {
 public:
  using Paso = std::function<void(QWidget*)>;
  explicit Usuario(std::deque<Paso> pasos) : pasos_(std::move(pasos)) {
    reloj_.setInterval(20);
    QObject::connect(&reloj_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w == ultimo_) return;
      ultimo_ = w;
      if (pasos_.empty()) {  // a window nobody expected: close it rather than hang
        ADD_FAILURE() << "unexpected window " << w->windowTitle().toStdString();
        w->close();
        return;
      }
      Paso p = std::move(pasos_.front());
      pasos_.pop_front();
      p(w);
    });
    reloj_.start();
  }
  bool Terminado() const { return pasos_.empty(); }

 private:
  std::deque<Paso> pasos_;
  QTimer reloj_;
  QPointer<QWidget> ultimo_;
};

Usuario::Paso Escribir(const QString& texto, std::vector<QString>* vistos) {
  return [texto, vistos](QWidget* w) {
    auto* d = qobject_cast<QInputDialog*>(w);
    if (!d) {
      ADD_FAILURE() << "expected the input box";
      w->close();
      return;
    }
    vistos->push_back(d->windowTitle() + "|" + d->labelText() + "|" + d->findChild<QLineEdit*>()->text());
    QTest::keyClicks(d->findChild<QLineEdit*>(), texto);
    QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
  };
}

Usuario::Paso Pulsar(QMessageBox::StandardButton boton, std::vector<QString>* vistos) {
  return [boton, vistos](QWidget* w) {
    auto* m = qobject_cast<QMessageBox*>(w);
    if (!m) {
      ADD_FAILURE() << "expected a message box";
      w->close();
      return;
    }
    vistos->push_back(m->windowTitle() + "|" + m->text());
    QTest::mouseClick(m->button(boton), Qt::LeftButton);
  };
}

class CopiaEnVentanas : public Banco {
 protected:
  CopiaEnVentanas() {
    plataforma->dialogos = std::make_unique<DialogosQt>();
    qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad.path()));
    frm->show();
  }
  ~CopiaEnVentanas() override { qunsetenv("ZORVAL_UNIDAD_A"); }
  QTemporaryDir unidad;
  std::vector<QString> vistos;
};

TEST_F(CopiaEnVentanas, LetraMalEscritaSePreguntaOtraVezYLuegoSeCopia) {
  CrearTemario("historia.pre", 2);
  Usuario u({Escribir("a:", &vistos), Escribir("a", &vistos), Pulsar(QMessageBox::Ok, &vistos)});
  Control<QAction>(*frm, "MenCopTot")->trigger();
  EXPECT_TRUE(u.Terminado());
  const QString pregunta = "ZORVAL|" + Texto(44) + "|";  // no answer filled in
  EXPECT_EQ(vistos, (std::vector<QString>{pregunta, pregunta, "ZORVAL|" + Texto(15)}));
  EXPECT_EQ(Contenido(unidad.filePath("historia.pre")), Leer("historia.pre"));
}

TEST_F(CopiaEnVentanas, CancelarEnElDisqueteNoCopia) {
  CrearTemario("historia.pre", 1);
  Usuario u({Escribir("A", &vistos), Pulsar(QMessageBox::Cancel, &vistos)});
  Control<QAction>(*frm, "MenCopTot")->trigger();
  EXPECT_TRUE(u.Terminado());
  EXPECT_EQ(vistos.size(), 2u);
  EXPECT_TRUE(Listado(unidad.path()).isEmpty());
}
}  // namespace

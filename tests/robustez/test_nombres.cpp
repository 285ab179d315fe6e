// SPDX-License-Identifier: GPL-3.0-or-later
// File names on disk that the program did not make: odd bytes, blanks at both ends, letter case.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <set>
#include <string>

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
#include "formato/Carpeta.h"
#include "print/Impresion.h"
#include "store/Autoria.h"
#include "study/Estudio.h"

namespace {
// The names of a folder as raw bytes, hidden ones too.
std::set<std::string> Entradas(const QString& carpeta) {
  std::set<std::string> r;
  if (DIR* d = ::opendir(QFile::encodeName(carpeta).constData())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") r.insert(e->d_name);
    ::closedir(d);
  }
  return r;
}

class Nombres : public Banco {
 protected:
  Nombres() { qputenv("ZORVAL_UNIDAD_A", QFile::encodeName(unidad.path())); }
  ~Nombres() override { qunsetenv("ZORVAL_UNIDAD_A"); }

  QStringList Lista() {
    QStringList nombres;
    Listar(*dialogos, nombres);
    Disparar("MenSes");  // the chooser closes with nothing chosen
    return nombres;
  }
  // The first question of a session over the syllabus chosen by exactly this name.
  QString PrimeraPregunta(const QString& nombre) {
    ElegirEntrada(*dialogos, nombre);
    Disparar("MenSes");
    const QString t = SinBlancos(Control<CajaTexto>(*frm, "TxbPe")->Texto());
    if (frm->ModoActual() == Modo::Preguntas) frm->CmdSalir_Click();
    return t;
  }
  QString PrimeraImpresa(const QString& nombre) {
    impresora->lineas.clear();
    ElegirEntrada(*dialogos, nombre);
    Disparar("MenImp");
    return impresora->lineas.empty() ? QString() : SinBlancos(impresora->lineas[0].section(QChar(13), 0, 0));
  }
  void CopiarUno(const QString& nombre) {
    ElegirEntrada(*dialogos, nombre);
    dialogos->entradas.push_back(QStringLiteral("A"));
    Disparar("MenCopPar");
  }

  QTemporaryDir unidad;
};

// A byte that is not UTF-8 cannot be spelt in a name of the program: the name read from the
// folder is altered, and opening the altered name would create a new file beside the real one.
// Such a file is not listed and left as it is, but a full backup copies it under its own bytes,
// so that the user who believes everything was copied is right.
TEST_F(Nombres, UnNombreQueLaCodificacionNoEscribeSeRespetaYSeCopia) {
  CrearTemario(QStringLiteral("bien.pre"), 1);
  const QByteArray raro = QFile::encodeName(carpeta.path()) + "/caf\xe9.pre";
  const QByteArray datos =
      Pregunta(QStringLiteral("Oculta"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")).ABytes();
  const int fd = ::open(raro.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, datos.constData(), datos.size()), datos.size());
  ::close(fd);
  const std::set<std::string> antes = Entradas(carpeta.path());

  EXPECT_EQ(Lista(), QStringList{QStringLiteral("bien.pre")});
  dialogos->entradas.push_back(QStringLiteral("A"));
  Disparar("MenCopTot");
  EXPECT_EQ(Entradas(unidad.path()), (std::set<std::string>{"bien.pre", "caf\xe9.pre"}));
  EXPECT_EQ(dialogos->mensajes.size(), 1u) << "only the diskette prompt";
  EXPECT_EQ(Contenido(unidad.filePath(QStringLiteral("bien.pre"))), Leer("bien.pre"));
  {
    const QByteArray copia = QFile::encodeName(unidad.path()) + "/caf\xe9.pre";
    const int fd = ::open(copia.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    QByteArray leido(datos.size() + 1, '\0');
    EXPECT_EQ(::read(fd, leido.data(), leido.size()), datos.size());
    ::close(fd);
    EXPECT_EQ(leido.left(datos.size()), datos);
  }
  // Asking for the altered name, as a chooser that listed it would, finds nothing.
  EXPECT_TRUE(Carpeta::Buscar(mod->RutaApl, QString::fromLocal8Bit("caf\xe9.pre")).isEmpty());

  EXPECT_EQ(Entradas(carpeta.path()), antes) << "no file was made";
  const int leido = ::open(raro.constData(), O_RDONLY);
  ASSERT_GE(leido, 0);
  QByteArray vuelta(datos.size() + 1, '\0');
  EXPECT_EQ(::read(leido, vuelta.data(), vuelta.size()), datos.size());
  ::close(leido);
  EXPECT_EQ(vuelta.left(datos.size()), datos);
}

// Blanks at both ends are part of the name, wherever it is used.
TEST_F(Nombres, LosBlancosDeAmbosExtremosSonDelNombre) {
  CrearTemario(QStringLiteral("Historia.pre"), {Pregunta(QStringLiteral("Sin blancos"), "a", "b", "c")});
  CrearTemario(QStringLiteral(" Historia .pre"), {Pregunta(QStringLiteral("Con blancos"), "a", "b", "c")});
  EXPECT_EQ(Lista(), (QStringList{QStringLiteral(" Historia .pre"), QStringLiteral("Historia.pre")}));
  EXPECT_EQ(PrimeraPregunta(QStringLiteral(" Historia .pre")), QStringLiteral("Con blancos"));
  EXPECT_EQ(PrimeraImpresa(QStringLiteral(" Historia .pre")), QStringLiteral("1-Con blancos"));
  CopiarUno(QStringLiteral(" Historia .pre"));
  EXPECT_EQ(Entradas(unidad.path()), (std::set<std::string>{" Historia .pre"}));

  // A new syllabus named with blanks at both ends gets exactly that file.
  Nombrar(*dialogos, QStringLiteral("  Geo  "));
  Control<QAction>(*frm, "MenCT")->trigger();
  Teclear(*frm, "x", "x", "x", "x");
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  EXPECT_EQ(Leer(QStringLiteral("  Geo  .pre")).size(), LongRegistro);
  EXPECT_EQ(Entradas(carpeta.path()).count("Geo.pre"), 0u);
}

// "a.pre" and "A.PRE" side by side are two syllabi: each use reaches the one chosen.
TEST_F(Nombres, NombresQueDifierenEnMayusculasSonArchivosDistintos) {
  CrearTemario(QStringLiteral("a.pre"), {Pregunta(QStringLiteral("Minúscula"), "a", "b", "c")});
  CrearTemario(QStringLiteral("A.PRE"), {Pregunta(QStringLiteral("MAYÚSCULA"), "a", "b", "c")});
  const QByteArray a = Leer(QStringLiteral("a.pre"));
  EXPECT_EQ(Lista().size(), 2);
  for (const auto& [nombre, pregunta] : {std::pair{"a.pre", "Minúscula"}, std::pair{"A.PRE", "MAYÚSCULA"}}) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(PrimeraPregunta(QString::fromUtf8(nombre)), QString::fromUtf8(pregunta));
    EXPECT_EQ(PrimeraImpresa(QString::fromUtf8(nombre)), QStringLiteral("1-") + QString::fromUtf8(pregunta));
    EXPECT_EQ(Carpeta::Buscar(mod->RutaApl, QString::fromUtf8(nombre)), QString::fromUtf8(nombre));
  }
  // Adding a question to one leaves the other as it was.
  ElegirEntrada(*dialogos, QStringLiteral("A.PRE"));
  Control<QAction>(*frm, "MenAp")->trigger();
  ASSERT_EQ(frm->ModoActual(), Modo::Edicion);
  Teclear(*frm, "y", "y", "y", "y");
  Control<QPushButton>(*frm, "CmdGuaPre")->click();
  EXPECT_EQ(Leer(QStringLiteral("A.PRE")).size(), 2 * LongRegistro);
  EXPECT_EQ(Leer(QStringLiteral("a.pre")), a);
  // A copy of one takes that one (from idle, where the menus are).
  Control<QPushButton>(*frm, "CmdSalir")->click();
  CopiarUno(QStringLiteral("a.pre"));
  QFile copia(unidad.filePath(QStringLiteral("a.pre")));
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), a);
}
}  // namespace

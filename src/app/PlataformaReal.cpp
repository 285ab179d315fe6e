// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlataformaReal.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "platform/CarpetaPropia.h"
#include "platform/DialogosQt.h"
#include "platform/ImpresoraQt.h"
#include "platform/Instancia.h"
#include "platform/Plataforma.h"
#include "platform/SonidoQt.h"
#include "platform/UnidadesSistema.h"
#include "platform/VisorAyudaProceso.h"
#include "ui/MarcoDeDialogo.h"

namespace {
// The longest file name the program puts in its folder: a syllabus name of 40 and ".pre",
// the lock's temporary name.
constexpr int kNombreMasLargo = 48;

// The folder that holds the program file, read from the system as bytes. "" with the reason
// in porQue when it cannot be used as it is: never the working folder, never "/" in its stead.
QString CarpetaDelEjecutable(QString& porQue) {
  QByteArray ruta(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", ruta.data(), static_cast<size_t>(ruta.size()));
    if (n < 0) {
      porQue = QStringLiteral("No se puede abrir ZORVAL: el sistema no dice en qué carpeta está el programa "
                              "(la ruta es demasiado larga o no se puede leer). Mueva el programa a otra carpeta.");
      return {};
    }
    if (n < ruta.size()) {
      ruta.truncate(n);
      break;
    }
    ruta.resize(ruta.size() * 2);
  }
  const qsizetype barra = ruta.lastIndexOf('/');
  const QByteArray carpeta = barra <= 0 ? QByteArray("/") : ruta.left(barra);
  const QString texto = QFile::decodeName(carpeta);
  if (QFile::encodeName(texto) != carpeta) {
    porQue = QStringLiteral("No se puede abrir ZORVAL: el nombre de su carpeta (%1) tiene caracteres que este "
                            "sistema no puede leer. Cambie el nombre de la carpeta o mueva el programa a otra.")
                 .arg(QString::fromUtf8(carpeta));
    return {};
  }
  struct stat st {};
  if (carpeta.size() + 1 + kNombreMasLargo >= PATH_MAX || ::stat(carpeta.constData(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    porQue = QStringLiteral("No se puede abrir ZORVAL: la ruta de su carpeta es demasiado larga o no se puede "
                            "abrir (%1). Mueva el programa a otra carpeta.")
                 .arg(texto);
    return {};
  }
  return texto;
}

// Where the program keeps its syllabi: its own folder.
QString ElegirCarpetaPrograma(QString& porQue) { return CarpetaDelEjecutable(porQue); }
}  // namespace

std::unique_ptr<Plataforma> CrearPlataformaReal(std::unique_ptr<Dialogos> dialogos) {
  auto p = std::make_unique<Plataforma>();
  p->dialogos = std::move(dialogos);
  p->sonido = std::make_unique<SonidoQt>();
  p->impresora = std::make_unique<ImpresoraQt>();
  p->unidades = std::make_unique<UnidadesSistema>();
  QString porQue;
  p->carpetaPrograma = ElegirCarpetaPrograma(porQue);
  if (p->carpetaPrograma.isEmpty()) {
    // Refused before anything is looked up, locked or made in some other folder.
    std::fprintf(stderr, "%s\n", porQue.toLocal8Bit().constData());
    p->dialogos->MsgBox(porQue, Estilo::StopAceptar);
    return p;
  }
  // The viewer comes from where the program was installed, never from the user's folder.
  const QString instalada = p->carpetaPrograma;
  p->carpetaPrograma = CarpetaPropia::CarpetaDeTrabajo(instalada, *p->dialogos);
  p->ayuda = std::make_unique<VisorAyudaProceso>(p->carpetaPrograma, instalada, *p->dialogos);
  auto instancia = std::make_shared<Instancia>(p->carpetaPrograma);
  p->hayOtraCopia = [instancia] { return !instancia->Adquirir(); };
  p->terminar = [instancia, estado = &p->estadoSalida]() {
    // Every saved record is already synced; nothing is pending.
    instancia->Soltar();
    std::fflush(nullptr);
    std::_Exit(*estado);
  };
  return p;
}

std::unique_ptr<Plataforma> CrearPlataformaReal() {
  return CrearPlataformaReal(std::make_unique<DialogosQt>(&MarcoDeDialogo));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "visor/ServidorAyuda.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "platform/CanalAyuda.h"

namespace {
constexpr int kEsperaVida = 1000;      // a viewer starting beside this one decides in this time
constexpr int kEsperaOtro = 5000;      // the viewer alive gets this long to listen
constexpr int kEsperaPeticion = 5000;  // a client gets this long to send its line
constexpr qsizetype kPeticionMaxima = 64 * 1024;

// Puts the request into the socket of the viewer alive, which may only be starting to listen.
// It is not waited for beyond that: a stopped viewer takes it when it runs again. False when
// that viewer's channel is dead (another user holds its name) or never came.
bool EntregarAlOtro(const QString& ruta, const QJsonObject& peticion) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < kEsperaOtro) {
    bool ajeno = false;
    if (CanalAyuda::Entregar(ruta, peticion, &ajeno)) return true;
    if (ajeno) return false;
    QThread::msleep(50);
  }
  return false;
}
}  // namespace

ServidorAyuda::ServidorAyuda(const QString& carpetaPrograma) : ruta_(CanalAyuda::Ruta(carpetaPrograma)) {
  connect(&servidor_, &QLocalServer::newConnection, this, &ServidorAyuda::Conexion);
}

ServidorAyuda::~ServidorAyuda() {
  if (vida_ >= 0) ::close(vida_);
}

bool ServidorAyuda::TomarVida() {
  vida_ = ::open(QFile::encodeName(CanalAyuda::RutaVida(ruta_)).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                 0600);
  if (vida_ < 0) return false;
  QElapsedTimer reloj;
  reloj.start();
  do {
    if (::flock(vida_, LOCK_EX | LOCK_NB) == 0) return true;
    QThread::msleep(20);
  } while (reloj.elapsed() < kEsperaVida);
  ::close(vida_);
  vida_ = -1;
  return false;
}

bool ServidorAyuda::Iniciar(const QJsonObject& peticion) {
  if (!ruta_.isEmpty()) {
    if (!TomarVida()) {
      // Another viewer lives (two started at once, or one busy): it shows the request, unless
      // its channel is dead; then this one shows it.
      if (CanalAyuda::VisorVivo(ruta_) && EntregarAlOtro(ruta_, peticion)) return false;
    } else {
      // The name goes with the viewer that held it, however it ended: each viewer listens at a
      // fresh one.
      bool tomado = false;
      const int fd = CanalAyuda::Escuchar(ruta_, &tomado);
      if (fd >= 0 && !servidor_.listen(fd)) ::close(fd);
      if (tomado)
        std::fputs("zorval-visor: otro proceso tiene el nombre del canal de la ayuda; este visor muestra su "
                   "petición, y cada ayuda que se pida después abrirá otro visor.\n",
                   stderr);
    }
  }
  // Without a channel this viewer still shows its request; it just serves no other.
  Atender(peticion);
  return true;
}

void ServidorAyuda::Atender(const QJsonObject& p) {
  const QString operacion = p.value(QStringLiteral("operacion")).toString();
  const QString archivo = p.value(QStringLiteral("archivo")).toString();
  if (operacion == QLatin1String("contenido")) visor_.AbrirContenido(archivo);
  else if (operacion == QLatin1String("busqueda"))
    visor_.AbrirBusqueda(archivo, p.value(QStringLiteral("palabra")).toString());
  else if (operacion == QLatin1String("tema")) visor_.AbrirTema(archivo, p.value(QStringLiteral("contexto")).toInt());
  // In a program of its own, closing the window ends the viewer.
  if (QWidget* ventana = visor_.Ventana()) ventana->setAttribute(Qt::WA_QuitOnClose, true);
}

void ServidorAyuda::Conexion() {
  while (QLocalSocket* canal = servidor_.nextPendingConnection()) {
    if (!CanalAyuda::MismoUsuario(canal->socketDescriptor())) {
      canal->abort();
      canal->deleteLater();
      continue;
    }
    connect(canal, &QLocalSocket::disconnected, canal, &QObject::deleteLater);
    QTimer::singleShot(kEsperaPeticion, canal, [canal] { canal->abort(); });
    const auto leer = [this, canal] {
      QByteArray recibido = canal->property("recibido").toByteArray() + canal->readAll();
      if (recibido.size() > kPeticionMaxima) {
        canal->abort();
        return;
      }
      const qsizetype fin = recibido.indexOf('\n');
      if (fin < 0) {
        canal->setProperty("recibido", recibido);
        return;
      }
      const QJsonObject peticion = QJsonDocument::fromJson(recibido.left(fin)).object();
      canal->setProperty("recibido", QByteArray());
      if (peticion.isEmpty()) {
        canal->abort();
        return;
      }
      // Taken: the client may already have gone, which is no matter.
      canal->write("hecho\n");
      canal->flush();
      canal->disconnectFromServer();
      QTimer::singleShot(0, this, [this, peticion] { Atender(peticion); });
    };
    connect(canal, &QLocalSocket::readyRead, this, leer);
    // A client that wrote its line and left before this viewer ran has it waiting already.
    if (canal->bytesAvailable() > 0) leer();
  }
}

#include "visor/ServidorAyuda.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include "platform/CanalAyuda.h"

namespace {
constexpr int kEsperaOtro = 1500;        // a viewer already open takes a request in this time
constexpr int kEsperaArranque = 5000;    // another viewer starting up holds the name so long at most
constexpr int kEsperaPeticion = 5000;    // a client gets this long to send its line
constexpr qsizetype kPeticionMaxima = 64 * 1024;
}  // namespace

ServidorAyuda::ServidorAyuda(const QString& carpetaPrograma) : ruta_(CanalAyuda::Ruta(carpetaPrograma)) {
  servidor_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&servidor_, &QLocalServer::newConnection, this, &ServidorAyuda::Conexion);
}

bool ServidorAyuda::Iniciar(const QJsonObject& peticion) {
  if (!ruta_.isEmpty()) {
    // Two viewers started at once: the first listens, the second hands its request over.
    QLockFile arranque(ruta_ + QStringLiteral(".lock"));
    arranque.setStaleLockTime(0);
    const bool propio = arranque.tryLock(kEsperaArranque);
    if (CanalAyuda::Enviar(ruta_, peticion, kEsperaOtro)) return false;
    if (propio) {
      // Nobody answers there: a socket left by a viewer that died, or one that hangs.
      QLocalServer::removeServer(ruta_);
      servidor_.listen(ruta_);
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
  else if (operacion == QLatin1String("busqueda")) visor_.AbrirBusqueda(archivo, p.value(QStringLiteral("palabra")).toString());
  else if (operacion == QLatin1String("tema")) visor_.AbrirTema(archivo, p.value(QStringLiteral("contexto")).toInt());
  // In a program of its own, closing the window ends the viewer.
  if (QWidget* ventana = visor_.Ventana()) ventana->setAttribute(Qt::WA_QuitOnClose, true);
}

void ServidorAyuda::Conexion() {
  while (QLocalSocket* canal = servidor_.nextPendingConnection()) {
    connect(canal, &QLocalSocket::disconnected, canal, &QObject::deleteLater);
    if (!CanalAyuda::MismoUsuario(canal->socketDescriptor())) {
      canal->abort();
      canal->deleteLater();
      continue;
    }
    QTimer::singleShot(kEsperaPeticion, canal, [canal] { canal->abort(); });
    connect(canal, &QLocalSocket::readyRead, this, [this, canal] {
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
      // Taken: the program goes on while the window opens the file.
      canal->write("hecho\n");
      canal->flush();
      canal->disconnectFromServer();
      QTimer::singleShot(0, this, [this, peticion] { Atender(peticion); });
    });
  }
}

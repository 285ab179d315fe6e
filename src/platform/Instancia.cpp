#include "platform/Instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

Instancia::Instancia(const QString& carpetaPrograma) : carpeta_(carpetaPrograma) {}

bool Instancia::Adquirir() {
  // Hidden, so the chooser never lists it; a read-only program folder uses the runtime folder.
  QStringList rutas{QDir(carpeta_).filePath(QStringLiteral(".zorval.lock"))};
  QString tmp = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (tmp.isEmpty()) tmp = QDir::tempPath();
  const QByteArray clave =
      QCryptographicHash::hash(QDir(carpeta_).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  rutas << QDir(tmp).filePath(QStringLiteral("zorval-%1.lock").arg(QString::fromLatin1(clave)));
  for (const QString& ruta : rutas) {
    auto cerrojo = std::make_unique<QLockFile>(ruta);
    cerrojo->setStaleLockTime(0);  // only a dead owner makes a lock stale
    if (cerrojo->tryLock(0)) {
      cerrojo_ = std::move(cerrojo);
      return true;
    }
    if (cerrojo->error() == QLockFile::LockFailedError) return false;  // held by a live copy
    // PermissionError / UnknownError: try the next place.
  }
  return true;  // nowhere to keep a lock: do not refuse to start
}

void Instancia::Soltar() {
  if (cerrojo_) cerrojo_->unlock();
  cerrojo_.reset();
}

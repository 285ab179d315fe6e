#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// Only one copy runs per program folder. A lock left by a crashed copy is taken over.
class Instancia {
 public:
  explicit Instancia(const QString& carpetaPrograma);
  // False when another running copy holds the lock.
  bool Adquirir();
  void Soltar();

 private:
  QString carpeta_;
  std::unique_ptr<QLockFile> cerrojo_;
};

#pragma once
#include <QString>

// The diskette drives A: and B: as folders of this system.
class Unidades {
 public:
  virtual ~Unidades() = default;
  // Copies a whole file to the root of the drive named by letra ("a", "A", "b" or "B"),
  // under nombre. Throws ErrorPlataforma (61 full, 68 not available, 70 protected...).
  virtual void Copiar(const QString& origen, const QString& letra, const QString& nombre) = 0;
};

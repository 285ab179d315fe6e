#pragma once
#include <QString>
#include <QStringList>

#include "formato/Errores.h"

// A syllabus that the drive is not given; a full backup goes on with the next one.
class TemarioNoCopiado : public ErrorPlataforma {
 public:
  enum class Motivo {
    NoRegular,      // not a regular file (any more): a pipe, a device, a folder
    NombreOcupado,  // the drive folds letter case: the name is that of anterior, copied before
  };
  explicit TemarioNoCopiado(Motivo m, QString anterior = {})
      : ErrorPlataforma(Err::AccesoRuta), motivo_(m), anterior_(std::move(anterior)) {}
  Motivo Cual() const { return motivo_; }
  const QString& Anterior() const { return anterior_; }

 private:
  Motivo motivo_;
  QString anterior_;
};

// The diskette drives A: and B: as folders of this system.
class Unidades {
 public:
  virtual ~Unidades() = default;
  // Copies a whole file to the root of the drive named by letra ("a", "A", "b" or "B"),
  // under exactly nombre. copiados are the names this backup has already put on the drive:
  // none of them is ever replaced. Throws ErrorPlataforma (61 full, 68 not available,
  // 70 protected...), or TemarioNoCopiado.
  virtual void Copiar(const QString& origen, const QString& letra, const QString& nombre,
                      const QStringList& copiados = {}) = 0;
};

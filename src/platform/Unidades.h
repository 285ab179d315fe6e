// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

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

// One backup's way onto one drive: what the drive holds is read once, and kept up to date as
// the copies land.
class DestinoCopia {
 public:
  virtual ~DestinoCopia() = default;
  // Copies a whole file to the root of the drive under exactly nombre (or under the spelling
  // of an older copy of it in another letter case). What this backup already put on the drive
  // is never replaced. Throws ErrorPlataforma (61 full, 68 not available, 70 protected...), or
  // TemarioNoCopiado. After a failure the drive is read again: the user may have changed it.
  // A copy may wait for its name until the next Asentar, which every Copiar that throws calls
  // itself first: what was copied before a box is on the drive while the box is open.
  virtual void Copiar(const QString& origen, const QString& nombre) = 0;
  // Every copy made so far durable and under its name. Throws ErrorPlataforma.
  virtual void Asentar() {}
};

// The diskette drives A: and B: as folders of this system.
class Unidades {
 public:
  virtual ~Unidades() = default;
  // The drive named by letra ("a", "A", "b" or "B"), for one backup. temarios are the names
  // of the program folder's syllabi: names that differ there only in letter case are two
  // syllabi, each copied under its own spelling. Throws ErrorPlataforma (68 not available...).
  virtual std::unique_ptr<DestinoCopia> Abrir(const QString& letra, const QStringList& temarios) = 0;
};
